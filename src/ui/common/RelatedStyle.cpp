/*
 * Fonts, colours and symbol outlines for the related views, derived from a widget's font, palette
 * and logical DPI. The colour helpers build on primary(), which scales the palette's text colour
 * by an opacity, and tertiary() passes its faint grey to style::readableText with the palette.
 * Each symbol is scaled from its box's width and drawn antialiased, with the painter's state saved
 * before and restored after.
 */
#include "ui/common/RelatedStyle.h"

#include "ui/common/ContinuousRect.h"
#include "ui/common/TextContrast.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace kv::relatedstyle {

QFont sizedFont(const QWidget *widget, qreal pixels, QFont::Weight weight, bool monospaced, qreal letterSpacing)
{
    // Either font is then resized: 13 logical pixels at a logical DPI of 96 gives 13 × 72 / 96 =
    // 9.75 points.
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : widget->font();
    // Sizes are logical pixels; Qt's point sizes are not.
    f.setPointSizeF(pixels * 72.0 / widget->logicalDpiY());
    f.setWeight(weight);
    // Zero keeps the font's own spacing; any other value is absolute, in pixels.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QColor withOpacity(QColor colour, qreal opacity)
{
    // The opacity multiplies the alpha already there: a colour at alpha 0.5 taken at 0.5 ends at
    // 0.25.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // t is not clamped; t = 0.25 takes a red of 0.2 towards 0.6 to 0.3.
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

QColor primary(const QWidget *widget, qreal opacity)
{
    return withOpacity(widget->palette().color(QPalette::WindowText), opacity);
}

QColor secondary(const QWidget *widget) { return primary(widget, 0.55); }

// The faintest grey falls short of small text's contrast: it reads as the
// least darker (lighter in dark) tint of it that does.
QColor tertiary(const QWidget *widget) { return style::readableText(primary(widget, 0.3), widget->palette()); }

QColor background(const QWidget *widget, qreal opacity)
{
    return withOpacity(widget->palette().color(QPalette::Window), opacity);
}

QPainterPath capsule(const QRectF &rect) { return continuousRoundedRect(rect, rect.height() / 2); }

void drawPlus(QPainter &painter, const QRectF &box, const QColor &colour)
{
    // A heavy plus: bars a fifth of the em thick, rounded ends.
    const qreal arm = box.width() * 0.42;
    // Both arms are sized from the width only, so the plus stays square in a box that is not.
    const QPointF c = box.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, box.width() * 0.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    painter.restore();
}

void drawChevron(QPainter &painter, const QRectF &box, bool up, const QColor &colour)
{
    const qreal w = box.width() * 0.38;
    // The sign of h flips the V: with up, the ends sit below the centre and the tip above it, 4
    // pixels each way in a box 20 high.
    const qreal h = box.height() * 0.2 * (up ? -1 : 1);
    const QPointF c = box.center();
    QPainterPath path;
    path.moveTo(c.x() - w, c.y() - h);
    path.lineTo(c.x(), c.y() + h);
    path.lineTo(c.x() + w, c.y() - h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, box.width() * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

namespace {

// A four-pointed star with concave sides, centred on `c`, `r` to each tip.
QPainterPath star(QPointF c, qreal r)
{
    // Each curve bends towards a control point near the centre, which makes the sides concave; a
    // smaller waist gives thinner points.
    const qreal waist = r * 0.18;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c.x() + waist, c.y() - waist, c.x() + r, c.y());
    path.quadTo(c.x() + waist, c.y() + waist, c.x(), c.y() + r);
    path.quadTo(c.x() - waist, c.y() + waist, c.x() - r, c.y());
    path.quadTo(c.x() - waist, c.y() - waist, c.x(), c.y() - r);
    return path;
}

} // namespace

void drawSparkles(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const qreal s = box.width();
    // With s = 20 the large star is centred at (8, 12) with tips 8 away, reaching the box's left
    // and bottom edges.
    QPainterPath path = star(box.topLeft() + QPointF(0.4 * s, 0.6 * s), 0.4 * s);
    path.addPath(star(box.topLeft() + QPointF(0.8 * s, 0.22 * s), 0.2 * s));
    path.addPath(star(box.topLeft() + QPointF(0.82 * s, 0.8 * s), 0.15 * s));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

} // namespace kv::relatedstyle
