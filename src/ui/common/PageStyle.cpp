#include "ui/common/PageStyle.h"

#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/RelatedStyle.h"
#include "ui/common/SymbolIcon.h"

#include <QCache>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QEvent>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace kv::style {

namespace {

qreal logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96;
}

} // namespace

void setPixelSizeF(QFont &font, qreal px)
{
    if (px == std::floor(px))
        font.setPixelSize(int(px));
    else
        font.setPointSizeF(px * 72 / logicalDpi());
}

QFont font(qreal px, QFont::Weight weight)
{
    QFont f;
    setPixelSizeF(f, px);
    f.setWeight(weight);
    return f;
}

qreal pixelSize(const QFont &font)
{
    return font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF() * logicalDpi() / 72;
}

QFont monoDigits(qreal px, QFont::Weight weight)
{
    // DejaVu Sans's digits are tabular already.
    QFont f = font(px, weight);
    f.setFamilies({QStringLiteral("DejaVu Sans")});
    return f;
}

QFont monospaced(qreal px, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setPixelSizeF(f, px);
    f.setWeight(weight);
    return f;
}

// The page's text colours are the related views' (one set for the whole page).
QColor withAlpha(QColor colour, qreal opacity) { return relatedstyle::withOpacity(colour, opacity); }
QColor primary(const QWidget *widget, qreal opacity) { return relatedstyle::primary(widget, opacity); }
QColor secondary(const QWidget *widget) { return relatedstyle::secondary(widget); }
QColor tertiary(const QWidget *widget) { return relatedstyle::tertiary(widget); }

std::array<QColor, 2> backdropGlows() { return {withAlpha(Palette::brand(), 0.1), withAlpha(QColor(42, 183, 202), 0.06)}; }

QColor cardFill(const QPalette &palette)
{
    return palette.color(QPalette::Window).lighter(Palette::isDark(palette) ? 120 : 104);
}

QColor windowBackground(const QWidget *widget, qreal opacity) { return withAlpha(cardFill(widget->palette()), opacity); }

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

namespace {

// Re-applies a derived text colour (a label's text, a field's placeholder)
// when the widget's palette changes.
class TextColourFollower : public QObject {
public:
    TextColourFollower(QWidget *widget, ColourOf colour, QPalette::ColorRole role)
        : QObject(widget), m_colour(colour), m_role(role)
    {
        widget->installEventFilter(this);
        apply(widget);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::ParentChange)
            apply(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void apply(QWidget *widget)
    {
        // Read from the surroundings: the widget's own colour is the result.
        const QWidget *from = widget->parentWidget() ? widget->parentWidget() : widget;
        const QColor colour = m_colour(from);
        if (widget->palette().color(m_role) == colour)
            return;
        QPalette p = widget->palette();
        p.setColor(m_role, colour);
        widget->setPalette(p);
    }
    ColourOf m_colour;
    QPalette::ColorRole m_role;
};

} // namespace

void followTextColour(QLabel *label, ColourOf colour)
{
    new TextColourFollower(label, colour, QPalette::WindowText);
}

void followPlaceholderColour(QLineEdit *field, ColourOf colour)
{
    new TextColourFollower(field, colour, QPalette::PlaceholderText);
}

QLabel *symbolLabel(const QString &symbol, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Symbol::icon(symbol, colour, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QString plainTooltip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

namespace {

void drawRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &fill, const QColor &stroke,
                     qreal strokeWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(continuousRoundedRect(rect, radius));
    if (stroke.isValid() && stroke.alpha() > 0) {
        // Stroked inside the outline.
        const qreal half = strokeWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, strokeWidth));
        painter.drawPath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), qMax(0.0, radius - half)));
    }
    painter.restore();
}

// A value as a whole number of 1/1024ths, when it is one exactly.
std::optional<qint64> exactly(qreal value)
{
    const qreal scaled = value * 1024;
    if (!std::isfinite(scaled) || std::abs(scaled) > 1e15 || scaled != std::round(scaled))
        return std::nullopt;
    return qint64(scaled);
}

// One way to split a side of `length` device pixels, starting `offset` into
// its first pixel, into a part drawn as it is, a straight run, and a part
// drawn as it is: a corner's curve reaches no further than `reach` from its
// end. The run is one pixel stretched, or for a long side a stretch of
// `tile` pixels laid down again and again: copying pixels as they are is
// several times quicker for the raster engine than stretching one.
// `repeat` is 0 when the side is short enough to draw whole.
struct Split {
    int image = 0;  // pixels the cached image spans
    int middle = 0; // where the straight run starts in the image
    int run = 0;    // its pixels in the image
    int repeat = 0; // the target's extra pixels of straight side
};

constexpr int tile = 64;

Split split(qreal offset, qreal length, int reach)
{
    const int whole = int(std::ceil(offset + length));
    const int straight = whole - 2 * reach - 1;
    if (straight <= 1)
        return {whole, 0, 0, 0};
    const int run = straight > tile ? tile : 1;
    return {2 * reach + 1 + run, reach, run, straight - run};
}

} // namespace

// Filling and stroking a path with antialiasing is costly and happens in most
// controls at every frame. The shape is drawn once into a small image, and a
// long shape from its corners with the straight middle repeated: away from
// the corners each side looks the same all along.
void roundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &fill, const QColor &stroke,
                 qreal strokeWidth)
{
    const QTransform world = painter.worldTransform();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool solid = fill.style() == Qt::NoBrush || (fill.style() == Qt::SolidPattern && fill.transform().isIdentity());
    // At an opacity, a fill and a stroke over it would each be faded by
    // themselves: only a shape of one of the two is drawn faded as one.
    const bool both = fill.style() != Qt::NoBrush && fill.color().alpha() > 0 && stroke.isValid() && stroke.alpha() > 0;
    if (!solid || rect.isEmpty() || world.type() > QTransform::TxTranslate || (both && painter.opacity() != 1.0)
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        drawRoundedRect(painter, rect, radius, fill, stroke, strokeWidth);
        return;
    }
    // In device pixels; only shapes placed on exact fractions are kept.
    const QRectF device(rect.topLeft() * dpr + QPointF(world.dx(), world.dy()) * dpr, rect.size() * dpr);
    const QPointF origin(std::floor(device.x()), std::floor(device.y()));
    const QPointF offset = device.topLeft() - origin;
    const auto ox = exactly(offset.x()), oy = exactly(offset.y()), w = exactly(device.width()),
               h = exactly(device.height()), r = exactly(radius), sw = exactly(strokeWidth), d = exactly(dpr);
    if (!ox || !oy || !w || !h || !r || !sw || !d) {
        drawRoundedRect(painter, rect, radius, fill, stroke, strokeWidth);
        return;
    }
    // How far a corner's curve reaches along each side (as the path has it),
    // and a pixel for the smoothing of its edge.
    const int reach = int(std::ceil(continuousCornerExtent(rect, radius) * dpr)) + 2;
    const Split across = split(offset.x(), device.width(), reach);
    const Split down = split(offset.y(), device.height(), reach);

    const QColor fillColour = fill.style() == Qt::NoBrush ? QColor(Qt::transparent) : fill.color();
    const QColor strokeColour = stroke.isValid() ? stroke : QColor(Qt::transparent);
    const std::array<qint64, 9> fields{*ox, *oy, *w - qint64(across.repeat) * 1024, *h - qint64(down.repeat) * 1024,
                                       *r, *sw, *d, qint64(fillColour.rgba()), qint64(strokeColour.rgba())};
    const QByteArray key(reinterpret_cast<const char *>(fields.data()), qsizetype(sizeof(fields)));
    // Per thread: the chart's line images are drawn off the GUI thread.
    static thread_local QCache<QByteArray, QImage> cache(4 * 1024 * 1024);
    QImage *image = cache.object(key);
    if (!image) {
        auto made = std::make_unique<QImage>(across.image, down.image, QImage::Format_ARGB32_Premultiplied);
        made->fill(Qt::transparent);
        {
            QPainter p(made.get());
            p.translate(offset);
            p.scale(dpr, dpr);
            const QSizeF small((device.width() - across.repeat) / dpr, (device.height() - down.repeat) / dpr);
            drawRoundedRect(p, QRectF(QPointF(), small), radius, fill, stroke, strokeWidth);
        }
        image = made.get();
        const qsizetype cost = image->sizeInBytes();
        if (!cache.insert(key, made.release(), cost)) {
            drawRoundedRect(painter, rect, radius, fill, stroke, strokeWidth);
            return;
        }
    }

    // Pieces along each side: where they start in the image, their pixels
    // there and in the target, and whether they are the straight run.
    struct Piece {
        int from = 0, size = 0, length = 0;
        bool straight = false;
    };
    const auto pieces = [](const Split &s) {
        std::array<Piece, 3> out{};
        if (s.repeat == 0) {
            out[0] = {0, s.image, s.image};
            return out;
        }
        out[0] = {0, s.middle, s.middle};
        out[1] = {s.middle, s.run, s.run + s.repeat, true};
        out[2] = {s.middle + s.run, s.image - s.middle - s.run, s.image - s.middle - s.run};
        return out;
    };
    const auto xs = pieces(across), ys = pieces(down);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPointF start = origin / dpr - QPointF(world.dx(), world.dy());
    const auto blit = [&](int tx, int ty, int w, int h, int sx, int sy, int sw, int sh) {
        painter.drawImage(QRectF(start + QPointF(tx, ty) / dpr, QSizeF(w, h) / dpr), *image, QRectF(sx, sy, sw, sh));
    };
    int tx = 0;
    for (const Piece &x : xs) {
        int ty = 0;
        for (const Piece &y : ys) {
            if (x.size <= 0 || y.size <= 0) {
                ty += y.length;
                continue;
            }
            // The inside is one colour: one pixel of it stretched, which the
            // raster engine turns into a fill. It goes down in strips: the
            // engine hands a fill of many rows to its thread pool and waits,
            // which costs more than the fill.
            constexpr int stripRows = 48;
            if (x.straight && y.straight) {
                for (int done = 0; done < y.length; done += stripRows)
                    blit(tx, ty + done, x.length, std::min(stripRows, y.length - done), x.from, y.from, 1, 1);
            } else if (x.straight && x.size > 1) {
                for (int done = 0; done < x.length; done += x.size)
                    blit(tx + done, ty, std::min(x.size, x.length - done), y.length, x.from, y.from,
                         std::min(x.size, x.length - done), y.size);
            } else if (y.straight && y.size > 1) {
                for (int done = 0; done < y.length; done += y.size)
                    blit(tx, ty + done, x.length, std::min(y.size, y.length - done), x.from, y.from, x.size,
                         std::min(y.size, y.length - done));
            } else {
                // A short straight side: its one pixel stretched.
                const int step = y.straight ? stripRows : y.length;
                for (int done = 0; done < y.length; done += step)
                    blit(tx, ty + done, x.length, std::min(step, y.length - done), x.from, y.from, x.size,
                         y.straight ? 1 : y.size);
            }
            ty += y.length;
        }
        tx += x.length;
    }
    painter.restore();
}

void capsule(QPainter &painter, const QRectF &rect, const QBrush &fill, const QColor &stroke, qreal strokeWidth)
{
    roundedRect(painter, rect, qMin(rect.width(), rect.height()) / 2, fill, stroke, strokeWidth);
}

QBrush brandGradient(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, Palette::brand().lighter(118));
    gradient.setColorAt(1, Palette::brand());
    return gradient;
}

void focusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = rect.adjusted(1, 1, -1, -1);
    roundedRect(painter, ring, std::min(radius, ring.height() / 2), Qt::NoBrush, withAlpha(Palette::brand(), 0.85), 2);
    painter.restore();
}

} // namespace kv::style
