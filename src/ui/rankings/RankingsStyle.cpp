/*
 * Provides shared painting helpers for the rankings views: fonts, tooltip wrapping, colours for
 * signs, series lines, tints and hover, and drawing of line backgrounds, rules, header labels with
 * sort chevrons, focus rings and point-anchored text. Colours come from the widget's palette and
 * appearance through the style helpers. The functions keep no state of their own. headerLabel and
 * textAt leave their font or pen changes on the painter, while focusRing restores the painter's
 * state.
 */
#include "ui/rankings/RankingsStyle.h"

#include "model/Palette.h"
#include "ui/common/Appearance.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace kv::rankingsstyle {

namespace {
// The side of the square box that holds the sort chevron.
constexpr qreal chevronSize = 8;
// The gap between a header title and its chevron.
constexpr qreal labelSpacing = 4;
} // namespace

QFont tickerFont() { return style::monospaced(13.5, QFont::Bold); }
QFont nameFont() { return style::font(12); }
QFont linkFont() { return style::font(10, QFont::DemiBold); }

QFont headerFont()
{
    QFont f = style::font(11, QFont::DemiBold);
    // Header titles are always uppercased, both when measured and when drawn.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

QString tooltip(const QString &text)
{
    // The text is escaped and wrapped in <qt> so that Qt treats it as rich text; empty text gives
    // no tooltip.
    return text.isEmpty() ? QString() : QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

QColor signColour(std::optional<double> value, const QWidget *widget)
{
    return style::signText(value, style::secondary(widget), widget->palette());
}

QColor lineColour(const QStringList &tickers, const QString &ticker, const QWidget *widget)
{
    const qsizetype at = tickers.indexOf(ticker);
    // A ticker's colour follows its position in the list; tickers outside the list get the
    // secondary colour.
    return at < 0 ? style::secondary(widget) : Palette::seriesColor(at);
}

bool isDark(const QWidget *widget) { return Appearance::isDark(*widget); }

QColor lineTint(const QColor &colour, bool pinned, bool benchmark, const QWidget *widget)
{
    // A pinned line gets a 12% wash of its own colour, the benchmark line a faint primary wash,
    // and other lines no tint.
    if (pinned)
        return style::withAlpha(colour, 0.12);
    return benchmark ? style::primary(widget, 0.035) : QColor(Qt::transparent);
}

QColor hoverVeil(const QWidget *widget) { return style::primary(widget, 0.06); }

QColor lineText(const QColor &ink, const QColor &tint, const QWidget *widget, const QList<QColor> &layers)
{
    // The tint first, then what lies on it.
    QList<QColor> all{tint};
    all.append(layers);
    return style::readableUnder(ink, widget->palette(), all, hoverVeil(widget));
}

void lineBackground(QPainter &p, const QRectF &line, const QColor &colour, bool pinned, bool benchmark,
                    const QWidget *widget)
{
    // Fully transparent tints are skipped rather than filled.
    if (const QColor tint = lineTint(colour, pinned, benchmark, widget); tint.alpha() > 0)
        p.fillRect(line, tint);
    if (pinned)
        p.fillRect(QRectF(line.left(), line.top(), 3, line.height()), colour);
}

void lineRule(QPainter &p, const QRectF &line, bool benchmark, const QWidget *widget)
{
    // The benchmark line's rule is 2 px and darker to set it apart from the lines below; the
    // others get a 0.5 px hairline inside the line's bottom edge.
    const qreal h = benchmark ? 2 : 0.5;
    p.fillRect(QRectF(line.left(), line.bottom() - h, line.width(), h), style::primary(widget, benchmark ? 0.22 : 0.07));
}

qreal headerLabelWidth(const QString &title, bool withChevron)
{
    const qreal text = QFontMetricsF(headerFont()).horizontalAdvance(title.toUpper());
    // The width is rounded up to whole pixels, and a chevron adds its spacing plus its box.
    return std::ceil(text + (withChevron ? labelSpacing + chevronSize : 0));
}

qreal headerLabel(QPainter &p, const QRectF &cell, Qt::Alignment alignment, const QString &title,
                  std::optional<bool> chevronUp, bool active, const QWidget *widget)
{
    const QString text = title.toUpper();
    QFont font = headerFont();
    qreal natural = headerLabelWidth(title, chevronUp.has_value());
    // Shrinks down to 9 points before it elides.
    if (natural > cell.width() && natural > 0) {
        // The scale never drops below headerMinimumScale, and the pixel size never below 9; for
        // example, size 11 at scale 0.75 floors to 8 and is raised to 9.
        const qreal scale = std::max(headerMinimumScale, cell.width() / natural);
        font.setPixelSize(std::max(9, int(std::floor(font.pixelSize() * scale))));
        natural = std::ceil(QFontMetricsF(font).horizontalAdvance(text)
                            + (chevronUp ? labelSpacing + chevronSize : 0));
    }
    // The width is clipped to the cell, so a label that still does not fit is elided below.
    const qreal width = std::min(natural, cell.width());
    qreal x = cell.left();
    if (alignment & Qt::AlignRight)
        x = cell.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = cell.center().x() - width / 2;
    // The active sort column is drawn at full primary colour, the others at 72%.
    const QColor colour = active ? style::primary(widget) : style::primary(widget, 0.72);
    p.setFont(font);
    p.setPen(colour);
    const qreal textWidth = width - (chevronUp ? labelSpacing + chevronSize : 0);
    // Half a pixel of slack, and a draw rectangle one pixel wider, keep text that measures exactly
    // to the width from being elided.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, textWidth + 0.5);
    p.drawText(QRectF(x, cell.top(), textWidth + 1, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (chevronUp) {
        const QRectF box(x + textWidth + labelSpacing, cell.center().y() - chevronSize / 2, chevronSize, chevronSize);
        Symbol::paint(p, *chevronUp ? u"chevron.up" : u"chevron.down", box, colour);
    }
    // Returns the width the label takes, never more than the cell's width.
    return width;
}

void focusRing(QPainter &p, const QRectF &rect, const QWidget *widget)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(widget->palette().color(QPalette::Highlight), 2));
    // The rectangle is inset by 1 px so that the 2 px pen stays inside it.
    p.drawPath(continuousRoundedRect(rect.adjusted(1, 1, -1, -1), 5));
    p.restore();
}

void textAt(QPainter &p, qreal x, qreal y, Qt::Alignment horizontal, const QString &text)
{
    const QFontMetricsF m(p.font());
    const qreal w = m.horizontalAdvance(text);
    qreal left = x;
    if (horizontal & Qt::AlignRight)
        left = x - w;
    else if (horizontal & Qt::AlignHCenter)
        left = x - w / 2;
    // `y` is the text's vertical centre: the baseline drops by half of ascent minus descent, so
    // with ascent 12 and descent 4 it sits 4 below `y`.
    p.drawText(QPointF(left, y + (m.ascent() - m.descent()) / 2), text);
}

} // namespace kv::rankingsstyle
