/*
 * Shows the rankings table: it follows the store's comparison and list into setInputs, which
 * ignores calls that change nothing, and recompute then ranks, sorts and splits the benchmark's
 * line from the others. Column fitting runs at once when the table is in sight; otherwise a
 * single-shot timer spreads it over several turns (build the ColumnFit, measure a column per turn,
 * then fit), and ensureFitted forces any pending fit before painting or header geometry is used.
 * Lines are painted through RankingRow, quote-link buttons are placed over the hovered line, help
 * buttons sit in their header cells, and a context menu acts on a line's ticker.
 */
#include "ui/rankings/RankingTable.h"

#include "model/ChartFocus.h"
#include "model/DateLabel.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"
#include "ui/common/HelpButton.h"
#include "ui/common/PageStyle.h"
#include "ui/common/MenuItems.h"
#include "ui/rankings/QuoteLink.h"
#include "ui/rankings/RankingRow.h"
#include "ui/rankings/RankingsStyle.h"

#include <QMenu>
#include <QPainter>
#include <QTimeZone>
#include <QTimer>

namespace kv {

namespace {
constexpr qreal helpSize = 12;
constexpr qreal helpBox = helpSize + 4;
constexpr qreal labelSpacing = 4;
} // namespace

RankingTable::RankingTable(Store &store, ChartFocus &focus, FeatureFlags &flags, QWidget *parent)
    : RankedLinesCanvas(focus, rowHeight, parent), m_store(store), m_flags(flags)
{
    setObjectName(QStringLiteral("RankingTable"));
    m_fitLater = new QTimer(this);
    // Single-shot: each step of the deferred fit restarts it explicitly.
    m_fitLater->setSingleShot(true);
    // A real interval: the turn after the page's paint, not before it.
    m_fitLater->setInterval(1);
    connect(m_fitLater, &QTimer::timeout, this, &RankingTable::fitWhenDue);
    // One hidden button per link kind, indexed by the link's value, shown only over a hovered
    // line.
    for (QuoteLink link : quotelink::allCases) {
        auto *button = new QuoteLinkButton(link, this);
        button->hide();
        m_links[size_t(link)] = button;
    }
    // Only columns with a help topic get a button.
    for (Column column : RankingTableModel::allColumns)
        if (const auto topic = RankingTableModel::help(column))
            m_help.append({column, new HelpButton(store, *topic, int(helpSize), this)});
    connect(this, &RankedLinesCanvas::hoverIndexChanged, this, &RankingTable::placeLinks);
    for (auto signal : {&Store::comparisonChanged, &Store::selectionChanged, &Store::listsChanged,
                        &Store::viewPeriodsChanged})
        connect(&m_store, signal, this, &RankingTable::follow);
    // A universe change can change a ticker's exchange, which the link buttons take from
    // exchangeOf.
    connect(&m_store, &Store::universeChanged, this, &RankingTable::placeLinks);
    // Switches can turn benchmark multiples on or off, which changes the vs-benchmark cells and
    // the layout.
    connect(&m_flags, &FeatureFlags::switchesChanged, this, &RankingTable::recompute);
    follow();
}

void RankingTable::follow()
{
    // No selection or no comparison gives empty inputs, which still go through setInputs.
    const std::optional<ComparisonList> list =
        m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    const std::optional<Comparison> &comparison = m_store.comparison();
    setInputs(comparison ? comparison->rows : QList<RankRow>{},
              comparison ? comparison->benchmarkRow : std::nullopt, list ? list->tickers : QStringList{},
              list ? list->benchmark : QString(), m_store.currentAccess() == ListAccess::editable);
}

void RankingTable::setInputs(QList<RankRow> rows, std::optional<RankRow> benchmarkRow, QStringList tickers,
                             QString benchmark, bool editable)
{
    // The store says "changed" for much that leaves the table as it is (an
    // access stamp, another list): 200 rows are not ranked again for that.
    if (m_hasInputs && rows == m_rows && benchmarkRow == m_benchmarkRow && tickers == m_tickers
        && benchmark == m_benchmark && editable == m_editable)
        return;
    m_hasInputs = true;
    m_rows = std::move(rows);
    m_benchmarkRow = std::move(benchmarkRow);
    m_tickers = std::move(tickers);
    m_benchmark = std::move(benchmark);
    m_editable = editable;
    recompute();
}

void RankingTable::clickHeader(Column column)
{
    m_sort.click(column);
    recompute();
}

void RankingTable::recompute()
{
    // Ranks are taken over every row, the benchmark row included, before sorting.
    const QList<RankRow> all = RankingTableModel::allRows(m_rows, m_benchmarkRow);
    m_ranks = ColumnRanks(all);
    const QList<RankRow> listed = RankingTableModel::sorted(all, m_sort);
    m_benchmarkLine.reset();
    m_others.clear();
    m_others.reserve(listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // The rank is the 1-based position in the sorted list, so if the benchmark sorts third the
        // other lines are numbered 1, 2, 4 and so on.
        Line line{int(i) + 1, listed.at(i)};
        if (line.row.ticker != m_benchmark)
            m_others.append(std::move(line));
        else if (!m_benchmarkLine)
            m_benchmarkLine = std::move(line);
    }
    m_multiples = m_flags.isEnabled(Feature::benchmarkMultiple);
    // The benchmark return is passed to the lines only when the feature is on and a benchmark row
    // exists.
    m_benchmarkReturn = m_multiples && m_benchmarkRow ? m_benchmarkRow->netReturn : std::nullopt;
    // Measuring every value of 200 lines takes milliseconds that a new
    // list's first frame should not wait for: while the table is out of
    // the window's sight (hidden while the page loads, or below the
    // chart), its lines are measured in a turn of their own, or at once
    // when it comes into sight.
    m_fitDue = true;
    // Measurements from earlier inputs must not be reused.
    m_linesTaken = false;
    const bool later = !isVisible() || visibleRegion().isEmpty();
    const bool refitted = !later && fit();
    // Line count is set after the fit, so the canvas sizes itself to the new columns.
    setLines(m_benchmarkLine.has_value(), int(m_others.size()));
    if (refitted)
        emit contentChanged();
    if (later)
        m_fitLater->start();
    placeHelp();
    placeLinks();
    update();
}

bool RankingTable::fit()
{
    m_fitDue = false;
    // A direct fit makes any deferred step pending on the timer unnecessary.
    m_fitLater->stop();
    const Layout before = m_layout;
    // fitWhenDue may already have built the ColumnFit, and in that case it is reused rather than
    // measured again.
    if (!m_linesTaken)
        measureLines();
    m_linesTaken = false;
    fitLayout();
    // Reports whether the columns changed, so callers emit contentChanged only then.
    return !(before == m_layout);
}

void RankingTable::fitWhenDue()
{
    if (!m_fitDue)
        return;
    // A little a turn: the lines' values, a column at a time, then the fit.
    if (!m_linesTaken) {
        measureLines();
        m_linesTaken = true;
        m_fitLater->start();
        return;
    }
    if (m_fit.measureNext()) {
        m_fitLater->start();
        return;
    }
    if (fit())
        emit contentChanged();
    redrawLines();
    placeHelp();
    placeLinks();
}

void RankingTable::ensureFitted() const
{
    if (!m_fitDue)
        return;
    // Called from const accessors such as headerCellRect, yet the fit changes the table.
    auto *self = const_cast<RankingTable *>(this);
    // Pictures drawn ahead before the fit show the old columns.
    self->redrawLines();
    if (!self->fit())
        return;
    // Queued, so signals and child geometry changes happen after the current paint or query rather
    // than inside it.
    QMetaObject::invokeMethod(
        self,
        [self] {
            emit self->contentChanged();
            self->placeHelp();
            self->placeLinks();
            self->update();
        },
        Qt::QueuedConnection);
}

void RankingTable::paintEvent(QPaintEvent *event)
{
    ensureFitted();
    RankedLinesCanvas::paintEvent(event);
}

void RankingTable::fitLayout()
{
    // The layout starts over from the visible width and whether multiples are shown, and the fit
    // widens it from there.
    m_layout = Layout(measuredWidth(), m_multiples);
    m_textSizes = m_fit.fit(m_layout);
}

void RankingTable::measureLines()
{
    std::vector<RankingRow> lines;
    lines.reserve(size_t(m_others.size()) + 1);
    const auto add = [&](const Line &line, bool benchmark) {
        // Colour, pin and last flags are left default: ColumnFit reads only the lines' values and
        // tickers.
        lines.push_back(RankingRow{line.row, line.rank, benchmark, m_ranks, QColor(), false, false, m_layout,
                                   m_benchmark, m_benchmarkReturn});
    };
    if (m_benchmarkLine)
        add(*m_benchmarkLine, true);
    for (const Line &line : m_others)
        add(line, false);
    m_fit = ColumnFit(lines, m_benchmark);
}

void RankingTable::layoutChanged()
{
    // With a fit pending, the lines are measured first; otherwise the existing measurements are
    // fitted to the new width.
    if (m_fitDue)
        fit();
    else
        fitLayout();
    placeHelp();
    placeLinks();
}

// Never narrower than the view itself.
qreal RankingTable::contentWidth() const { return std::max(measuredWidth(), m_layout.total()); }

QList<HelpButton *> RankingTable::helpButtons() const
{
    QList<HelpButton *> out;
    for (const auto &[column, button] : m_help)
        out.append(button);
    return out;
}

std::optional<QString> RankingTable::exchangeOf(const QString &ticker) const
{
    const auto info = m_store.universe().constFind(ticker);
    // Unknown tickers give no exchange.
    return info == m_store.universe().cend() ? std::nullopt : info->exchange;
}

void RankingTable::placeLinks()
{
    const std::optional<int> hovered = hoveredLine();
    if (!hovered) {
        for (QuoteLinkButton *button : m_links)
            button->hide();
        return;
    }
    const RankRow &row = m_others.at(*hovered).row;
    // Not flagged, as paint does for every line other than the benchmark's, so the buttons cover
    // the painted boxes.
    const IdentityLayout identity(row.ticker, row.name, m_layout.width(Column::ticker), false);
    const QRectF line = lineRect(*hovered);
    for (size_t k = 0; k < m_links.size(); ++k) {
        const QRectF box = identity.links.at(qsizetype(k));
        QuoteLinkButton *button = m_links[k];
        button->setTicker(row.ticker, exchangeOf(row.ticker));
        // Box x is relative to the identity column, which starts after the inset and the rank
        // column.
        button->setGeometry(QRectF(Layout::inset + Layout::rank + box.left(), line.top() + box.top(), box.width(),
                                   box.height())
                                .toAlignedRect());
        button->show();
        button->raise();
    }
}

QRectF RankingTable::headerCellRect(Column column) const
{
    // Header geometry must reflect the current columns, so any pending fit runs first.
    ensureFitted();
    return cellRect(column);
}

QRectF RankingTable::cellRect(Column column) const
{
    const QRectF header = headerRect();
    return {m_layout.left(column), header.top(), m_layout.width(column), header.height()};
}

QRectF RankingTable::headerCellRect(int cell) const
{
    return headerCellRect(RankingTableModel::allColumns[size_t(cell)]);
}

void RankingTable::activateHeaderCell(int cell) { clickHeader(RankingTableModel::allColumns[size_t(cell)]); }

QString RankingTable::headerTitle(int cell) const
{
    return RankingTableModel::title(RankingTableModel::allColumns[size_t(cell)], m_benchmark);
}

RankedLinesCanvas::SortedBy RankingTable::sortedBy() const
{
    const auto &columns = RankingTableModel::allColumns;
    // A sort column missing from allColumns yields the column count as its index.
    return {int(std::ranges::find(columns, m_sort.column) - columns.begin()), m_sort.ascending};
}

void RankingTable::placeHelp()
{
    const qreal frozen = frozenWidth();
    for (const auto &[column, button] : m_help) {
        const QRectF cell = cellRect(column);
        const qreal right = cell.right() - RankingTableModel::rightMargin(cell.width());
        // Placed at the header cell's right margin and shifted by the horizontal scroll.
        const QRectF box(right - helpBox - scrollX(), cell.center().y() - helpBox / 2, helpBox, helpBox);
        button->setGeometry(box.toAlignedRect());
        // A button whose column slid under the frozen ones, or past the
        // right edge, is out of reach until its column scrolls into view.
        button->setVisible(box.left() >= frozen && box.right() <= width());
    }
}

void RankingTable::paintHeader(QPainter &p, const QRectF &header)
{
    p.save();
    // "#": centred, no sorting.
    rankingsstyle::headerLabel(p, QRectF(Layout::inset, header.top(), Layout::rank, header.height()), Qt::AlignHCenter,
                               QStringLiteral("#"), std::nullopt, false, this);
    for (Column column : RankingTableModel::allColumns) {
        QRectF cell = cellRect(column);
        const bool active = column == m_sort.column;
        const std::optional<bool> chevron = active ? std::optional(m_sort.ascending) : std::nullopt;
        const QString title = RankingTableModel::title(column, m_benchmark);
        // The identity header is left-aligned over the whole cell, without margins.
        if (column == Column::ticker) {
            rankingsstyle::headerLabel(p, cell, Qt::AlignLeft, title, chevron, active, this);
            continue;
        }
        cell.setRight(cell.right() - RankingTableModel::rightMargin(cell.width()));
        cell.setLeft(cell.left() + RankingTableModel::rightMargin(cell.width()));
        if (RankingTableModel::help(column))
            cell.setRight(cell.right() - helpBox - labelSpacing);
        rankingsstyle::headerLabel(p, cell, Qt::AlignRight, title, chevron, active, this);
    }
    p.restore();
}

void RankingTable::paintRow(QPainter &p, const Line &line, bool benchmark, bool last, const QRectF &rect)
{
    // Built for each line as it is painted, with that line's colour and pin state and a pointer to
    // the fitted text sizes.
    const RankingRow row{line.row,
                         line.rank,
                         benchmark,
                         m_ranks,
                         rankingsstyle::lineColour(m_tickers, line.row.ticker, this),
                         focus().pinned().contains(line.row.ticker),
                         last,
                         m_layout,
                         m_benchmark,
                         m_benchmarkReturn,
                         &m_textSizes};
    row.paint(p, rect, this);
}

void RankingTable::paintBenchmarkLine(QPainter &p, const QRectF &line)
{
    // The benchmark line is the last one only when there are no other lines.
    paintRow(p, *m_benchmarkLine, true, m_others.isEmpty(), line);
}

void RankingTable::paintLine(QPainter &p, int index, const QRectF &line)
{
    paintRow(p, m_others.at(index), false, index == m_others.size() - 1, line);
}

QString RankingTable::help(const RankRow &row)
{
    // Only incomplete lines with a known start date get an explanation; the others get an empty
    // string.
    if (!row.incomplete || !row.startDate)
        return {};
    // Start dates are read as days in UTC; printed in UTC they stay that day.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(*row.startDate, QTimeZone::utc());
    return row.ticker + QStringLiteral("'s data starts on ") + DateLabel::day(DateLabel::parser().string(start))
           + QStringLiteral(", after this period begins, so its metrics show NA and it's listed last.");
}

QString RankingTable::lineTooltip(int index, QPointF) const { return help(m_others.at(index).row); }

QMenu *RankingTable::menu(const QString &ticker, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rowMenu"));
    const bool pinned = focus().pinned().contains(ticker);
    // Guarded, so the Google action does nothing if the table is gone when it is chosen; the other
    // actions capture only the ticker and raw pointers.
    QPointer<RankingTable> self(this);
    ChartFocus *chartFocus = &focus();
    Store *store = &m_store;
    // The ticker is outside text: an "&" in it is no shortcut mark.
    const QString shown = menuText(ticker);
    menu->addAction((pinned ? QStringLiteral("Unpin ") : QStringLiteral("Pin ")) + shown, menu,
                    [chartFocus, ticker] { chartFocus->toggle(ticker); });
    menu->addAction(QStringLiteral("Open ") + shown + QStringLiteral(" on Yahoo Finance"), menu,
                    [ticker] { quotelink::open(quotelink::url(QuoteLink::yahoo, ticker, std::nullopt)); });
    menu->addAction(QStringLiteral("Open ") + shown + QStringLiteral(" on Google Finance"), menu, [self, ticker] {
        // The exchange as the universe knows it when chosen.
        if (self)
            quotelink::open(quotelink::url(QuoteLink::google, ticker, self->exchangeOf(ticker)));
    });
    menu->addAction(QStringLiteral("Does ") + shown + QStringLiteral(" beat SPY? (Quillmarch)"), menu,
                    [ticker] { quotelink::open(quotelink::researchUrl(ticker)); });
    // Benchmark and remove actions appear only when the list can be edited.
    if (m_editable) {
        menu->addAction(QStringLiteral("Make ") + shown + QStringLiteral(" the Benchmark"), menu,
                        [store, ticker] { store->makeBenchmark(ticker); });
        menu->addSeparator();
        QAction *remove = menu->addAction(QStringLiteral("Remove ") + shown, menu, [chartFocus, store, ticker] {
            // The ticker is dropped from the chart focus before it is removed from the store's
            // list.
            chartFocus->forget(ticker);
            store->removeTickers({ticker});
        });
        markDestructive(*menu, *remove);
    }
    return menu;
}

void RankingTable::showLineMenu(int index, QPoint globalPos)
{
    QMenu *shown = menu(m_others.at(index).row.ticker, this);
    // popup does not block, so the menu deletes itself when it closes.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(globalPos);
}

} // namespace kv
