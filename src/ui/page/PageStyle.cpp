/*
 * Styling helpers shared by the page: fonts at a pixel size, text colours taken from the related
 * views' style, plain-text labels and tooltips, and painting of continuous-corner rounded rects,
 * capsules, the brand gradient and the focus ring. followTextColour attaches an event-filtering
 * child object to a label, so its text colour is recomputed from its parent whenever the palette,
 * style or parent changes. capsule and focusRing both draw through roundedRect.
 */
#include "ui/page/PageStyle.h"

#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/SymbolIcon.h"
#include "ui/page/RelatedStyle.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QEvent>
#include <QPainterPath>
#include <QWidget>

namespace kv::style {

QFont font(qreal px, QFont::Weight weight)
{
    QFont f;
    // The size is rounded to whole pixels, so 12.4 becomes 12 and 12.5 becomes 13.
    f.setPixelSize(qRound(px));
    f.setWeight(weight);
    return f;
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
    // Starts from the system's fixed-width font, keeping its family, and overrides only the size
    // and weight.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(qRound(px));
    f.setWeight(weight);
    return f;
}

// The page's text colours are the related views' (one set for the whole page).
QColor withAlpha(QColor colour, qreal opacity) { return relatedstyle::withOpacity(colour, opacity); }
QColor primary(const QWidget *widget, qreal opacity) { return relatedstyle::primary(widget, opacity); }
QColor secondary(const QWidget *widget) { return relatedstyle::secondary(widget); }
QColor tertiary(const QWidget *widget) { return relatedstyle::tertiary(widget); }

QColor windowBackground(const QWidget *widget, qreal opacity)
{
    // The window colour is lightened by 20% on a dark palette and by 4% on a light one, then given
    // the requested opacity.
    return withAlpha(widget->palette().color(QPalette::Window).lighter(Palette::isDark(widget->palette()) ? 120 : 104),
                     opacity);
}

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

// Re-applies a label's derived text colour when its palette changes.
class TextColourFollower : public QObject {
public:
    // Parented to the label, so it is destroyed along with it; the colour is applied at once
    // rather than at the first change event.
    TextColourFollower(QLabel *label, ColourOf colour) : QObject(label), m_colour(colour)
    {
        label->installEventFilter(this);
        apply(label);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::ParentChange)
            apply(static_cast<QLabel *>(watched));
        return false;
    }

private:
    void apply(QLabel *label)
    {
        // Read from the surroundings: the label's own text colour is the result.
        const QWidget *from = label->parentWidget() ? label->parentWidget() : label;
        const QColor colour = m_colour(from);
        // Setting the palette only when the colour differs stops the PaletteChange this causes
        // from re-entering apply again and again.
        if (label->palette().color(QPalette::WindowText) != colour)
            setTextColour(label, colour);
    }
    ColourOf m_colour;
};

} // namespace

void followTextColour(QLabel *label, ColourOf colour)
{
    // Nothing holds the returned object: the label owns it as its parent.
    new TextColourFollower(label, colour);
}

QLabel *symbolLabel(const QString &symbol, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The icon is rendered once into a pixmap at the given colour and size; later palette changes
    // do not recolour it.
    label->setPixmap(Symbol::icon(symbol, colour, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QString plainTooltip(const QString &text)
{
    // The text is escaped so any markup in it shows literally, and newlines become line breaks;
    // white-space:pre keeps the spaces and stops the tooltip from wrapping lines.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

void roundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &fill, const QColor &stroke,
                 qreal strokeWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(continuousRoundedRect(rect, radius));
    // An invalid or fully transparent stroke is skipped, leaving only the fill.
    if (stroke.isValid() && stroke.alpha() > 0) {
        // Stroked inside the outline.
        const qreal half = strokeWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, strokeWidth));
        // Insetting by half the pen width keeps the stroke inside rect: width 2 with radius 7
        // strokes a rect inset by 1 with radius 6, and the radius is clamped at 0.
        painter.drawPath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), qMax(0.0, radius - half)));
    }
    painter.restore();
}

void capsule(QPainter &painter, const QRectF &rect, const QBrush &fill, const QColor &stroke, qreal strokeWidth)
{
    // Half the shorter side as the radius makes the ends round: a 60x24 rect gets radius 12.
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
    // Inset by 1 so the 2-pixel stroke stays inside rect; the radius is capped at half the ring's
    // height, so a large radius still gives a capsule.
    roundedRect(painter, ring, std::min(radius, ring.height() / 2), Qt::NoBrush, withAlpha(Palette::brand(), 0.85), 2);
    painter.restore();
}

} // namespace kv::style
