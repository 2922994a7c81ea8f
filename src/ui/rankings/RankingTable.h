#pragma once

#include "ui/rankings/RankedLinesCanvas.h"
#include "ui/rankings/RankingRow.h"
#include "ui/rankings/RankingTableModel.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <array>
#include <optional>

class QMenu;
class QTimer;

namespace kv {

class FeatureFlags;
class HelpButton;
class QuoteLinkButton;
class Store;

// The rankings table: a header of sortable columns, the benchmark's line
// under it, then every other ticker by the chosen sort, each metric cell
// tinted by its rank. Follows the store's comparison and selected list
// itself, and keeps its sort for as long as it lives. The hovered line gets
// a band, live quote-link buttons over its drawn boxes, its tooltip and,
// on a secondary click, the row menu.
class RankingTable : public RankedLinesCanvas {
    Q_OBJECT
public:
    using Column = RankingTableModel::Column;
    using ColumnRanks = RankingTableModel::ColumnRanks;
    using Layout = RankingTableModel::Layout;
    static constexpr qreal rowHeight = RankingTableModel::rowHeight;

    // A listed line: its 1-based position in the listing and its row.
    struct Line {
        int rank = 0;
        RankRow row;
    };

    RankingTable(Store &store, ChartFocus &focus, FeatureFlags &flags, QWidget *parent = nullptr);

    // What the table shows; the store's comparison and list unless a caller sets them.
    void setInputs(QList<RankRow> rows, std::optional<RankRow> benchmarkRow, QStringList tickers, QString benchmark,
                   bool editable);

    bool editable() const { return m_editable; }
    RankingTableModel::Sort sort() const { return m_sort; }
    // A header click on a column.
    void clickHeader(Column column);
    const Layout &layout() const
    {
        ensureFitted();
        return m_layout;
    }
    // The text size of a value column, one for all its cells.
    qreal textSize(Column column) const
    {
        ensureFitted();
        return m_textSizes.value(column, RankingRow::usualTextSize(column));
    }
    const ColumnRanks &ranks() const { return m_ranks; }
    const std::optional<Line> &benchmarkLine() const { return m_benchmarkLine; }
    const QList<Line> &otherLines() const { return m_others; }
    bool multiples() const { return m_multiples; }
    // Where a column's header cell lies, in content coordinates.
    QRectF headerCellRect(Column column) const;
    const std::array<QuoteLinkButton *, 2> &linkButtons() const { return m_links; }
    QList<HelpButton *> helpButtons() const;

    // The row menu of a ticker; the caller owns it.
    QMenu *menu(const QString &ticker, QWidget *parent = nullptr);
    // The tooltip of a line: a late starter's start date, else nothing.
    static QString help(const RankRow &row);

    qreal contentWidth() const override;

protected:
    qreal headerHeight() const override { return 40; }
    qreal frozenColumnsWidth() const override { return Layout::inset + Layout::rank + m_layout.width(Column::ticker); }
    void scrolledSideways() override { placeHelp(); }
    void paintHeader(QPainter &p, const QRectF &header) override;
    void paintBenchmarkLine(QPainter &p, const QRectF &line) override;
    void paintLine(QPainter &p, int index, const QRectF &line) override;
    QString benchmarkTicker() const override { return m_benchmark; }
    QString lineTicker(int index) const override { return m_others.at(index).row.ticker; }
    int headerCellCount() const override { return int(RankingTableModel::allColumns.size()); }
    QRectF headerCellRect(int cell) const override;
    void activateHeaderCell(int cell) override;
    QString headerTitle(int cell) const override;
    SortedBy sortedBy() const override;
    // The rank, then a cell under each header cell.
    int lineCellCount() const override { return 1 + headerCellCount(); }
    QRectF lineCellSpan(int cell) const override
    {
        return cell == 0 ? QRectF(Layout::inset, 0, Layout::rank, 0) : headerCellRect(cell - 1);
    }
    QString lineTooltip(int index, QPointF point) const override;
    void showLineMenu(int index, QPoint globalPos) override;
    void layoutChanged() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void recompute();
    // The column widths for the measured width, widened where the values need it.
    void fitLayout();
    // Measures the lines' values for fitting the columns.
    void measureLines();
    // Measures and fits the lines; whether the columns changed.
    bool fit();
    // Fits the lines now if their fit waits, and tells what changed.
    void fitWhenDue();
    // The same where only the columns may change now (a paint, a query):
    // the rest is told in the next turn.
    void ensureFitted() const;
    QRectF cellRect(Column column) const;
    void placeLinks();
    void placeHelp();
    std::optional<QString> exchangeOf(const QString &ticker) const;
    void paintRow(QPainter &p, const Line &line, bool benchmark, bool last, const QRectF &rect);

    Store &m_store;
    FeatureFlags &m_flags;
    QList<RankRow> m_rows;
    std::optional<RankRow> m_benchmarkRow;
    QStringList m_tickers;
    QString m_benchmark;
    bool m_editable = false;
    bool m_hasInputs = false;
    RankingTableModel::Sort m_sort;

    ColumnRanks m_ranks;
    std::optional<Line> m_benchmarkLine;
    QList<Line> m_others;
    bool m_multiples = false;
    std::optional<double> m_benchmarkReturn;
    Layout m_layout;
    ColumnFit m_fit;
    // New lines not yet measured: the table was out of sight.
    bool m_fitDue = false;
    bool m_linesTaken = false; // their values are in m_fit, not all measured
    QTimer *m_fitLater = nullptr;
    RankingRow::TextSizes m_textSizes;
    std::array<QuoteLinkButton *, 2> m_links{};
    QList<QPair<Column, HelpButton *>> m_help;
};

} // namespace kv
