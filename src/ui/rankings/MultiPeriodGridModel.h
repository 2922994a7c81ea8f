#pragma once

#include "model/Comparison.h"
#include "model/Timeframe.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace kv {

// The multi-period grid without drawing: each ticker's rank per chosen
// period, its average rank and in how many periods it beat the benchmark,
// the order of the lines for a sort key, and the column layout. Returns
// that are not finite count as missing.
struct MultiPeriodGridModel {
    static constexpr qreal rowHeight = 36;
    static constexpr qreal tickerWidth = 116;
    static constexpr qreal averageWidth = 84;
    static constexpr qreal beatsWidth = 96;
    static constexpr qreal inset = 10;
    // Where the period columns start: 306.
    static constexpr qreal periodsLeft = inset + tickerWidth + averageWidth + beatsWidth;

    struct Rank {
        int rank = 0;
        int total = 0;
        bool operator==(const Rank &) const = default;
    };
    struct Beats {
        int count = 0;
        int of = 0;
        bool operator==(const Beats &) const = default;
    };

    // What one drawn row shows.
    struct DrawnLine {
        QString ticker;
        QMap<QString, double> returns;
        QMap<QString, int> ranks;
        QMap<QString, int> totals;
        std::optional<double> averageRank;
        std::optional<int> beats;
        std::optional<int> beatsOf;
        bool operator==(const DrawnLine &) const = default;
    };

    // One ticker's computed line.
    struct Line {
        RankRow row;
        QMap<Timeframe, Rank> ranks;
        std::optional<double> averageRank;
        std::optional<Beats> beats;

        const QString &id() const { return row.ticker; }
        DrawnLine drawn() const;
    };

    // The column the lines are sorted by.
    struct SortKey {
        enum class Kind { ticker, period, averageRank, beats } kind = Kind::averageRank;
        Timeframe period = Timeframe::oneDay;  // for Kind::period

        static SortKey ticker() { return {Kind::ticker}; }
        static SortKey averageRank() { return {Kind::averageRank}; }
        static SortKey beats() { return {Kind::beats}; }
        static SortKey of(Timeframe p) { return {Kind::period, p}; }
        bool operator==(const SortKey &other) const
        {
            return kind == other.kind && (kind != Kind::period || period == other.period);
        }
    };

    // The sort key and direction, and what a header click does to them.
    struct Sort {
        SortKey key;
        bool ascending = true;
        void choose(SortKey chosen);
        // Whether the values shown in the sorted column go up down the
        // screen: returns and shares beaten are sorted best first.
        bool valuesAscending() const;
        bool operator==(const Sort &) const = default;
    };

    // The chosen periods and their column width.
    struct GridLayout {
        QList<Timeframe> periods;
        qreal periodWidth = 40;

        GridLayout() = default;
        // `minimumPeriodWidth`: what the widest value needs, when above the usual floor.
        GridLayout(QList<Timeframe> periods, qreal gridWidth, qreal minimumPeriodWidth = 40);
        // The period column under x (from the rows' leading edge), if any.
        std::optional<Timeframe> period(qreal x) const;
        qreal width() const { return periodsLeft + periods.size() * periodWidth + inset; }
        bool operator==(const GridLayout &) const = default;
    };
    static qreal periodWidth(qreal gridWidth, qsizetype periods, qreal minimum = 40);

    // A return of the row over a period; none when absent or not finite.
    static std::optional<double> presetReturn(const RankRow &row, Timeframe period);
    static QList<Line> lines(const QList<RankRow> &all, const QString &benchmark, const QList<Timeframe> &periods);
    static QList<Line> sorted(QList<Line> lines, Sort sort);
};

} // namespace kv
