/*
 * Paints one row of the multi-period rankings grid: a colour dot, the ticker (with a flag for the
 * benchmark), the average rank, the beats count, then one return cell per period on a pill tinted
 * by rank. Static helpers pick the beats colour, format the average and shrink cell fonts so the
 * widest return fits its column. paint saves and translates the painter so all drawing is in
 * row-local coordinates, and restores it at the end.
 */
#include "ui/rankings/GridRow.h"

#include "model/Format.h"
#include "model/Palette.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/SymbolIcon.h"
#include "ui/rankings/RankingRow.h"
#include "ui/rankings/RankingsStyle.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace kv {

namespace {
using Model = MultiPeriodGridModel;
using rankingsstyle::textAt;
} // namespace

// Exactly half (3 of 6) gets the primary text colour; more than half (4 of 6) the positive colour,
// fewer the negative, each adjusted to read on the widget's palette.
QColor GridRow::beatsColour(int count, int of, const QWidget *widget)
{
    if (2 * count == of)
        return style::primary(widget);
    return style::readableText(2 * count > of ? Palette::positive() : Palette::negative(), widget->palette());
}

QString GridRow::averageText(std::optional<double> average)
{
    // In the user's locale, as the returns beside it.
    return average ? QLocale().toString(*average, 'f', 1) : QStringLiteral("NA");
}

QFont GridRow::cellFont(qreal size) { return style::monoDigits(size, QFont::Medium); }

// `widestAt11` holds each period's widest text width at size 11, so width scales linearly with
// size. With room 50, usual 13 and widest 45: 45·13/11 ≈ 53.2 > 50, so the size becomes 11·50/45 ≈
// 12.22, floored to a quarter point, 12. It never drops below 11.
QHash<Timeframe, qreal> GridRow::cellSizesFor(const QHash<Timeframe, qreal> &widestAt11, qreal periodWidth)
{
    QHash<Timeframe, qreal> sizes;
    const qreal usual = cellTextSize(periodWidth), room = cellRoom(periodWidth);
    for (auto it = widestAt11.cbegin(); it != widestAt11.cend(); ++it) {
        qreal size = usual;
        // A zero or negative width keeps the usual size and avoids dividing by zero.
        if (it.value() > 0 && it.value() * usual / 11 > room)
            size = std::max<qreal>(11, std::floor(11 * room / it.value() * 4) / 4);
        sizes.insert(it.key(), size);
    }
    return sizes;
}

void GridRow::paint(QPainter &p, const QRectF &rect, const QWidget *widget) const
{
    p.save();
    p.translate(rect.topLeft());
    const qreal w = rect.width(), h = rect.height(), mid = h / 2;
    rankingsstyle::lineBackground(p, QRectF(0, 0, w, h), color, isPinned, isBenchmark, widget);
    const QColor lineTint = rankingsstyle::lineTint(color, isPinned, isBenchmark, widget);
    const auto ink = [&](const QColor &colour, const QList<QColor> &layers = {}) {
        return rankingsstyle::lineText(colour, lineTint, widget, layers);
    };

    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(Model::inset, mid - 4.5, 9, 9));
    p.setBrush(Qt::NoBrush);

    const QFont tickerFont = style::monospaced(13, QFont::Bold);
    p.setFont(tickerFont);
    p.setPen(style::primary(widget));
    textAt(p, Model::inset + 17, mid, Qt::AlignLeft, line.ticker);
    if (isBenchmark) {
        // The flag sits 5 px after the ticker's measured width.
        const qreal measured = IdentityLayout::measure(line.ticker, tickerFont);
        Symbol::paint(p, u"flag.checkered", QRectF(Model::inset + 17 + measured + 5, mid - 5, 10, 10),
                      style::secondary(widget));
    }

    p.setFont(style::monoDigits(13, QFont::DemiBold));
    p.setPen(line.averageRank ? style::primary(widget) : ink(style::secondary(widget)));
    textAt(p, Model::inset + Model::tickerWidth + Model::averageWidth / 2, mid, Qt::AlignHCenter,
           averageText(line.averageRank));

    const qreal beatsX = Model::inset + Model::tickerWidth + Model::averageWidth + Model::beatsWidth / 2;
    // A dash shows when either the count or its total is missing.
    if (!line.beats || !line.beatsOf) {
        p.setPen(ink(style::tertiary(widget)));
        textAt(p, beatsX, mid, Qt::AlignHCenter, QStringLiteral("—"));
    } else {
        p.setPen(ink(beatsColour(*line.beats, *line.beatsOf, widget)));
        textAt(p, beatsX, mid, Qt::AlignHCenter, QStringLiteral("%1/%2").arg(*line.beats).arg(*line.beatsOf));
    }

    const qreal pill = pillOpacity(rankingsstyle::isDark(widget));
    qreal x = Model::periodsLeft;
    for (Timeframe period : layout.periods) {
        const qreal cx = x + layout.periodWidth / 2;
        const QString raw = rawValue(period);
        // A period without a return shows NA and no pill.
        const auto r = line.returns.constFind(raw);
        if (r == line.returns.cend()) {
            p.setFont(style::font(12, QFont::Medium));
            p.setPen(ink(style::tertiary(widget)));
            textAt(p, cx, mid, Qt::AlignHCenter, QStringLiteral("NA"));
        } else {
            const auto rank = line.ranks.constFind(raw);
            const auto total = line.totals.constFind(raw);
            QColor pillTint = Qt::transparent;
            // The pill needs both rank and total; otherwise its tint stays transparent, so the
            // text contrast is judged against the line tint alone.
            if (rank != line.ranks.cend() && total != line.totals.cend()) {
                pillTint = style::withAlpha(Palette::rank(*rank, *total), pill);
                style::roundedRect(p, QRectF(x + 2, 2, layout.periodWidth - 4, h - 4), 6, pillTint);
            }
            const QString text = Format::percent(*r, true);
            // Falls back to the column's usual size when no sizes are given or this period has
            // none.
            const auto size = cellSizes ? cellSizes->constFind(period) : QHash<Timeframe, qreal>::const_iterator();
            p.setFont(cellFont(cellSizes && size != cellSizes->cend() ? *size : cellTextSize(layout.periodWidth)));
            p.setPen(ink(rankingsstyle::signColour(*r, widget), {pillTint}));
            textAt(p, cx, mid, Qt::AlignHCenter, text);
        }
        x += layout.periodWidth;
    }

    // The last row gets no rule beneath it.
    if (!isLast)
        rankingsstyle::lineRule(p, QRectF(0, 0, w, h), isBenchmark, widget);
    p.restore();
}

} // namespace kv
