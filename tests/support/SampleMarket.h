#pragma once

#include "HttpTestServer.h"
#include "SampleUniverse.h"
#include "TradingCalendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QUrlQuery>

#include <memory>
#include <optional>
#include <vector>

namespace kv {
enum class Timeframe;
}

namespace kv::test {

// Generated market data and the JSON replies of the market-data service and
// of the web origin's catalogue. Everything follows from the seed: the same
// options and the same "now" give the same bytes on every run. Price paths are
// generated once per ticker and kept, so a 201-ticker forty-year reply costs
// little more than writing its text. Not thread-safe: use it from one thread.
class SampleMarket {
public:
    struct Options {
        int universeSize = 0;        // 0: the curated table of a few hundred listings
        quint64 seed = 20250102;
    };

    // Where the market stands at one instant.
    struct Clock {
        qint64 nowMs = 0;
        int lastDay = -1;            // calendar index of the last session that has begun
        int barsOnLastDay = TradingCalendar::barsPerSession; // completed 15-minute bars in it
    };

    // A resolved period: a run of sessions in daily or 15-minute bars.
    struct Period {
        bool intraday = false;
        int first = 0;               // calendar indices, inclusive; first > last: no session
        int last = -1;
        QString actualStart, actualEnd;
    };

    SampleMarket();
    explicit SampleMarket(Options options);
    ~SampleMarket();

    const std::vector<SampleTicker> &universe() const { return m_universe; }
    const SampleTicker *find(const QString &symbol) const;

    // The replies. Query values are read fully decoded; `now` drives the
    // clock of the prices reply.
    QByteArray tickersReply();
    HttpResponse pricesReply(const QUrlQuery &query, const QDateTime &now);
    HttpResponse relatedReply(const QUrlQuery &query);
    QByteArray catalogReply();

    // The pieces the replies are made of, for tests that check them.
    Clock clock(const QDateTime &now);
    const TradingCalendar &calendar() const { return *m_calendar; }
    Period presetPeriod(Timeframe preset, bool intraday, const Clock &clock) const;
    // A close or bar price; NaN where the ticker has no price.
    struct Bar {
        qint64 ms;
        double price;
    };
    // The bars of one ticker in a period (none before it was listed).
    void bars(const SampleTicker &ticker, const Period &period, const Clock &clock, std::vector<Bar> &out);
    // Calendar index of a ticker's first close.
    int firstDay(const SampleTicker &ticker);

private:
    struct Path;
    struct Params;

    void ensureCalendar(QDate through);
    const Path &path(const SampleTicker &ticker);
    Params params(const SampleTicker &ticker) const;
    const std::vector<double> &sectorFactor(const QString &sector);
    // Prices of the 26 bars of one session (the last one is the day's close).
    void sessionPrices(const SampleTicker &ticker, const Path &path, int day, double out[]) const;
    double closeAt(const SampleTicker &ticker, const Path &path, int day, const Clock &clock) const;
    bool dayMissing(const SampleTicker &ticker, const Path &path, int day) const;
    bool barMissing(const SampleTicker &ticker, int day, int bar) const;
    // First and last present price of a ticker in a period.
    std::optional<std::pair<double, double>> endpoints(const SampleTicker &ticker, const Period &period,
                                                       const Clock &clock);
    std::optional<Period> rangePeriod(const QString &start, const QString &end, const Clock &clock,
                                      QString &error) const;
    QString stamp(qint64 ms) const;

    Options m_options;
    std::vector<SampleTicker> m_universe;
    QHash<QString, int> m_index;
    std::unique_ptr<TradingCalendar> m_calendar;
    std::vector<double> m_marketFactor;               // daily log moves per calendar day
    QHash<QString, std::vector<double>> m_sectorFactors;
    QHash<QString, std::shared_ptr<Path>> m_paths;
    QByteArray m_tickersReply;
    QByteArray m_catalogReply;
};

} // namespace kv::test
