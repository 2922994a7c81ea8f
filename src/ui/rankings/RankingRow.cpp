/*
 * Lays out and paints one line of the rankings table and fits the table's value columns to what
 * every line shows. IdentityLayout places the ticker, its link boxes and the company name,
 * shortened with "…" when needed, inside the identity column. RankingRow::valueCell produces each
 * cell's text, weight and badge or chip room, and both measuring and painting call it, so the
 * measured widths match what is drawn. ColumnFit collects every line's cells without colour and
 * caches their widest width per column and whole text size, optionally one column per call of
 * measureNext. Its fit then widens the layout and picks each column's text size, which paint reads
 * back through sizeOf.
 */
#include "ui/rankings/RankingRow.h"

#include "model/Format.h"
#include "model/KeptWidths.h"
#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/SymbolIcon.h"
#include "ui/rankings/QuoteLink.h"
#include "ui/rankings/RankingsStyle.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace kv {

namespace {

using Column = RankingTableModel::Column;
using Layout = RankingTableModel::Layout;
using rankingsstyle::textAt;

constexpr qreal linkHeight = 15;
constexpr qreal linkGap = 4;
// Room kept free at the right end of the identity column, both for the name and for link boxes
// moved onto the name line.
constexpr qreal trailing = 10;
// Room after a benchmark's ticker for its flag: paint puts an 11-wide symbol 5 after the ticker,
// which fits within these 18.
constexpr qreal flagWidth = 18;
// Values shrink to three quarters of their usual size at most.
constexpr qreal minimumScale = 0.75;
// Kept free left of a value, so that it never touches the next column.
constexpr qreal valueGap = 4;
// The help button after a metric's header title, and the gap before it.
constexpr qreal headerHelpRoom = 16 + 4;
// The sort chevron after the active header title, and the gap before it.
constexpr qreal chevronRoom = 8 + 4;

QFont digits(qreal px, QFont::Weight weight) { return style::monoDigits(px, weight); }

// Where user-perceived characters end, after the first, second, … one.
QList<qsizetype> characterEnds(const QString &text)
{
    QList<qsizetype> ends;
    // Grapheme boundaries keep a base letter and its combining marks together, so a cut never
    // splits them: "Cafe" followed by a combining accent has length 5 but ends at 1, 2, 3, 5.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary returns -1 once past the end, which stops the loop; the start position 0 is
    // never appended.
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}

QString trimmedSpaces(QString text)
{
    // Only spaces and tabs are stripped, from both ends, so "Apple Inc" cut after "Apple " shows
    // as "Apple…" and not "Apple …".
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0, end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The table measures the same values, tickers, link titles and rank
// numbers on every new list and sort: each is shaped once per thread.
qreal keptWidth(const QFont &font, const QString &text) { return std::ceil(keptAdvance(font, text)); }

} // namespace

qreal IdentityLayout::measure(const QString &text, const QFont &font) { return keptWidth(font, text); }

qreal IdentityLayout::tickerLineWidth(const QString &ticker, bool flagged)
{
    // Uses the same sums as the constructor, but adds linkGap after every box, the last included,
    // so the width leaves a gap after the final box.
    qreal x = textX + keptWidth(rankingsstyle::tickerFont(), ticker) + (flagged ? flagWidth : 0) + 10;
    for (QuoteLink link : quotelink::allCases)
        x += keptWidth(rankingsstyle::linkFont(), quotelink::title(link)) + 10 + linkGap;
    return x;
}

IdentityLayout::IdentityLayout(const QString &ticker, const QString &fullName, qreal width, bool flagged)
{
    const QFont nameFont = rankingsstyle::nameFont();
    // x starts where the first link box goes: after the ticker, the flag room if any, and a
    // 10-wide gap.
    qreal x = textX + measure(ticker, rankingsstyle::tickerFont()) + (flagged ? flagWidth : 0) + 10;
    QList<qreal> widths;
    qreal boxes = 0;
    for (QuoteLink link : quotelink::allCases) {
        widths.append(measure(quotelink::title(link), rankingsstyle::linkFont()) + 10);
        // Each box is its title plus 10 of padding, and gaps come only between boxes: titles 30
        // and 40 wide give boxes 40 and 50, so the total is 40 + 4 + 50 = 94.
        boxes += widths.last() + (widths.size() > 1 ? linkGap : 0);
    }
    // Boxes that would run into the price column go to the end of the name
    // line instead, and the name gives way to them.
    qreal nameEnd = width - trailing;
    qreal boxY = tickerY;
    // Example: width 200, x 120 and boxes 94 overflow (214 > 200), so the boxes end at 190
    // starting from max(18, 96) = 96 on the name line, and the name must end at 92.
    if (x + boxes > width) {
        x = std::max(textX, width - trailing - boxes);
        boxY = nameY;
        nameEnd = x - linkGap;
    }
    for (const qreal w : widths) {
        // Boxes are centred vertically on the line they sit on.
        links.append(QRectF(x, boxY - linkHeight / 2, w, linkHeight));
        x += w + linkGap;
    }
    // The name always gets at least 20 of room, even when the boxes take almost all of the name
    // line.
    const qreal room = std::max<qreal>(20, nameEnd - textX);
    name = fullName;
    if (measure(fullName, nameFont) > room) {
        const QList<qsizetype> ends = characterEnds(fullName);
        const auto prefix = [&](qsizetype count) { return count == 0 ? QString() : fullName.left(ends.at(count - 1)); };
        // Binary search for the most whole characters whose prefix plus "…" fits; lo = 0 leaves a
        // bare "…". Rounding mid up makes lo = mid always progress, so the loop ends.
        qsizetype lo = 0, hi = ends.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (measure(prefix(mid) + u'…', nameFont) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        // Spaces before the cut are dropped, so the ellipsis follows a visible character.
        name = trimmedSpaces(prefix(lo)) + u'…';
    }
}

qreal RankingRow::badgeWidth(int rank)
{
    const qreal bw = keptWidth(digits(10, QFont::DemiBold), QString::number(rank));
    // Narrow numbers get a fixed 22-wide badge; wider ones get their text plus 8, so a number 20
    // wide gets a badge of 28.
    return bw <= 14 ? 22 : bw + 8;
}

QString RankingRow::metricText(const RankRow &row, Column column)
{
    switch (column) {
    case Column::volatility: return Format::percent(row.volatility, false);
    case Column::sharpe: return Format::ratio(row.sharpe);
    // Every metric except volatility and sharpe takes the model's value and goes through percent
    // with true as its second argument.
    default: return Format::percent(RankingTableModel::value(row, column), true);
    }
}

qreal RankingRow::usualTextSize(Column column)
{
    return column == Column::price || column == Column::marketCap ? 13.5 : 14;
}

std::optional<RankingRow::ValueCell> RankingRow::valueCell(Column column, const QWidget *widget) const
{
    // Price and market cap always return a cell, even on incomplete lines, which lets paint
    // dereference them unchecked; an empty text shows a dash in the secondary colour.
    if (column == Column::price || column == Column::marketCap) {
        const QString text = column == Column::price ? Format::price(row.price)
                                                     : Format::marketCap(row.marketCap).value_or(QString());
        if (text.isEmpty())
            return ValueCell{QStringLiteral("—"), widget ? style::secondary(widget) : QColor()};
        return ValueCell{text, widget ? style::primary(widget, 0.85) : QColor()};
    }
    // Incomplete lines have no metric cells, so ColumnFit never measures the "NA" that paint draws
    // in their place.
    if (row.incomplete)
        return std::nullopt;
    ValueCell cell;
    cell.text = metricText(row, column);
    const bool signedValue = column != Column::volatility && column != Column::sharpe;
    // ColumnFit passes no widget, so measuring never looks up colours.
    if (widget)
        cell.colour = signedValue ? rankingsstyle::signColour(RankingTableModel::value(row, column), widget)
                                  : style::primary(widget);
    cell.bold = column == Column::netReturn;
    if (const auto rank = ranks.rankOf(column, row.ticker))
        cell.decorations += badgeWidth(rank->first) + 5;
    if (column == Column::vsBenchmark && !isBenchmark)
        if (const auto multiple = Format::benchmarkMultiple(row.netReturn, benchmarkReturn, benchmark))
            cell.decorations += keptWidth(digits(10, QFont::Bold), multiple->text) + 10 + 6;
    return cell;
}

namespace {
// The value columns, in the order they are measured and fitted; the identity column is handled
// through the ticker line width instead.
constexpr std::array<Column, 8> valueColumns = {Column::price,       Column::marketCap, Column::netReturn,
                                                Column::vsBenchmark, Column::cagr,      Column::volatility,
                                                Column::sharpe,      Column::maxDrawdown};
} // namespace

// Fonts are set in whole pixels: sizes are whole, from the usual one down.
int ColumnFit::smallestOf(Column column)
{
    // Example: 13.5 rounds to 14, and 14 × 0.75 = 10.5 rounds up to 11; a usual size of 14 also
    // gives 11.
    return int(std::ceil(qRound(RankingRow::usualTextSize(column)) * minimumScale));
}

qreal ColumnFit::widest(Column column, int size) const
{
    // Results are cached per column and whole size, so later fits for new table widths reuse them;
    // a column with no values caches 0.
    const QPair<int, int> key(int(column), size);
    if (const auto known = m_widest.constFind(key); known != m_widest.cend())
        return *known;
    KeptAdvances regular(digits(size, QFont::Normal)), bold(digits(size, QFont::DemiBold));
    qreal most = 0;
    for (const Value &v : m_values.value(column))
        most = std::max(most, (v.bold ? bold : regular)(v.text) + v.decorations);
    m_widest.insert(key, most);
    return most;
}

ColumnFit::ColumnFit(const std::vector<RankingRow> &rows, const QString &benchmark) : m_benchmark(benchmark)
{
    for (Column column : valueColumns) {
        QList<Value> &list = m_values[column];
        list.reserve(qsizetype(rows.size()));
        for (const RankingRow &line : rows)
            if (const auto cell = line.valueCell(column, nullptr)) // measured, not coloured
                list.append({cell->text, cell->bold, cell->decorations});
    }
    // The ticker line holds the ticker and its link boxes on every line, the
    // benchmark's flag included: boxes moved to the name line leave a name
    // hardly any room.
    for (const RankingRow &line : rows)
        m_tickerLine = std::max(m_tickerLine, IdentityLayout::tickerLineWidth(line.row.ticker, line.isBenchmark));
}

bool ColumnFit::measureNext()
{
    // Once every column has been measured, further calls do nothing.
    if (m_measured >= valueColumns.size())
        return false;
    const Column column = valueColumns[m_measured++];
    // Warms the cache for the two sizes that need() always asks for; sizes in between are measured
    // later by fit if required.
    widest(column, qRound(RankingRow::usualTextSize(column)));
    widest(column, smallestOf(column));
    return m_measured < valueColumns.size();
}

void ColumnFit::need() const
{
    // Needs depend only on the lines and the benchmark title, not on the table width, so they are
    // worked out once per ColumnFit.
    if (m_needed)
        return;
    m_needed = true;
    // Widths a column needs at its smallest size (or comfortably, at its
    // usual size), values and header title alike.
    const auto need = [&](Column column, bool comfortable) {
        // Chevron room is counted for every column, active or not, so a column's need does not
        // change when the sort does.
        qreal most = rankingsstyle::headerLabelWidth(RankingTableModel::title(column, m_benchmark), false)
                         * (comfortable ? 1.0 : rankingsstyle::headerMinimumScale)
                     + chevronRoom + (RankingTableModel::help(column) ? headerHelpRoom : 0);
        const int size = comfortable ? qRound(RankingRow::usualTextSize(column)) : smallestOf(column);
        const qreal value = widest(column, size) + valueGap;
        // The header keeps the margin on both sides, a value on its right only.
        const auto withMargins = [](qreal content, int sides) {
            // The margin depends on the column's own width, so the first guess uses the margin at
            // width 0 and, if the margin at that guess differs, the width is recomputed once with
            // it.
            const qreal narrow = std::ceil(content + sides * RankingTableModel::rightMargin(0));
            return RankingTableModel::rightMargin(narrow) == RankingTableModel::rightMargin(0)
                       ? narrow
                       : std::ceil(content + sides * RankingTableModel::rightMargin(narrow));
        };
        // A column needs whichever is wider: its header with margins on both sides or its widest
        // value with one margin.
        return std::max(withMargins(most, 2), withMargins(value, 1));
    };
    for (Column column : valueColumns) {
        // Needs are taken at the smallest size, the widths taken as comfortable at the usual size.
        m_needs.insert(column, need(column, false));
        m_comfortable[size_t(column)] = need(column, true);
    }
}

RankingRow::TextSizes ColumnFit::fit(Layout &layout) const
{
    need();
    for (Column column : valueColumns)
        layout.widen(column, m_needs.value(column));
    if (m_tickerLine > 0)
        layout.widen(Column::ticker, m_tickerLine);
    // Columns narrow to what they show before the table scrolls sideways.
    std::array<qreal, 9> comfortable = m_comfortable;
    // need() fills only value columns, so the ticker slot would stay 0; it is set to the ticker
    // line width here.
    comfortable[size_t(Column::ticker)] = m_tickerLine;
    layout.narrowTo(comfortable);
    RankingRow::TextSizes sizes;
    for (Column column : valueColumns) {
        const qreal width = layout.width(column);
        // The same margin and valueGap that need() added, so a column widened to its need fits its
        // widest value at the smallest size.
        const qreal room = width - RankingTableModel::rightMargin(width) - valueGap;
        // The largest size at which the widest value fits; the column was
        // widened for the smallest.
        int size = qRound(RankingRow::usualTextSize(column));
        // Steps down one pixel at a time from the usual size: with 14 and 11 it tries 14, 13 and
        // 12, and it stops at 11 even if that still overflows.
        while (size > smallestOf(column) && widest(column, size) > room)
            size -= 1;
        sizes.insert(column, size);
    }
    return sizes;
}

qreal RankingRow::sizeOf(Column column) const
{
    if (textSizes)
        if (const auto found = textSizes->constFind(column); found != textSizes->cend())
            return *found;
    // Falls back on the usual size without fitted sizes or for a column that has none.
    return usualTextSize(column);
}

void RankingRow::paint(QPainter &p, const QRectF &line, const QWidget *widget) const
{
    p.save();
    // Everything below is drawn relative to the line's top-left corner until restore.
    p.translate(line.topLeft());
    const qreal w = line.width(), h = line.height(), midY = h * 0.5;
    const QColor primary = style::primary(widget);
    const QColor secondary = style::secondary(widget);

    rankingsstyle::lineBackground(p, QRectF(0, 0, w, h), color, isPinned, isBenchmark, widget);
    const QColor lineTint = rankingsstyle::lineTint(color, isPinned, isBenchmark, widget);
    // Hands each text colour to lineText together with the line's tint and any layers under the
    // text.
    const auto ink = [&](const QColor &colour, const QList<QColor> &layers = {}) {
        return rankingsstyle::lineText(colour, lineTint, widget, layers);
    };
    const QColor tertiary = ink(style::tertiary(widget));

    p.setFont(digits(12, QFont::Medium));
    p.setPen(tertiary);
    textAt(p, Layout::inset + Layout::rank * 0.5, midY, Qt::AlignHCenter, QString::number(rank));

    const qreal x0 = Layout::inset + Layout::rank;
    // Built from the same column width as RankingTable::placeLinks, so the painted boxes line up
    // with the link buttons placed over a hovered line.
    const IdentityLayout identity(row.ticker, row.name, layout.width(Column::ticker), isBenchmark);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The line's colour dot, 10 across, centred on the ticker line.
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
    p.setPen(ink(secondary));
    textAt(p, x0 + IdentityLayout::textX, IdentityLayout::nameY, Qt::AlignLeft, identity.name);

    p.setFont(rankingsstyle::linkFont());
    for (qsizetype k = 0; k < std::min<qsizetype>(identity.links.size(), qsizetype(quotelink::allCases.size())); ++k) {
        const QRectF box = identity.links.at(k).translated(x0, 0);
        p.setPen(QPen(style::primary(widget, 0.14), 1));
        // Inset by half a pixel so the 1-wide stroke lands on whole pixels.
        p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4));
        p.setPen(tertiary);
        p.drawText(box, Qt::AlignCenter, quotelink::title(quotelink::allCases[size_t(k)]));
    }

    // x adds each drawn column's width in turn, starting after the identity column.
    qreal x = x0 + layout.width(Column::ticker);
    for (Column column : {Column::price, Column::marketCap}) {
        const qreal cellWidth = layout.width(column);
        // Values are right-aligned against the column's right margin.
        const qreal right = x + cellWidth - RankingTableModel::rightMargin(cellWidth);
        const ValueCell cell = *valueCell(column, widget);
        p.setFont(digits(sizeOf(column), QFont::Normal));
        p.setPen(ink(cell.colour));
        textAt(p, right, midY, Qt::AlignRight, cell.text);
        x += cellWidth;
    }

    const qreal tint = tintStrength(rankingsstyle::isDark(widget));
    for (Column column : RankingTableModel::metrics) {
        const qreal cellWidth = layout.width(column);
        // t is the right edge for the next item and moves left past the badge and the chip.
        qreal t = x + cellWidth - RankingTableModel::rightMargin(cellWidth);
        // Incomplete lines show "NA" with no tint, badge or chip, and skip straight to the next
        // column.
        if (row.incomplete) {
            p.setFont(style::font(13, QFont::Medium));
            p.setPen(tertiary);
            textAt(p, t, midY, Qt::AlignRight, QStringLiteral("NA"));
            x += cellWidth;
            continue;
        }
        QColor cellTint = Qt::transparent;
        if (const auto rank = ranks.rankOf(column, row.ticker)) {
            const QColor c = Palette::rank(rank->first, rank->second);
            cellTint = style::withAlpha(c, tint);
            // The rank tint fills the whole cell inset by 2; the value text is inked against it
            // too.
            style::roundedRect(p, QRectF(x, 0, cellWidth, h).adjusted(2, 2, -2, -2), 6, cellTint);
            const qreal bw = badgeWidth(rank->first);
            const QRectF badge(t - bw, midY - 8, bw, 16);
            const QPainterPath capsule = continuousRoundedRect(badge, 8);
            p.fillPath(capsule, style::withAlpha(c, 0.12));
            p.strokePath(capsule, QPen(c, 1.2));
            p.setFont(digits(10, QFont::DemiBold));
            p.setPen(ink(c, {cellTint, style::withAlpha(c, 0.12)}));
            p.drawText(badge, Qt::AlignCenter, QString::number(rank->first));
            // Moves left by the badge and 5, the room valueCell reserves.
            t = badge.left() - 5;
        }
        if (column == Column::vsBenchmark && !isBenchmark) {
            if (const auto multiple = Format::benchmarkMultiple(row.netReturn, benchmarkReturn, benchmark)) {
                const QFont chipFont = digits(10, QFont::Bold);
                const qreal cw = IdentityLayout::measure(multiple->text, chipFont);
                const QRectF chip(t - (cw + 10), midY - 8, cw + 10, 16);
                p.fillPath(continuousRoundedRect(chip, 8), Format::color(multiple->tone));
                p.setFont(chipFont);
                p.setPen(ink(Qt::white, {Format::color(multiple->tone)}));
                p.drawText(chip, Qt::AlignCenter, multiple->text);
                // Moves left by the chip and 6, the room valueCell reserves.
                t = chip.left() - 6;
            }
        }
        // Never empty here: incomplete lines have already continued above.
        const ValueCell cell = *valueCell(column, widget);
        p.setFont(digits(sizeOf(column), cell.bold ? QFont::DemiBold : QFont::Normal));
        p.setPen(ink(cell.colour, {cellTint}));
        textAt(p, t, midY, Qt::AlignRight, cell.text);
        x += cellWidth;
    }

    // No rule under the last line.
    if (!isLast)
        rankingsstyle::lineRule(p, QRectF(0, 0, w, h), isBenchmark, widget);
    p.restore();
}

} // namespace kv
