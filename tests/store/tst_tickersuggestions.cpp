/*
 * Checks how tickerSuggestions ranks a fixed universe of entries against a typed query. The query
 * is trimmed of spaces and tabs. An exact symbol comes first, then symbols that start with the
 * upper-cased query, by length and then code, then entries whose name holds the query in any case,
 * by symbol, each entry at most once. Excluded symbols drop out wherever they would rank, the
 * limit cuts the joined list, and names only take part from three characters on.
 */
#include "store/TickerSuggestions.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Every entry carries only a symbol and a name, so a match can only come from those two fields.
QHash<QString, TickerInfo> universe()
{
    // Rows chosen for edge cases: names that spell another entry's symbol, a lower-case symbol, an
    // accented name and a name starting with the Kelvin sign.
    const QList<std::pair<QString, QString>> entries{
        {u"A"_s, u"Agilent Technologies"_s},
        {u"AA"_s, u"Alcoa Corporation"_s},
        {u"AAL"_s, u"American Airlines Group"_s},
        {u"AAPL"_s, u"Apple Inc."_s},
        {u"AAPLX"_s, u"Aapl Extended Fund"_s},
        {u"AAPB"_s, u"GraniteShares 2x Long AAPL Daily ETF"_s},
        {u"AAPU"_s, u"Direxion Daily aapl Bull 2X"_s},
        {u"ABNB"_s, u"Airbnb"_s},
        {u"APP"_s, u"AppLovin Corp"_s},
        {u"APPF"_s, u"AppFolio Inc"_s},
        {u"APLE"_s, u"Apple Hospitality REIT"_s},
        {u"ZAPP"_s, u"Zapp Electric Vehicles"_s},
        {u"MSFT"_s, u"Microsoft"_s},
        {u"BRK.B"_s, u"Berkshire Hathaway"_s},
        {u"brk.a"_s, u"Berkshire Hathaway"_s},
        {u"SCGLY"_s, u"Société Générale"_s},
        {u"KLVN"_s, u"\u212Aelvin Instruments"_s}, // starts with the Kelvin sign, lower case k
    };
    QHash<QString, TickerInfo> out;
    for (const auto &[symbol, name] : entries) {
        TickerInfo info;
        info.symbol = symbol;
        info.name = name;
        out.insert(symbol, info);
    }
    return out;
}

// Reduces results to their symbols, keeping order, so a row's expected list states the ranking
// alone.
QStringList symbols(const QList<TickerInfo> &infos)
{
    QStringList out;
    for (const auto &info : infos)
        out << info.symbol;
    return out;
}

} // namespace

class TestTickerSuggestions : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a query, the symbols to leave out, the limit and the symbols expected, in
    // order.
    void ranking_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("excluding");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty") << u""_s << QStringList{} << 8 << QStringList{};
        QTest::newRow("blanks only") << u" \t "_s << QStringList{} << 8 << QStringList{};
        // AAPL is exact, AAPLX is a prefix, and AAPB and AAPU follow by name; AAPLX also matches
        // by name but appears once.
        QTest::newRow("exact, prefixes, then names")
            << u" \taapl\t "_s << QStringList{} << 8 << QStringList{u"AAPL"_s, u"AAPLX"_s, u"AAPB"_s, u"AAPU"_s};
        // A (1), AA (2), AAL and APP (3), then the four-letter codes in order; the limit of 8
        // leaves out APLE, APPF and AAPLX.
        QTest::newRow("single letter: length then code order, no names")
            << u"a"_s << QStringList{} << 8
            << QStringList{u"A"_s, u"AA"_s, u"AAL"_s, u"APP"_s, u"AAPB"_s, u"AAPL"_s, u"AAPU"_s, u"ABNB"_s};
        // APP is exact and APPF a prefix; AAPL, APLE and ZAPP match by name, while the names of
        // APP and APPF match too but are not repeated.
        QTest::newRow("names after prefixes, by symbol, each entry once")
            << u"app"_s << QStringList{} << 8
            << QStringList{u"APP"_s, u"APPF"_s, u"AAPL"_s, u"APLE"_s, u"ZAPP"_s};
        QTest::newRow("two characters match no names")
            << u"ap"_s << QStringList{} << 8 << QStringList{u"APP"_s, u"APLE"_s, u"APPF"_s};
        QTest::newRow("excluded exact match")
            << u"app"_s << QStringList{u"APP"_s} << 8 << QStringList{u"APPF"_s, u"AAPL"_s, u"APLE"_s, u"ZAPP"_s};
        // With AAPLX and AAPU left out, the exact AAPL and the name match AAPB remain.
        QTest::newRow("excluded prefix and name matches")
            << u"aapl"_s << QStringList{u"AAPLX"_s, u"AAPU"_s} << 8 << QStringList{u"AAPL"_s, u"AAPB"_s};
        QTest::newRow("limit zero") << u"app"_s << QStringList{} << 0 << QStringList{};
        QTest::newRow("limit cuts the prefixes") << u"a"_s << QStringList{} << 3
                                                  << QStringList{u"A"_s, u"AA"_s, u"AAL"_s};
        QTest::newRow("limit cuts the names")
            << u"app"_s << QStringList{} << 4 << QStringList{u"APP"_s, u"APPF"_s, u"AAPL"_s, u"APLE"_s};
        // The upper-cased query BRK misses the lower-case symbol brk.a, and no name holds brk.
        QTest::newRow("symbols match upper case only")
            << u"brk"_s << QStringList{} << 8 << QStringList{u"BRK.B"_s};
        QTest::newRow("line breaks are not trimmed") << u"aapl\n"_s << QStringList{} << 8 << QStringList{};
        QTest::newRow("names in any case") << u"MICRO"_s << QStringList{} << 8 << QStringList{u"MSFT"_s};
        QTest::newRow("accented query") << u"GÉNÉ"_s << QStringList{} << 8 << QStringList{u"SCGLY"_s};
        QTest::newRow("before an accent") << u"soci"_s << QStringList{} << 8 << QStringList{u"SCGLY"_s};
        QTest::newRow("after an accent") << u"rale"_s << QStringList{} << 8 << QStringList{u"SCGLY"_s};
        // The Kelvin sign lower-cases to a plain k, so the query kelvin finds the KLVN name.
        QTest::newRow("lower-cased to ASCII") << u"kelvin"_s << QStringList{} << 8 << QStringList{u"KLVN"_s};
        QTest::newRow("nothing matches") << u"qqqqq"_s << QStringList{} << 8 << QStringList{};
    }

    void ranking()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, excluding);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        // The exclusion list is handed over as a set; order and duplicates in a row do not matter.
        const auto result = tickerSuggestions(universe(), query, QSet<QString>(excluding.begin(), excluding.end()), limit);
        QCOMPARE(symbols(result), expected);
    }

    // Fields that no ranking looks at are set, so the comparison shows that the stored entry
    // itself comes back.
    void returnsWholeEntries()
    {
        auto all = universe();
        all[u"AAPL"_s].marketCap = 3.4e12;
        all[u"AAPL"_s].sector = u"Technology"_s;
        const auto result = tickerSuggestions(all, u"AAPL"_s, {}, 1);
        QCOMPARE(result, QList<TickerInfo>{all.value(u"AAPL"_s)});
    }

    void emptyUniverseSuggestsNothing()
    {
        // No entries give no suggestions, even for a query that would match exactly.
        QVERIFY(tickerSuggestions({}, u"AAPL"_s, {}, 8).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTickerSuggestions)
#include "tst_tickersuggestions.moc"
