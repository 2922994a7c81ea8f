#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kv::test {

// How a sample ticker moves: its exposure to the market and to its sector,
// its own drift and its own noise.
enum class AssetStyle : quint8 {
    Stock, Broad, Growth, Sector, SmallCap, Intl, Emerging, Bond, LongBond, ShortBond,
    HighYield, Gold, Silver, Oil, Dividend, Balanced, Leveraged, Inverse, Bitcoin, Speculative,
};

// One ticker of the sample universe, as the "tickers" reply describes it plus
// what the price generator needs.
struct SampleTicker {
    QString symbol;
    std::optional<QString> name;     // absent: the service knows no name
    bool isEtf = false;
    std::optional<bool> isFund;
    std::optional<double> marketCap; // dollars; assets for funds and ETFs
    std::optional<QString> sector;   // may be empty, as some listings come
    std::optional<QString> industry;
    std::optional<QString> exchange;
    QDate listed;                    // first day of data (not before the calendar's first day)
    double anchorPrice = 100;        // close on the anchor day, or on the first day when listed later
    AssetStyle style = AssetStyle::Stock;
    QString factorSector;            // the sector whose moves it shares; empty: none
    bool gappy = false;              // some bars without a price
};

// The curated table of real US listings (a few hundred: large stocks, ETFs,
// mutual funds), extended with generated listings when `size` is larger than
// the table; a smaller `size` keeps the first `size` rows; 0 means the table.
std::vector<SampleTicker> sampleUniverse(int size, quint64 seed);

// The day on whose close every price series is pinned to its anchor price.
QDate sampleAnchorDay();

} // namespace kv::test
