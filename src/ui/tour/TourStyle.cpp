/*
 * Shared colours, fonts and painting helpers for the tour's widgets. Text colours come from the
 * widget palette scaled by opacity, accents are fixed colours, and fonts are sized in whole
 * pixels. shadow and cardBackground paint a card's layers and restore the painter state
 * afterwards.
 */
#include "ui/tour/TourStyle.h"

#include "model/Contrast.h"
#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"

#include <QPainter>

namespace kv::tour {

QColor withAlpha(QColor colour, qreal opacity)
{
    // Scales the existing alpha rather than replacing it: a colour at 0.5 alpha with opacity 0.12
    // ends at 0.06.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

QColor primary(const QPalette &palette, qreal opacity) { return withAlpha(palette.color(QPalette::WindowText), opacity); }
QColor body(const QPalette &palette) { return primary(palette, 0.76); }
QColor secondary(const QPalette &palette) { return palette.color(QPalette::PlaceholderText); }
QColor tertiary(const QPalette &palette) { return primary(palette, 0.3); }
QColor controlBackground(const QPalette &palette) { return palette.color(QPalette::Base); }

QColor backdrop(const QPalette &palette)
{
    // The brand colour at backdropOpacity is blended over the window colour by Contrast::over.
    return Contrast::over(withAlpha(Palette::brand(), backdropOpacity), palette.color(QPalette::Window));
}

QColor brand() { return Palette::brand(); }
QColor green() { return QColor(43, 138, 110); }
QColor darkGreen() { return QColor(31, 107, 86); }
QColor violet() { return QColor(124, 77, 255); }

QFont font(qreal points, QFont::Weight weight, qreal tracking)
{
    QFont f;
    // Rounded to whole pixels, never below 1: 11.5 gives 12, and 0.3 gives 1.
    f.setPixelSize(qMax(1, qRound(points)));
    f.setWeight(weight);
    // Zero tracking leaves the font's default spacing untouched.
    if (tracking != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

void shadow(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal opacity, qreal radius, qreal dy)
{
    // Layers spreading outwards, each a little fainter: close enough to a blur
    // for shadows this soft, and cheap.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A radius of 10 gives 5 layers, while a radius of 3 rounds to 2, the floor.
    const int layers = qMax(2, qRound(radius / 2));
    const QRectF base = rect.translated(0, dy);
    for (int i = layers; i >= 1; --i) {
        // Spread runs outward from the largest layer, which is drawn first. Radius 10 with 5
        // layers gives 5, 3, 1, −1, −3.
        const qreal spread = radius * i / layers - radius / 2;
        // The weights sum to 1. With 5 layers they are 1/15 to 5/15, so the outer layers are
        // faintest. They are scaled by 1.6 and clamped to 0–255.
        const qreal weight = 2.0 * (layers - i + 1) / (layers * (layers + 1));
        painter.setBrush(QColor(0, 0, 0, qBound(0, qRound(255 * opacity * weight * 1.6), 255)));
        const QRectF r = base.adjusted(-spread, -spread, spread, spread);
        // The corner radius is clamped at 0 for the layers shrunk by a negative spread.
        painter.drawPath(continuousRoundedRect(r, qMax<qreal>(0, cornerRadius + spread)));
    }
    painter.restore();
}

void cardBackground(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(controlBackground(palette));
    painter.drawPath(continuousRoundedRect(rect, cardRadius));
    painter.setPen(QPen(primary(palette, 0.07), 1));
    painter.setBrush(Qt::NoBrush);
    // A half-pixel inset with the radius reduced to match keeps the 1-pixel border on whole
    // pixels.
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5));
    painter.restore();
}

} // namespace kv::tour
