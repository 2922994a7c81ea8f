/*
 * Provides the parts the tour sections are built from. TourLabel lays its runs out with
 * QTextLayout and caches the height for the last width asked. When painting, it takes each run's
 * colour from inkBrush, checked against groundOf: every enclosing TourCard's background composited
 * over the page backdrop. A shadow is drawn not by its own widget but by the surface under it,
 * through paintShadows, which the page column and each TourCard call. TourImage shows a resource
 * picture, fitted and cached per size. GridLayout sets items in equal columns, each row as tall as
 * its tallest cell, and helpers build box layouts.
 */
#include "ui/tour/TourWidgets.h"

#include "model/Contrast.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/SymbolIcon.h"
#include "ui/tour/TourStyle.h"

#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

// The pictures live in kv_ui, a static library: make sure they are linked in.
static void initTourResources() { Q_INIT_RESOURCE(tour); }

namespace kv::tour {

// Solid inks come from the palette or the fixed brand colours. heroGradient runs left to right
// across `span`, brand at its left edge and green at its right, so a run's colour depends on where
// it lies in that span. The final return covers values outside the enumerators.
QBrush inkBrush(Ink ink, const QPalette &palette, const QRectF &span)
{
    switch (ink) {
    case Ink::primary: return primary(palette);
    case Ink::body: return body(palette);
    case Ink::secondary: return secondary(palette);
    case Ink::brand: return brand();
    case Ink::white: return QColor(Qt::white);
    case Ink::green: return green();
    case Ink::darkGreen: return darkGreen();
    case Ink::violet: return violet();
    case Ink::heroGradient: {
        QLinearGradient gradient(span.topLeft(), span.topRight());
        gradient.setColorAt(0, brand());
        gradient.setColorAt(1, green());
        return gradient;
    }
    }
    return primary(palette);
}

// ---- TourLabel

namespace {

// A screen reader reads a tour label as the static text it shows.
class TourLabelAccessible : public QAccessibleWidget {
public:
    explicit TourLabelAccessible(TourLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // A screen reader gets the label's whole text, all runs joined, as its name; other kinds of
    // text fall back to the widget defaults.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const TourLabel *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Qt asks each installed factory by class name. Returning null for anything but a TourLabel leaves
// every other widget to the default interfaces.
QAccessibleInterface *tourAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(TourLabel::staticMetaObject.className()))
        if (auto *label = qobject_cast<TourLabel *>(object))
            return new TourLabelAccessible(label);
    return nullptr;
}

} // namespace

// One layout of the label: the text layout, the width its lines wrap at, and the total height of
// its lines.
struct TourLabel::Laid {
    std::unique_ptr<QTextLayout> layout;
    qreal blockWidth = 0;
    qreal height = 0;
};

TourLabel::TourLabel(QList<Run> runs, QWidget *parent) : QWidget(parent), m_runs(std::move(runs))
{
    // The comma expression installs the factory once per process, on the first label built,
    // through the one-time initialisation of a function-local static.
    static const bool accessible = (QAccessible::installFactory(tourAccessible), true);
    Q_UNUSED(accessible);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TourLabel::TourLabel(const QString &text, const QFont &font, Ink ink, QWidget *parent)
    : TourLabel(QList<Run>{{text, font, ink}}, parent)
{
}

// The runs are joined in order; layout() sets its format ranges at the same offsets.
QString TourLabel::text() const
{
    QString all;
    for (const Run &run : m_runs)
        all += run.text;
    return all;
}

// No real width is ever -1, so the next heightForWidth lays the text out again; every setter below
// goes through here.
void TourLabel::invalidate()
{
    m_cachedWidth = -1;
    updateGeometry();
    update();
}

void TourLabel::setLineSpacing(qreal extra)
{
    m_extraSpacing = extra;
    invalidate();
}

void TourLabel::setMaxTextWidth(int width)
{
    m_maxTextWidth = width;
    invalidate();
}

void TourLabel::setCentred(bool centred)
{
    m_centred = centred;
    invalidate();
}

void TourLabel::setHugsText(bool hugs)
{
    m_hugs = hugs;
    invalidate();
}

TourLabel::Laid TourLabel::layout(int width, const QPalette *inks) const
{
    Laid laid;
    // Lines wrap at the smaller of the given width and the max text width, and at no less than 1.
    // When centred, the block sits in the middle: with width 1000 and a max of 820, the block is
    // 820 wide and starts at 90.
    laid.blockWidth = qMax(1, qMin(width, m_maxTextWidth));
    const qreal x = m_centred ? (width - laid.blockWidth) / 2 : 0;
    // The layout's default font comes from the first run; each run's font then overrides it over
    // its own range.
    const QFont base = m_runs.isEmpty() ? font() : m_runs.first().font;
    laid.layout = std::make_unique<QTextLayout>(text(), base);
    QList<QTextLayout::FormatRange> formats;
    int start = 0;
    for (const Run &run : m_runs) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = int(run.text.size());
        range.format.setFont(run.font);
        // Colours are set only when painting. Measuring passes no palette, so heightForWidth and
        // sizeHint skip the ground lookup. The gradient span is the text block, so the hero
        // gradient stretches across the wrapped lines rather than the whole widget.
        if (inks)
            range.format.setForeground(brushOf(run, QRectF(x, 0, laid.blockWidth, 1)));
        formats.append(range);
        start += range.length;
    }
    laid.layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(m_centred ? Qt::AlignHCenter : Qt::AlignLeft);
    laid.layout->setTextOption(option);

    qreal y = 0;
    laid.layout->beginLayout();
    bool first = true;
    // Extra spacing goes only between lines: three 24-high lines with 6 extra give 24 × 3 + 2 × 6
    // = 84.
    for (QTextLine line = laid.layout->createLine(); line.isValid(); line = laid.layout->createLine()) {
        if (!first)
            y += m_extraSpacing;
        first = false;
        line.setLineWidth(laid.blockWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    laid.layout->endLayout();
    laid.height = y;
    return laid;
}

int TourLabel::heightForWidth(int width) const
{
    // Only the last width is cached, and the height is rounded up to whole pixels.
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        m_cachedHeight = int(std::ceil(layout(width).height));
    }
    return m_cachedHeight;
}

int TourLabel::firstLineHeight() const
{
    const QFont base = m_runs.isEmpty() ? font() : m_runs.first().font;
    return int(std::ceil(QFontMetricsF(base).height()));
}

QBrush TourLabel::brushOf(const Run &run, const QRectF &span) const
{
    const QBrush brush = inkBrush(run.ink, palette(), span);
    // White sits on filled badges and the gradient on large titles: both as drawn.
    if (run.ink == Ink::white || brush.style() != Qt::SolidPattern)
        return brush;
    // Other solid inks are passed to Contrast::readable together with the colour found under this
    // label, and its result is what gets drawn.
    return Contrast::readable(brush.color(), groundOf(this));
}

// Counted at the label's current width.
int TourLabel::lineCount() const { return layout(width()).layout->lineCount(); }

QSize TourLabel::sizeHint() const
{
    // Wrapping text asks for little width, so that cells share a row equally.
    const int natural = int(std::ceil(layout(QWIDGETSIZE_MAX / 2).layout->lineAt(0).naturalTextWidth())) + 1;
    // A 400-wide line that does not hug asks for 120; one that hugs asks for 400, and both are
    // still capped by the max text width. The +1 covers the rounding of the natural width.
    const int w = std::min({natural, m_hugs ? natural : 120, m_maxTextWidth});
    return {w, heightForWidth(w)};
}

// At least one line high, and 10 wide unless the cap is smaller.
QSize TourLabel::minimumSizeHint() const { return {qMin(10, m_maxTextWidth), firstLineHeight()}; }

void TourLabel::paintEvent(QPaintEvent *)
{
    const QPalette inks = palette();
    // The text is laid out again with the palette so that each run gets its brush. The offset
    // matches the one layout() used for the gradient span.
    Laid laid = layout(width(), &inks);
    const qreal x = m_centred ? (width() - laid.blockWidth) / 2 : 0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // This pen colours any text that a format does not cover.
    painter.setPen(primary(palette()));
    laid.layout->draw(&painter, QPointF(x, 0));
}

// ---- TourSymbol

TourSymbol::TourSymbol(const QString &name, qreal points, Ink ink, QSize box, QWidget *parent)
    : QWidget(parent), m_name(name), m_points(points), m_ink(ink)
{
    setFixedSize(box);
}

void TourSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF r(0, 0, width(), height());
    // The glyph is a square `m_points` wide, centred in the fixed box whatever the box's
    // proportions.
    const QRectF glyph(r.center().x() - m_points / 2, r.center().y() - m_points / 2, m_points, m_points);
    Symbol::paint(painter, m_name, glyph, inkBrush(m_ink, palette(), r).color());
}

// ---- shadows and cards

void paintShadows(QWidget *host, QPainter &painter)
{
    // findChildren searches the whole subtree, so the shadows of items inside plain container
    // widgets are found too.
    const auto children = host->findChildren<QWidget *>();
    for (QWidget *child : children) {
        const auto *shadowed = dynamic_cast<const Shadowed *>(child);
        if (!shadowed || !child->isVisible())
            continue;
        // A shadowed widget inside a TourCard below the host is skipped, because that card's own
        // paintEvent paints its shadow; each shadow is therefore drawn once, on the nearest card
        // under it. The walk stops at the host, so when the host is a card its own contents count.
        bool onHost = true;
        for (QWidget *up = child->parentWidget(); up && up != host; up = up->parentWidget())
            if (dynamic_cast<TourCard *>(up)) {
                onHost = false;
                break;
            }
        if (onHost)
            shadowed->paintShadow(painter, QRectF(child->mapTo(host, QPoint(0, 0)), child->size()));
    }
}

// The default card: the standard surface, with a shadow.
TourCard::TourCard(QWidget *parent)
    : TourCard([](QPainter &p, const QRectF &r, const QPalette &pal) { cardBackground(p, r, pal); }, true, parent)
{
}

TourCard::TourCard(Background background, bool castsShadow, QWidget *parent)
    : QWidget(parent), m_background(std::move(background)), m_castsShadow(castsShadow)
{
}

void TourCard::paintShadow(QPainter &painter, const QRectF &rect) const
{
    // Black at 0.04, blurred by 8 and moved 2 down, at the card radius; a card built with
    // castsShadow false draws none.
    if (m_castsShadow)
        shadow(painter, rect, cardRadius, 0.04, 8, 2);
}

// Finds the colour the background leaves over `under`. It paints the background on a 40 × 40 image
// filled with `under` and reads the centre pixel, away from the rounded corners. A translucent
// fill, such as the callout's brand tint at 0.07, therefore blends. A card without a background
// returns `under` as it is.
QColor TourCard::surface(const QColor &under) const
{
    if (!m_background)
        return under;
    QImage probe(40, 40, QImage::Format_ARGB32);
    probe.fill(under);
    {
        QPainter painter(&probe);
        m_background(painter, QRectF(probe.rect()), palette());
    }
    return probe.pixelColor(20, 20);
}

QColor groundOf(const QWidget *widget)
{
    // Cards are collected from the widget upwards and prepended, so the outermost comes first; the
    // widget itself counts if it is a card.
    QList<const TourCard *> cards;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const auto *card = qobject_cast<const TourCard *>(w))
            cards.prepend(card);
    QColor ground = backdrop(widget->palette());
    // Each card is composited in turn over the page backdrop. A label in the callout therefore
    // gets the backdrop with the brand tint over it.
    for (const TourCard *card : std::as_const(cards))
        ground = card->surface(ground);
    return ground;
}

void TourCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background comes first, then the shadows of the shadowed items lying on this card; the
    // children then paint over both.
    if (m_background)
        m_background(painter, QRectF(rect()), palette());
    paintShadows(this, painter);
}

// ---- TourImage

TourImage::TourImage(const QString &name, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_name(name), m_radius(cornerRadius)
{
    // Registers the resources when the first image is built, once per process.
    static const bool linked = (initTourResources(), true);
    Q_UNUSED(linked);
    QImageReader reader(resourcePath(name), "png");
    m_image = reader.read(); // null when missing or unreadable: the view then shows nothing
    // With pictureScale as the device pixel ratio, the picture's point size is its pixel size
    // divided by that scale, which is what naturalSize reports.
    if (!m_image.isNull())
        m_image.setDevicePixelRatio(pictureScale);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A missing picture hides the widget, so it takes no space in its layout.
    if (m_image.isNull())
        setVisible(false);
}

QString TourImage::resourcePath(const QString &name) { return QStringLiteral(":/tour/%1.png").arg(name); }

QSizeF TourImage::naturalSize() const { return m_image.isNull() ? QSizeF() : m_image.deviceIndependentSize(); }

int TourImage::shownWidth(int width) const
{
    // Never wider than the space, the maximum width or the picture's own point size, so the
    // picture is never enlarged; never below 0.
    return qMax(0, std::min({width, maximumWidth(), int(std::floor(naturalSize().width()))}));
}

int TourImage::heightForWidth(int width) const
{
    if (m_image.isNull() || m_image.width() <= 0)
        return 0;
    // The height keeps the picture's pixel proportions at the shown width; with no picture it is
    // 0.
    return qRound(qreal(shownWidth(width)) * m_image.height() / m_image.width());
}

QSize TourImage::sizeHint() const
{
    if (m_image.isNull())
        return {0, 0};
    // The hint is taken at a width of 200.
    const int w = shownWidth(200);
    return {w, heightForWidth(w)};
}

QSize TourImage::minimumSizeHint() const { return {0, 0}; }

QRectF TourImage::imageRect() const
{
    if (m_image.isNull())
        return {};
    // Whole points, so that the picture's pixels meet the screen's.
    int w = shownWidth(width());
    int h = qRound(qreal(w) * m_image.height() / m_image.width());
    // Fits by width first, then by height if the widget is shorter. A 1600 × 1000 picture with
    // enough natural width is 600 × 375 in a 600 × 400 widget. In a 600 × 300 widget it becomes
    // 480 × 300, placed at x 60. The picture is top-aligned.
    if (h > height()) {
        h = height();
        w = qRound(qreal(h) * m_image.width() / m_image.height());
    }
    return QRectF((width() - w) / 2, 0, w, h);
}

void TourImage::paintShadow(QPainter &painter, const QRectF &rect) const
{
    if (m_image.isNull())
        return;
    // Black at 0.1, blurred by 16 and moved 6 down, under the picture's drawn rectangle moved into
    // host coordinates rather than under the whole widget.
    shadow(painter, imageRect().translated(rect.topLeft()), m_radius, 0.1, 16, 6);
}

void TourImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF target = imageRect();
    if (target.isEmpty())
        return;
    // Scaled once per size with an area-averaging filter: a picture drawn
    // smaller on the fly loses its thin lines and small text.
    const QTransform toDevice = painter.deviceTransform();
    // The device scale is the length of the transform's first column, at least 1, so a
    // high-density screen gets a picture with that many more pixels.
    const qreal ratio = qMax<qreal>(1, std::hypot(toDevice.m11(), toDevice.m12()));
    const QSize pixels = (target.size() * ratio).toSize();
    // The scaled copy is kept until the target size or scale changes. When the target exactly
    // matches the source's pixels, the source is used unscaled.
    if (m_scaled.size() != pixels || m_scaled.devicePixelRatio() != ratio) {
        m_scaled = pixels == m_image.size() ? m_image
                                            : m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    const QPainterPath shape = continuousRoundedRect(target, m_radius);
    // Saved and restored, so the border drawn below is not clipped.
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(target.topLeft(), m_scaled);
    painter.restore();
    painter.setPen(QPen(primary(palette(), 0.08), 1));
    painter.setBrush(Qt::NoBrush);
    // A hairline at 0.08 of the primary colour, inset half a point so that the 1-wide pen lies
    // inside the picture, with the radius reduced by the same half point.
    painter.drawPath(continuousRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), qMax<qreal>(0, m_radius - 0.5)));
}

// ---- GridLayout

GridLayout::GridLayout(int columns, int hSpacing, int vSpacing, QWidget *parent)
    : QLayout(parent), m_columns(qMax(1, columns)), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    // At least one column; no margins unless they are set later.
    setContentsMargins(0, 0, 0, 0);
}

GridLayout::~GridLayout()
{
    // The layout owns its items and deletes them; takeAt returns null once the list is empty,
    // which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void GridLayout::addItem(QLayoutItem *item) { m_items.append(item); }
QLayoutItem *GridLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }
QLayoutItem *GridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// Equal columns share the width left after the gaps: 600 wide in 2 columns with 16 between gives
// (600 − 16) / 2 = 292. The result is never below 10.
int GridLayout::columnWidth(int width) const { return qMax(10, (width - (m_columns - 1) * m_hSpacing) / m_columns); }

QList<int> GridLayout::rowHeights(int width) const
{
    QList<int> heights;
    const int cell = columnWidth(width);
    // Items fill rows left to right: with 2 columns, items 0 to 4 make rows {0,1}, {2,3} and {4}.
    // Each row is as tall as its tallest item at the cell width.
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items[i];
        const int h = item->hasHeightForWidth() ? item->heightForWidth(cell) : item->sizeHint().height();
        if (i % m_columns == 0)
            heights.append(h);
        else
            heights.last() = qMax(heights.last(), h);
    }
    return heights;
}

int GridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const QList<int> heights = rowHeights(width - m.left() - m.right());
    int total = m.top() + m.bottom();
    for (int h : heights)
        total += h;
    // The rows, plus the gaps between them, plus the margins; with no items, only the margins.
    return total + qMax(0, int(heights.size()) - 1) * m_vSpacing;
}

QSize GridLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    // Each column is counted at the 10 that columnWidth never goes below.
    const int w = m_columns * 10 + (m_columns - 1) * m_hSpacing + m.left() + m.right();
    return {w, 0};
}

QSize GridLayout::sizeHint() const
{
    // Wide enough to give every column the widest item's hint.
    int cell = 0;
    for (QLayoutItem *item : m_items)
        cell = qMax(cell, item->sizeHint().width());
    const QMargins m = contentsMargins();
    const int w = m_columns * cell + (m_columns - 1) * m_hSpacing + m.left() + m.right();
    return {w, heightForWidth(w)};
}

void GridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int cell = columnWidth(inner.width());
    const QList<int> heights = rowHeights(inner.width());
    int y = inner.top();
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / m_columns;
        const int col = i % m_columns;
        // At the start of each row, y moves down by the previous row's height and gap. Every cell
        // takes its row's full height, so the cards in a row end level.
        if (col == 0 && row > 0)
            y += heights[row - 1] + m_vSpacing;
        m_items[i]->setGeometry(QRect(inner.left() + col * (cell + m_hSpacing), y, cell, heights[row]));
    }
}

// ---- stacks

QVBoxLayout *vstack(QWidget *owner, int spacing, QMargins margins)
{
    // The layout is installed on `owner`, which takes ownership of it.
    auto *layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QHBoxLayout *hstack(QWidget *owner, int spacing, QMargins margins)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QWidget *column(int spacing, const QList<QWidget *> &children, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    QVBoxLayout *layout = vstack(widget, spacing);
    // Adding the children to the layout reparents them to the new widget.
    for (QWidget *child : children)
        layout->addWidget(child);
    return widget;
}

QWidget *symbolRow(const QString &symbol, qreal symbolPoints, Ink symbolInk, TourLabel *label, int spacing,
                   QWidget *parent)
{
    auto *row = new QWidget(parent);
    QHBoxLayout *layout = hstack(row, spacing);
    // The symbol's box is as tall as the larger of the label's first line and the glyph, and 2
    // wider than the glyph. With a 20-high first line and a 16-point symbol, the box is 18 × 20.
    // Top alignment keeps the symbol beside the first line.
    const int side = qMax(label->firstLineHeight(), int(std::ceil(symbolPoints)));
    auto *glyph = new TourSymbol(symbol, symbolPoints, symbolInk, QSize(int(std::ceil(symbolPoints)) + 2, side), row);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

} // namespace kv::tour
