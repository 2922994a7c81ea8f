#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kv {

// Times on a chart are epoch milliseconds (the service's series dates).

// One point of a chart line.
struct ChartPoint {
    qint64 date = 0;              // the bar's time; also the point's identity
    double value = 0;             // total return since the start of the line, as a fraction
    std::optional<double> price = {};  // when the service sent one

    qint64 id() const { return date; }
    bool operator==(const ChartPoint &) const = default;
};

// One chart line, its points in ascending date order.
struct ChartSeries {
    QString ticker;  // also the line's identity
    QList<ChartPoint> points;
    bool isBenchmark = false;

    const QString &id() const { return ticker; }
    bool operator==(const ChartSeries &) const = default;

    // The point in force at `epochMs`: the last one whose date is not later.
    // None before the first point. Logarithmic, allocates nothing: it runs for
    // every line on every pointer movement.
    std::optional<ChartPoint> point(double epochMs) const;
    // The index of that point, or -1 before the first point.
    qsizetype indexAt(double epochMs) const;
};

// One ticker's metrics. Returns, growth rates, volatility and drawdown are
// fractions (0.1 is 10 %), the Sharpe ratio a plain number.
struct RankRow {
    QString ticker;  // also the row's identity
    QString name;
    std::optional<double> netReturn = {};
    std::optional<double> vsBenchmark = {};
    std::optional<double> cagr = {};
    std::optional<double> volatility = {};
    std::optional<double> sharpe = {};
    std::optional<double> maxDrawdown = {};
    std::optional<double> price = {};
    std::optional<double> marketCap = {};
    std::optional<qint64> startDate = {};     // first day of the ticker's data, epoch ms
    QMap<QString, double> presetReturns = {}; // keyed by a preset's raw value; empty when none
    bool incomplete = false;             // data start after the period begins

    const QString &id() const { return ticker; }
    bool operator==(const RankRow &) const = default;
};

size_t qHash(const RankRow &row, size_t seed = 0) noexcept;

// The loaded result for one list and one period. Identified by `id`, which is
// new for every build: two builds from one reply are different comparisons.
struct Comparison {
    // A ticker whose data begin well after the period's start.
    struct LateStarter {
        QString ticker;
        qint64 start = 0;  // its first day of data, epoch ms

        bool operator==(const LateStarter &) const = default;
    };

    QUuid id = QUuid::createUuid();
    QList<ChartSeries> series;
    QList<RankRow> rows;
    std::optional<RankRow> benchmarkRow = {};
    std::optional<double> benchmarkReturn = {};
    QString start;     // first day covered, as the service sent it
    QString end;       // last day covered
    QString interval;  // bar length as the service named it ("1D" for daily bars)
    QStringList skipped;
    std::optional<QDateTime> lastQuote = {};
    QList<LateStarter> lateStarters;
    // Every distinct bar time of the compared tickers in the reply, before
    // sampling, ascending: the trading calendar the time axis cuts by, so
    // that equal stretches of trading time get equal width however sparse
    // the dates the series share after sampling. Empty for a comparison not
    // built from a reply.
    QList<qint64> tradingDates;
    // The dates every series was sampled at, ascending: at each, every
    // series' point in force is its bar of that day or its last bar before
    // it, so these are the dates a readout is shown for. A point a series
    // keeps from before one of them, having no bar on it, lies between them.
    // Empty for a comparison not built from a reply: then every point's
    // date serves.
    QList<qint64> readoutDates;

    // The number of tickers shown: the rows, plus the benchmark when it is
    // not one of them.
    qsizetype tickerCount() const;
};

size_t qHash(const Comparison::LateStarter &starter, size_t seed = 0) noexcept;

} // namespace kv
