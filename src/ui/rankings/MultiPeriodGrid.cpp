/*
 * Builds the multi-period grid and its menu of periods. MultiPeriodGrid gathers the rows, the
 * benchmark row, the list's tickers and the benchmark from the store or from setInputs().
 * recompute() then turns them into sorted lines, sets the benchmark line apart, measures each
 * period's widest value at 11 points and derives the layout and cell sizes that painting and
 * tooltips read. Header cells are numbered 0 for ticker, 1 for average rank, 2 for beats and 3
 * upward for the chosen periods, and keyOf() and cellOf() map between cells and sort keys.
 * MultiPeriodMenu is a tool button whose checkable actions mirror and write the same default.
 */
#include "ui/rankings/MultiPeriodGrid.h"

#include "model/ChartFocus.h"
#include "model/MultiPeriods.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "ui/common/PageStyle.h"
#include "ui/common/SymbolIcon.h"
#include "ui/rankings/GridRow.h"
#include "ui/rankings/RankingTableModel.h"
#include "ui/rankings/RankingsStyle.h"

#include "model/Format.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace kv {

MultiPeriodGrid::MultiPeriodGrid(Store &store, ChartFocus &focus, Defaults &defaults, QWidget *parent)
    : RankedLinesCanvas(focus, rowHeight, parent), m_store(store), m_defaults(defaults)
{
    setObjectName(QStringLiteral("MultiPeriodGrid"));
    // Each of these signals refetches the whole input set; follow() does not care which one fired.
    for (auto signal : {&Store::comparisonChanged, &Store::selectionChanged, &Store::listsChanged,
                        &Store::viewPeriodsChanged})
        connect(&m_store, signal, this, &MultiPeriodGrid::follow);
    // The chosen periods live in the defaults, not the store, so the inputs stay as they are and
    // only the lines are rebuilt.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == MultiPeriods::key)
            recompute();
    });
    follow();
}

void MultiPeriodGrid::follow()
{
    // With no selection, or a list that isn't found, the tickers and benchmark are empty. With no
    // comparison there are no rows, and the grid shows no lines.
    const std::optional<ComparisonList> list =
        m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    const std::optional<Comparison> &comparison = m_store.comparison();
    setInputs(comparison ? comparison->rows : QList<RankRow>{}, comparison ? comparison->benchmarkRow : std::nullopt,
              list ? list->tickers : QStringList{}, list ? list->benchmark : QString());
}

void MultiPeriodGrid::setInputs(QList<RankRow> rows, std::optional<RankRow> benchmarkRow, QStringList tickers,
                                QString benchmark)
{
    // Each call rebuilds everything, even when only one input differs.
    m_rows = std::move(rows);
    m_benchmarkRow = std::move(benchmarkRow);
    m_tickers = std::move(tickers);
    m_benchmark = std::move(benchmark);
    recompute();
}

QString MultiPeriodGrid::storedPeriods() const
{
    return m_defaults.stringValue(QString(MultiPeriods::key), MultiPeriods::defaultValue());
}

void MultiPeriodGrid::choose(SortKey key)
{
    m_sort.choose(key);
    // Recomputing re-sorts the lines under the new key.
    recompute();
}

namespace {

// Hidden on purpose by a container (the other tab shows): not merely not yet shown.
bool hiddenByContainer(const QWidget *widget)
{
    // Walks up to the window. A widget counts as hidden only when it was hidden explicitly, so a
    // parent that has simply not been shown yet does not defer work.
    for (const QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden())
            return true;
    return false;
}

} // namespace

void MultiPeriodGrid::showEvent(QShowEvent *event)
{
    RankedLinesCanvas::showEvent(event);
    // Catches up on inputs that arrived while a container hid the grid.
    if (m_stale)
        recompute();
}

void MultiPeriodGrid::recompute()
{
    // Behind the other tab the grid waits until it is shown: a long
    // comparison's grid is then not built on every load.
    m_stale = hiddenByContainer(this);
    if (m_stale)
        return;
    const QList<Timeframe> periods = MultiPeriods::decode(storedPeriods());
    const QList<RankRow> all = RankingTableModel::allRows(m_rows, m_benchmarkRow);
    // The benchmark is sorted along with the others and then taken out. Only its first line is
    // kept; further lines with its ticker are dropped from both places.
    const QList<Line> ordered = Model::sorted(Model::lines(all, m_benchmark, periods), m_sort);
    m_benchmarkLine.reset();
    m_others.clear();
    for (const Line &line : ordered) {
        if (line.row.ticker != m_benchmark)
            m_others.append(line);
        else if (!m_benchmarkLine)
            m_benchmarkLine = line;
    }
    // Columns widen for their widest value rather than shrink it below 11 points.
    m_widest.clear();
    const QFontMetricsF at11(GridRow::cellFont(11));
    for (Timeframe period : periods) {
        // Stays 0 for a period that no line has a return for.
        qreal widest = 0;
        for (const Line &line : ordered)
            if (const auto r = Model::presetReturn(line.row, period))
                widest = std::max(widest, at11.horizontalAdvance(Format::percent(*r, true)));
        m_widest.insert(period, widest);
    }
    // contentChanged fires only when the layout differs (periods or widths), not when the lines
    // merely reorder.
    const GridLayout before = m_layout;
    m_layout = GridLayout(periods, measuredWidth(), minimumPeriodWidth());
    m_cellSizes = GridRow::cellSizesFor(m_widest, m_layout.periodWidth);
    // Tells the canvas whether there is a benchmark line and how many other lines there are, which
    // sets its scroll extent.
    setLines(m_benchmarkLine.has_value(), int(m_others.size()));
    if (!(before == m_layout))
        emit contentChanged();
    update();
}

qreal MultiPeriodGrid::minimumPeriodWidth() const
{
    qreal widest = 0;
    for (const qreal w : m_widest)
        widest = std::max(widest, w);
    // The widest value plus the pill padding, rounded up. Example: 42.3 gives ceil(52.3) = 53.
    // With no periods measured the result is 10.
    return std::ceil(widest + GridRow::cellPadding);
}

void MultiPeriodGrid::layoutChanged()
{
    // A resize keeps the chosen periods and the measured widths and only refits them to the new
    // width.
    m_layout = GridLayout(m_layout.periods, measuredWidth(), minimumPeriodWidth());
    m_cellSizes = GridRow::cellSizesFor(m_widest, m_layout.periodWidth);
}

// When the minimum period widths don't fit the measured width, the content grows wider and the
// period columns scroll.
qreal MultiPeriodGrid::contentWidth() const { return std::max(measuredWidth(), m_layout.width()); }

QColor MultiPeriodGrid::color(const QString &ticker) const { return rankingsstyle::lineColour(m_tickers, ticker, this); }

MultiPeriodGrid::SortKey MultiPeriodGrid::keyOf(int cell) const
{
    switch (cell) {
    case 0: return SortKey::ticker();
    case 1: return SortKey::averageRank();
    case 2: return SortKey::beats();
    // Cells from 3 on index the chosen periods in the order they are shown.
    default: return SortKey::of(m_layout.periods.at(cell - 3));
    }
}

QRectF MultiPeriodGrid::headerCellRect(int cell) const
{
    const QRectF header = headerRect();
    // Every header cell shares the header's top and height.
    const auto span = [&](qreal left, qreal width) { return QRectF(left, header.top(), width, header.height()); };
    switch (cell) {
    case 0: return span(Model::inset, Model::tickerWidth);
    case 1: return span(Model::inset + Model::tickerWidth, Model::averageWidth);
    case 2: return span(Model::inset + Model::tickerWidth + Model::averageWidth, Model::beatsWidth);
    // Period cells sit one after another from periodsLeft. For example, cell 4 starts one
    // periodWidth to the right of cell 3.
    default: return span(Model::periodsLeft + (cell - 3) * m_layout.periodWidth, m_layout.periodWidth);
    }
}

int MultiPeriodGrid::cellOf(const SortKey &key) const
{
    // Linear search. It gives -1 when the sort is on a period that is no longer chosen.
    for (int cell = 0; cell < headerCellCount(); ++cell)
        if (keyOf(cell) == key)
            return cell;
    return -1;
}

QRectF MultiPeriodGrid::headerCellRect(const SortKey &key) const
{
    const int cell = cellOf(key);
    // Such a key has no cell, so it gets an empty rect.
    return cell < 0 ? QRectF() : headerCellRect(cell);
}

void MultiPeriodGrid::activateHeaderCell(int cell) { choose(keyOf(cell)); }

// The header cell of the current sort, -1 if none, and the direction of its values.
RankedLinesCanvas::SortedBy MultiPeriodGrid::sortedBy() const { return {cellOf(m_sort.key), m_sort.valuesAscending()}; }

QString MultiPeriodGrid::headerTitle(int cell) const
{
    const SortKey key = keyOf(cell);
    switch (key.kind) {
    case SortKey::Kind::ticker: return QStringLiteral("Ticker");
    case SortKey::Kind::averageRank: return QStringLiteral("Avg rank");
    case SortKey::Kind::beats: return QStringLiteral("Beat ") + m_benchmark;
    case SortKey::Kind::period: return rawValue(key.period);
    }
    // Reached only for a kind that the switch above does not list.
    return {};
}

void MultiPeriodGrid::paintHeader(QPainter &p, const QRectF &)
{
    p.save();
    for (int cell = 0; cell < headerCellCount(); ++cell) {
        const SortKey key = keyOf(cell);
        const QString title = headerTitle(cell);
        const bool active = key == m_sort.key;
        // Down while ascending: the best come first.
        const std::optional<bool> up = active ? std::optional(!m_sort.ascending) : std::nullopt;
        rankingsstyle::headerLabel(p, headerCellRect(cell), cell == 0 ? Qt::AlignLeft : Qt::AlignHCenter, title, up,
                                   active, this);
    }
    p.restore();
}

void MultiPeriodGrid::paintBenchmarkLine(QPainter &p, const QRectF &rect)
{
    const DrawnLine drawn = m_benchmarkLine->drawn();
    // The benchmark line counts as the last line when there are no others.
    GridRow{drawn, m_layout, color(drawn.ticker), focus().pinned().contains(drawn.ticker), true, m_others.isEmpty(),
            &m_cellSizes}
        .paint(p, rect, this);
}

void MultiPeriodGrid::paintLine(QPainter &p, int index, const QRectF &rect)
{
    const DrawnLine drawn = m_others.at(index).drawn();
    GridRow{drawn, m_layout, color(drawn.ticker), focus().pinned().contains(drawn.ticker), false,
            index == m_others.size() - 1, &m_cellSizes}
        .paint(p, rect, this);
}

void MultiPeriodGrid::pointerInLines(QPointF point)
{
    // nullopt when the pointer is outside the period columns.
    m_hoverPeriod = m_layout.period(point.x());
}

QString MultiPeriodGrid::tooltip(const DrawnLine &line, std::optional<Timeframe> period)
{
    // Outside the period columns the tooltip offers the chart highlight instead of a rank.
    if (!period)
        return QStringLiteral("Click to highlight ") + line.ticker + QStringLiteral(" on the chart");
    const QString raw = rawValue(*period);
    // Returns, ranks and totals are keyed by the period's raw string. A missing return means the
    // ticker's history is too short.
    if (!line.returns.contains(raw))
        return line.ticker + QStringLiteral(" doesn't have ") + raw + QStringLiteral(" of history");
    const auto rank = line.ranks.constFind(raw);
    const auto total = line.totals.constFind(raw);
    // A return with no rank or total shows no tooltip.
    if (rank == line.ranks.cend() || total == line.totals.cend())
        return {};
    return line.ticker + QStringLiteral(" ranked %1 of %2 over ").arg(*rank).arg(*total) + raw;
}

QString MultiPeriodGrid::lineTooltip(int index, QPointF point) const
{
    return tooltip(m_others.at(index).drawn(), m_layout.period(point.x()));
}

QRectF MultiPeriodGrid::tooltipRect(int index, QPointF point) const
{
    const QRectF line = lineRect(index);
    const auto period = m_layout.period(point.x());
    if (!period)
        return {line.left(), line.top(), Model::periodsLeft, line.height()};
    const qreal left = Model::periodsLeft + m_layout.periods.indexOf(*period) * m_layout.periodWidth;
    return {left, line.top(), m_layout.periodWidth, line.height()};
}

// --- The menu of periods -------------------------------------------------------

MultiPeriodMenu::MultiPeriodMenu(Defaults &defaults, QWidget *parent) : QToolButton(parent), m_defaults(defaults)
{
    setObjectName(QStringLiteral("MultiPeriodMenu"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A single click opens the menu straight away.
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFont(style::font(12.5, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Choose the periods to compare. Also in Settings."));
    auto *menu = new QMenu(this);
    for (Timeframe period : timeframe::allCases) {
        QAction *action = menu->addAction(rawValue(period));
        action->setCheckable(true);
        // Each action captures its own period; the check marks are set by refresh(), not by the
        // action itself.
        connect(action, &QAction::triggered, this, [this, period] { toggle(period); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Reset to Defaults"), this, &MultiPeriodMenu::reset);
    setMenu(menu);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == MultiPeriods::key)
            refresh();
    });
    refresh();
}

QString MultiPeriodMenu::stored() const
{
    return m_defaults.stringValue(QString(MultiPeriods::key), MultiPeriods::defaultValue());
}

void MultiPeriodMenu::toggle(Timeframe period)
{
    m_defaults.setValue(QString(MultiPeriods::key), MultiPeriods::toggled(period, stored()));
    // The last chosen preset stays on even when nothing was written.
    refresh();
}

// The menu refreshes through the defaults' changed signal.
void MultiPeriodMenu::reset() { m_defaults.setValue(QString(MultiPeriods::key), MultiPeriods::defaultValue()); }

void MultiPeriodMenu::refresh()
{
    const QList<Timeframe> chosen = MultiPeriods::decode(stored());
    // The count in the label follows the decoded choice, for example "3 periods".
    setText(QStringLiteral("%1 periods").arg(chosen.size()));
    setIcon(Symbol::icon(u"slider.horizontal.3", style::primary(this), 14));
    const QList<QAction *> actions = menu()->actions();
    // The first actions are the presets, added in allCases order, so index i pairs with
    // allCases[i]. The separator and reset come after.
    for (size_t i = 0; i < timeframe::allCases.size(); ++i)
        actions.at(qsizetype(i))->setChecked(chosen.contains(timeframe::allCases[i]));
}

void MultiPeriodMenu::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // The icon is drawn in the primary colour, so a palette change has to redraw it.
    if (event->type() == QEvent::PaletteChange)
        setIcon(Symbol::icon(u"slider.horizontal.3", style::primary(this), 14));
}

} // namespace kv
