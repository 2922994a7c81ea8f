#pragma once

#include "ui/rankings/GridRow.h"
#include "ui/rankings/MultiPeriodGridModel.h"
#include "ui/rankings/RankedLinesCanvas.h"

#include <QStringList>
#include <QToolButton>

#include <optional>

namespace kv {

class Defaults;
class Store;

// Every ticker's return over each chosen period, ranked per period, with
// its average rank and how many periods it beat the benchmark in. Follows
// the store's comparison and list, the chosen periods ("multiPeriods") and
// the page's pins itself; keeps its sort for as long as it lives.
class MultiPeriodGrid : public RankedLinesCanvas {
    Q_OBJECT
public:
    using Model = MultiPeriodGridModel;
    using Line = Model::Line;
    using DrawnLine = Model::DrawnLine;
    using SortKey = Model::SortKey;
    using GridLayout = Model::GridLayout;
    static constexpr qreal rowHeight = Model::rowHeight;

    MultiPeriodGrid(Store &store, ChartFocus &focus, Defaults &defaults, QWidget *parent = nullptr);

    // What the grid shows; the store's comparison and list unless a caller sets them.
    void setInputs(QList<RankRow> rows, std::optional<RankRow> benchmarkRow, QStringList tickers, QString benchmark);

    Model::Sort sort() const { return m_sort; }
    void choose(SortKey key);
    const GridLayout &layout() const { return m_layout; }
    // The text size of a period's cells.
    qreal cellSize(Timeframe period) const { return m_cellSizes.value(period, GridRow::cellTextSize(m_layout.periodWidth)); }
    const std::optional<Line> &benchmarkLine() const { return m_benchmarkLine; }
    const QList<Line> &otherLines() const { return m_others; }
    // The period column under the pointer over the other lines.
    const std::optional<Timeframe> &hoverPeriod() const { return m_hoverPeriod; }
    QRectF headerCellRect(const SortKey &key) const;
    QColor color(const QString &ticker) const;
    // A header cell's title ("Ticker", "Avg rank", "Beat SPY", "1M", …).
    QString headerTitle(int cell) const override;
    SortedBy sortedBy() const override;

    static QString tooltip(const DrawnLine &line, std::optional<Timeframe> period);

    qreal contentWidth() const override;

protected:
    void showEvent(QShowEvent *event) override;
    qreal headerHeight() const override { return 34; }
    // The ticker and its average rank stay while the periods scroll.
    qreal frozenColumnsWidth() const override { return Model::inset + Model::tickerWidth + Model::averageWidth; }
    void paintHeader(QPainter &p, const QRectF &header) override;
    void paintBenchmarkLine(QPainter &p, const QRectF &line) override;
    void paintLine(QPainter &p, int index, const QRectF &line) override;
    QString benchmarkTicker() const override { return m_benchmark; }
    QString lineTicker(int index) const override { return m_others.at(index).row.ticker; }
    int headerCellCount() const override { return 3 + int(m_layout.periods.size()); }
    QRectF headerCellRect(int cell) const override;
    void activateHeaderCell(int cell) override;
    QString lineTooltip(int index, QPointF point) const override;
    QRectF tooltipRect(int index, QPointF point) const override;
    void pointerInLines(QPointF point) override;
    void layoutChanged() override;

private:
    void follow();
    void recompute();
    SortKey keyOf(int cell) const;
    // The header cell of a sort key; -1 when the key's period is not chosen.
    int cellOf(const SortKey &key) const;
    qreal minimumPeriodWidth() const;
    QString storedPeriods() const;

    Store &m_store;
    Defaults &m_defaults;
    QList<RankRow> m_rows;
    std::optional<RankRow> m_benchmarkRow;
    QStringList m_tickers;
    QString m_benchmark;
    Model::Sort m_sort;
    std::optional<Timeframe> m_hoverPeriod;

    std::optional<Line> m_benchmarkLine;
    bool m_stale = false; // inputs changed while a container hid the grid
    QList<Line> m_others;
    GridLayout m_layout;
    // The widest value of each chosen period at 11 points, and the sizes its cells are drawn at.
    QHash<Timeframe, qreal> m_widest;
    QHash<Timeframe, qreal> m_cellSizes;
};

// The page's menu of compared periods: "8 periods", a toggle per preset and
// "Reset to Defaults", all written to "multiPeriods".
class MultiPeriodMenu : public QToolButton {
    Q_OBJECT
public:
    explicit MultiPeriodMenu(Defaults &defaults, QWidget *parent = nullptr);
    // Switches a preset as its toggle does.
    void toggle(Timeframe period);
    void reset();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    QString stored() const;
    Defaults &m_defaults;
};

} // namespace kv
