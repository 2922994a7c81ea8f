#include "ui/rankings/RankingRow.h"

#include "model/Format.h"
#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/SymbolIcon.h"
#include "ui/rankings/QuoteLink.h"
#include "ui/rankings/RankingsStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace kv {

namespace {

using Column = RankingTableModel::Column;
using Layout = RankingTableModel::Layout;
using rankingsstyle::fitted;
using rankingsstyle::textAt;

constexpr qreal linkHeight = 15;
constexpr qreal linkGap = 4;
constexpr qreal trailing = 10;
constexpr qreal flagWidth = 18;

QFont digits(qreal px, QFont::Weight weight) { return style::monoDigits(px, weight); }

// Where user-perceived characters end, after the first, second, … one.
QList<qsizetype> characterEnds(const QString &text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}

QString trimmedSpaces(QString text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0, end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

qreal IdentityLayout::measure(const QString &text, const QFont &font)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

IdentityLayout::IdentityLayout(const QString &ticker, const QString &fullName, qreal width, bool flagged)
{
    const QFont nameFont = rankingsstyle::nameFont();
    const qreal room = std::max<qreal>(20, width - textX - trailing);
    name = fullName;
    if (measure(fullName, nameFont) > room) {
        const QList<qsizetype> ends = characterEnds(fullName);
        const auto prefix = [&](qsizetype count) { return count == 0 ? QString() : fullName.left(ends.at(count - 1)); };
        qsizetype lo = 0, hi = ends.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (measure(prefix(mid) + u'…', nameFont) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        name = trimmedSpaces(prefix(lo)) + u'…';
    }
    qreal x = textX + measure(ticker, rankingsstyle::tickerFont()) + (flagged ? flagWidth : 0) + 10;
    for (QuoteLink link : quotelink::allCases) {
        const qreal w = measure(quotelink::title(link), rankingsstyle::linkFont()) + 10;
        links.append(QRectF(x, tickerY - linkHeight / 2, w, linkHeight));
        x += w + linkGap;
    }
}

qreal RankingRow::badgeWidth(int rank)
{
    const qreal bw = IdentityLayout::measure(QString::number(rank), digits(10, QFont::DemiBold));
    return bw <= 14 ? 22 : bw + 8;
}

QString RankingRow::metricText(const RankRow &row, Column column)
{
    switch (column) {
    case Column::volatility: return Format::percent(row.volatility, false);
    case Column::sharpe: return Format::ratio(row.sharpe);
    default: return Format::percent(RankingTableModel::value(row, column), true);
    }
}

void RankingRow::paint(QPainter &p, const QRectF &line, const QWidget *widget) const
{
    p.save();
    p.translate(line.topLeft());
    const qreal w = line.width(), h = line.height(), midY = h * 0.5;
    const QColor primary = style::primary(widget);
    const QColor secondary = style::secondary(widget);
    const QColor tertiary = style::tertiary(widget);

    rankingsstyle::lineBackground(p, QRectF(0, 0, w, h), color, isPinned, isBenchmark, widget);

    p.setFont(digits(12, QFont::Medium));
    p.setPen(tertiary);
    textAt(p, Layout::inset + Layout::rank * 0.5, midY, Qt::AlignHCenter, QString::number(rank));

    const qreal x0 = Layout::inset + Layout::rank;
    const IdentityLayout identity(row.ticker, row.name, layout.identity, isBenchmark);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(x0, IdentityLayout::tickerY - 5, 10, 10));
    p.setBrush(Qt::NoBrush);

    p.setFont(rankingsstyle::tickerFont());
    p.setPen(primary);
    textAt(p, x0 + IdentityLayout::textX, IdentityLayout::tickerY, Qt::AlignLeft, row.ticker);
    if (isBenchmark) {
        const qreal tickerWidth = IdentityLayout::measure(row.ticker, rankingsstyle::tickerFont());
        Symbol::paint(p, u"flag.checkered",
                      QRectF(x0 + IdentityLayout::textX + tickerWidth + 5, IdentityLayout::tickerY - 5.5, 11, 11),
                      secondary);
    }
    p.setFont(rankingsstyle::nameFont());
    p.setPen(secondary);
    textAt(p, x0 + IdentityLayout::textX, IdentityLayout::nameY, Qt::AlignLeft, identity.name);

    p.setFont(rankingsstyle::linkFont());
    for (qsizetype k = 0; k < std::min<qsizetype>(identity.links.size(), qsizetype(quotelink::allCases.size())); ++k) {
        const QRectF box = identity.links.at(k).translated(x0, 0);
        p.setPen(QPen(style::primary(widget, 0.14), 1));
        p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4));
        p.setPen(tertiary);
        p.drawText(box, Qt::AlignCenter, quotelink::title(quotelink::allCases[size_t(k)]));
    }

    qreal x = x0 + layout.identity;
    for (const auto &[text, cellWidth] : {std::pair{Format::price(row.price), layout.price},
                                           std::pair{Format::marketCap(row.marketCap).value_or(QString()),
                                                     layout.marketCap}}) {
        const qreal right = x + cellWidth - RankingTableModel::rightMargin(cellWidth);
        p.setFont(fitted(digits(13.5, QFont::Normal), text, right - x - 4));
        p.setPen(text.isEmpty() ? secondary : style::primary(widget, 0.85));
        textAt(p, right, midY, Qt::AlignRight, text.isEmpty() ? QStringLiteral("—") : text);
        x += cellWidth;
    }

    const qreal tint = tintStrength(rankingsstyle::isDark(widget));
    for (Column column : RankingTableModel::metrics) {
        const qreal cellWidth = layout.width(column);
        qreal t = x + cellWidth - RankingTableModel::rightMargin(cellWidth);
        if (row.incomplete) {
            p.setFont(style::font(13, QFont::Medium));
            p.setPen(tertiary);
            textAt(p, t, midY, Qt::AlignRight, QStringLiteral("NA"));
            x += cellWidth;
            continue;
        }
        if (const auto rank = ranks.rankOf(column, row.ticker)) {
            const QColor c = Palette::rank(rank->first, rank->second);
            p.fillPath(continuousRoundedRect(QRectF(x, 0, cellWidth, h).adjusted(2, 2, -2, -2), 6),
                       style::withAlpha(c, tint));
            const qreal bw = badgeWidth(rank->first);
            const QRectF badge(t - bw, midY - 8, bw, 16);
            const QPainterPath capsule = continuousRoundedRect(badge, 8);
            p.fillPath(capsule, style::withAlpha(c, 0.12));
            p.strokePath(capsule, QPen(c, 1.2));
            p.setFont(digits(10, QFont::DemiBold));
            p.setPen(c);
            p.drawText(badge, Qt::AlignCenter, QString::number(rank->first));
            t = badge.left() - 5;
        }
        if (column == Column::vsBenchmark && !isBenchmark) {
            if (const auto multiple = Format::benchmarkMultiple(row.netReturn, benchmarkReturn, benchmark)) {
                const QFont chipFont = digits(10, QFont::Bold);
                const qreal cw = IdentityLayout::measure(multiple->text, chipFont);
                const QRectF chip(t - (cw + 10), midY - 8, cw + 10, 16);
                p.fillPath(continuousRoundedRect(chip, 8), Format::color(multiple->tone));
                p.setFont(chipFont);
                p.setPen(Qt::white);
                p.drawText(chip, Qt::AlignCenter, multiple->text);
                t = chip.left() - 6;
            }
        }
        const QString text = metricText(row, column);
        const bool signed_ = column != Column::volatility && column != Column::sharpe;
        const QColor colour =
            signed_ ? rankingsstyle::signColour(RankingTableModel::value(row, column), widget) : primary;
        p.setFont(fitted(digits(14, column == Column::netReturn ? QFont::DemiBold : QFont::Normal), text, t - x - 4));
        p.setPen(colour);
        textAt(p, t, midY, Qt::AlignRight, text);
        x += cellWidth;
    }

    if (!isLast)
        rankingsstyle::lineRule(p, QRectF(0, 0, w, h), isBenchmark, widget);
    p.restore();
}

} // namespace kv
