#pragma once

#include "model/Comparison.h"
#include "model/HelpTopic.h"
#include "model/StringMap.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kv {

// The rankings table without drawing: its columns, which rows take part,
// their order for a sort choice, the per-column ranks behind the rank
// colours, and the column widths for a table width. Pure functions of
// their inputs; the view recomputes them on every redraw.
struct RankingTableModel {
    // The sortable columns, left to right.
    enum class Column { ticker, price, marketCap, netReturn, vsBenchmark, cagr, volatility, sharpe, maxDrawdown };
    static constexpr std::array<Column, 9> allColumns = {
        Column::ticker, Column::price,       Column::marketCap, Column::netReturn,  Column::vsBenchmark,
        Column::cagr,   Column::volatility, Column::sharpe,    Column::maxDrawdown,
    };
    // The six ranked columns.
    static constexpr std::array<Column, 6> metrics = {
        Column::netReturn, Column::vsBenchmark, Column::cagr, Column::volatility, Column::sharpe, Column::maxDrawdown,
    };
    static bool isMetric(Column column);
    // "Ticker", "Mkt Cap", "vs SPY", …
    static QString title(Column column, const QString &benchmark);
    static std::optional<HelpTopic> help(Column column);
    // The column's value in a row; a value that is not finite counts as missing.
    static std::optional<double> value(const RankRow &row, Column column);

    static constexpr qreal rowHeight = 44;

    // Each ranked row's rank per metric column (1 is best) and how many rows
    // were ranked there. Incomplete rows and missing values are never ranked.
    struct ColumnRanks {
        QHash<Column, StringMap<int>> ranks;
        QHash<Column, int> totals;

        ColumnRanks() = default;
        explicit ColumnRanks(const QList<RankRow> &rows);
        // The rank and total of a ticker in a column, when it was ranked there.
        std::optional<std::pair<int, int>> rankOf(Column column, const QString &ticker) const;
        bool operator==(const ColumnRanks &) const = default;
    };

    // The column widths for one table width.
    struct Layout {
        static constexpr qreal inset = 10;
        static constexpr qreal rank = 36;
        qreal identity = 0;
        qreal price = 84;
        qreal marketCap = 80;
        qreal metric = 0;
        qreal vsBenchmark = 0;

        // Widths a column needs for what it shows (its values, its header
        // title), where they exceed the computed ones; 0 where none.
        std::array<qreal, 9> needed{};
        // How much a column gave up so that the table fits its width.
        std::array<qreal, 9> given{};
        qreal fitWidth = 900;
        qreal extra = 0;

        Layout() : Layout(900, false) {}
        Layout(qreal width, bool multiples);
        qreal width(Column column) const;
        // Makes a column at least `width` wide.
        void widen(Column column, qreal width);
        // While the columns add up to more than the table width, narrows
        // those with room to spare to what they show comfortably (`comfortable`,
        // by column) and never below their floors, the ticker column first.
        void narrowTo(const std::array<qreal, 9> &comfortable);
        // Margins and columns together; more than the table width once a floor applies.
        qreal total() const;
        // The left edge of a column in the table.
        qreal left(Column column) const;
        bool operator==(const Layout &) const = default;
    };

    // How far from a cell's right edge its content ends.
    static qreal rightMargin(qreal cellWidth) { return cellWidth < 100 ? 6 : 10; }

    // The sort column and direction, and what a header click does to them.
    struct Sort {
        Column column = Column::netReturn;
        bool ascending = false;
        void click(Column clicked);
        bool operator==(const Sort &) const = default;
    };

    // The rows that take part: the benchmark row first when it is not one of them.
    static QList<RankRow> allRows(const QList<RankRow> &rows, const std::optional<RankRow> &benchmarkRow);
    // `all` in listing order for a sort: incomplete rows after complete ones.
    static QList<RankRow> sorted(const QList<RankRow> &all, Sort sort);
};

size_t qHash(RankingTableModel::Column column, size_t seed = 0) noexcept;

} // namespace kv
