// Loading, caching and publishing the comparison of the selection, widget
// loads and the start-up loads of the universe and the catalogue, against
// the fake market and web origin on 127.0.0.1.
#include "store/StoreHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <algorithm>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kv::ComparisonList)
Q_DECLARE_METATYPE(kv::test::FakeMarket::Fault)
Q_DECLARE_METATYPE(std::optional<kv::test::FakeMarket::Fault>)

namespace {

QStringList rowTickers(const Comparison &comparison)
{
    QStringList tickers;
    for (const RankRow &row : comparison.rows)
        tickers.append(row.ticker);
    tickers.sort();
    return tickers;
}

ComparisonList withPeriod(ComparisonList list, std::optional<QString> scenario, std::optional<QString> start,
                          std::optional<QString> end)
{
    list.scenario = std::move(scenario);
    list.rangeStart = std::move(start);
    list.rangeEnd = std::move(end);
    return list;
}

QStringList numbered(int count)
{
    QStringList tickers;
    for (int i = 0; i < count; ++i)
        tickers.append(u"T%1"_s.arg(i));
    return tickers;
}

} // namespace

class TestStoreRefresh : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreHarness> h;

    // Selects `list` and waits for its load to end.
    void show(Store &store, const ComparisonList &list, bool force = false)
    {
        store.setSelection(SidebarItem::list(list.id));
        // refresh acts on the selection set just before it; with force false a comparison already
        // cached under the list's key is shown without a request, as cacheHitSendsNothing checks.
        store.refresh(force);
        h->settle();
    }

    // Takes the newest request sent to the prices path; last() on an empty list is undefined, so
    // this is only called after at least one prices load.
    HttpRequest lastPrices() const { return h->market.requests(FakeMarket::pricesPath).last(); }

private slots:
    // A fresh harness per test means request counters such as prices() start from zero in each
    // test, as startSelectsOnlyWhenNothingIs checks.
    void init() { h = std::make_unique<StoreHarness>(); }
    void cleanup() { h.reset(); }

    // The expected keys have three parts joined by "|": the requested tickers (benchmark appended
    // when not already listed), the period as a preset name or "start…end", and the benchmark.
    void cacheKey_data()
    {
        // Builds a list named L whose benchmark defaults to SPY; the third argument is passed
        // through as it stands.
        const auto list = [](QStringList tickers, const char *benchmark = "SPY") {
            return StoreHarness::makeList(u"L"_s, tickers, 0, QString::fromLatin1(benchmark));
        };
        const ComparisonList plain = list({u"AAPL"_s, u"MSFT"_s});
        QTest::addColumn<ComparisonList>("list");
        QTest::addColumn<QString>("key");
        QTest::newRow("preset") << plain << u"AAPL,MSFT,SPY|1Y|SPY"_s;
        // The stored 2001 dates are ignored: a scenario the store knows supplies its own range,
        // 2020-02-19 to 2020-03-23.
        QTest::newRow("known scenario: its own dates")
            << withPeriod(plain, u"covid-crash"_s, u"2001-01-01"_s, u"2001-02-01"_s)
            << u"AAPL,MSFT,SPY|2020-02-19\u20262020-03-23|SPY"_s;
        // Scenario "gone" is unknown, so the key falls back to the list's own start and end.
        QTest::newRow("unknown scenario: the stored dates")
            << withPeriod(plain, u"gone"_s, u"2020-02-19"_s, u"2020-03-23"_s)
            << u"AAPL,MSFT,SPY|2020-02-19\u20262020-03-23|SPY"_s;
        // Even a known scenario falls back to the preset 1Y when the list has no start date.
        QTest::newRow("scenario without a start: the preset")
            << withPeriod(plain, u"covid-crash"_s, std::nullopt, u"2020-03-23"_s) << u"AAPL,MSFT,SPY|1Y|SPY"_s;
        // 1950-01-01 to 2026-04-15 spans more than forty years, so the start is moved up to
        // exactly forty years before the kept end: 1986-04-15.
        QTest::newRow("range beyond forty years")
            << withPeriod(plain, std::nullopt, u"1950-01-01"_s, u"2026-04-15"_s)
            << u"AAPL,MSFT,SPY|1986-04-15\u20262026-04-15|SPY"_s;
        // SPY is already listed, so it is not appended again and keeps its place between AAPL and
        // MSFT.
        QTest::newRow("benchmark among the tickers")
            << list({u"AAPL"_s, u"SPY"_s, u"MSFT"_s}) << u"AAPL,SPY,MSFT|1Y|SPY"_s;
        // The ticker part matches the previous row because MSFT is already listed; only the final
        // benchmark field tells the two keys apart.
        QTest::newRow("same tickers, another benchmark")
            << list({u"AAPL"_s, u"SPY"_s, u"MSFT"_s}, "MSFT") << u"AAPL,SPY,MSFT|1Y|MSFT"_s;
        // Of the 250 tickers T0 to T249, only T0 to T199 enter the key, with SPY appended after
        // them.
        QTest::newRow("first 200 only")
            << list(numbered(250)) << numbered(200).join(u',') + u",SPY|1Y|SPY"_s;
    }

    void cacheKey()
    {
        QFETCH(ComparisonList, list);
        QFETCH(QString, key);
        // cacheKey is static, so no store has to be opened for these rows.
        QCOMPARE(Store::cacheKey(list), key);
    }

    // Covers three cases: a range beyond forty years comes back flagged as truncated, a missing
    // end becomes today's UTC date in ISO form, and a bare scenario gives no explicit range.
    void effectiveRange()
    {
        const auto truncated = Store::effectiveRange({.start = u"1950-01-01"_s, .end = u"2026-04-15"_s});
        QVERIFY(truncated && truncated->truncated);
        const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        QCOMPARE(Store::effectiveRange({.start = u"2024-01-02"_s})->end, today);
        QVERIFY(!Store::effectiveRange({.scenario = u"covid-crash"_s}));
    }

    // Switching back to a list is answered from the cache without a request;
    // a forced refresh keeps the shown comparison while it reloads.
    void cacheHitSendsNothing()
    {
        // twin has the same tickers, benchmark and default period as a, so both map to one cache
        // key.
        const ComparisonList a = StoreHarness::makeList(u"A"_s, {u"AAPL"_s, u"MSFT"_s}, 9);
        const ComparisonList b = StoreHarness::makeList(u"B"_s, {u"NVDA"_s}, 5);
        const ComparisonList twin = StoreHarness::makeList(u"Twin"_s, {u"AAPL"_s, u"MSFT"_s}, 1);
        h->writeLists({a, b, twin});
        Store &store = h->openAndStart();
        h->settle();
        // Start-up selected list a and loaded it: one prices request, asking for the tickers plus
        // SPY over the 1Y preset.
        QCOMPARE(h->prices(), 1);
        QCOMPARE(lastPrices().queryValue(u"tickers"_s), u"AAPL,MSFT,SPY"_s);
        QCOMPARE(lastPrices().queryValue(u"preset"_s), u"1Y"_s);
        // The comparison id tells a cache hit (same id) apart from a fresh load (new id).
        const QUuid aComparison = store.comparison()->id;
        QCOMPARE(rowTickers(*store.comparison()), (QStringList{u"AAPL"_s, u"MSFT"_s}));

        // Another list: the old comparison goes at once.
        store.setSelection(SidebarItem::list(b.id));
        store.refresh(false);
        // On a cache miss the old comparison is dropped at once, before the reply arrives, and
        // loading is already reported.
        QVERIFY(!store.comparison());
        QVERIFY(store.isLoading());
        h->settle();
        QCOMPARE(rowTickers(*store.comparison()), QStringList{u"NVDA"_s});

        show(store, a);
        // Two requests so far (a at start, then b), so a came from the cache.
        QCOMPARE(h->prices(), 2);
        QCOMPARE(store.comparison()->id, aComparison);
        show(store, twin); // same tickers, benchmark and period: one entry
        QCOMPARE(h->prices(), 2);
        QCOMPARE(store.comparison()->id, aComparison);

        store.refresh(true);
        QCOMPARE(store.comparison()->id, aComparison);
        QVERIFY(store.isLoading());
        h->settle();
        // The forced reload sends a third request and replaces a's cache entry: after leaving and
        // coming back, the reloaded id is shown and no fourth request is sent.
        QCOMPARE(h->prices(), 3);
        const QUuid reloaded = store.comparison()->id;
        QVERIFY(reloaded != aComparison);
        show(store, b);
        show(store, a);
        QCOMPARE(store.comparison()->id, reloaded);
        QCOMPARE(h->prices(), 3);
    }

    // The same tickers measured against another benchmark are another comparison.
    void benchmarkIsPartOfTheKey()
    {
        // Both lists hold identical tickers; only the benchmark passed to makeList differs.
        const ComparisonList spy = StoreHarness::makeList(u"S"_s, {u"AAPL"_s, u"SPY"_s, u"MSFT"_s}, 9);
        const ComparisonList msft = StoreHarness::makeList(u"M"_s, {u"AAPL"_s, u"SPY"_s, u"MSFT"_s}, 5, u"MSFT"_s);
        h->writeLists({spy, msft});
        Store &store = h->openAndStart();
        h->settle();
        // benchmarkRow is the row for the list's benchmark ticker.
        QCOMPARE(store.comparison()->benchmarkRow->ticker, u"SPY"_s);
        show(store, msft);
        // A second request despite identical tickers: the benchmark makes it a different cache
        // key.
        QCOMPARE(h->prices(), 2);
        // The tickers parameter equals the first request's, because MSFT is already in the list
        // and is not appended.
        QCOMPARE(lastPrices().queryValue(u"tickers"_s), u"AAPL,SPY,MSFT"_s);
        QCOMPARE(store.comparison()->benchmarkRow->ticker, u"MSFT"_s);
    }

    void nothingToLoad()
    {
        const ComparisonList empty = StoreHarness::makeList(u"Empty"_s, {}, 9);
        const ComparisonList full = StoreHarness::makeList(u"Full"_s, {u"AAPL"_s}, 5);
        h->writeLists({empty, full});
        Store &store = h->openAndStart();
        // Start-up chose the empty list: nothing is shown, loading is not reported, and no prices
        // request goes out.
        QVERIFY(!store.comparison());
        QVERIFY(!store.isLoading());
        show(store, full);
        QVERIFY(store.comparison());
        // Only the next prices request fails, with status 503 and the message the store reports as
        // its load error.
        h->market.failNext(FakeMarket::Fault::error(503, u"Maintenance"_s), FakeMarket::pricesPath);
        store.refresh(true);
        h->settle();
        QVERIFY(store.loadError());

        // A list without tickers clears the comparison and the error.
        show(store, empty);
        QVERIFY(!store.comparison());
        QVERIFY(!store.loadError());
        QVERIFY(!store.isLoading());

        // No selection, or one without a list: no comparison, the error stays.
        h->market.failNext(FakeMarket::Fault::error(503, u"Maintenance"_s), FakeMarket::pricesPath);
        show(store, full, true);
        QVERIFY(store.loadError());
        // Clearing the selection removes the comparison but leaves the last load error in place.
        store.setSelection(std::nullopt);
        store.refresh(false);
        QVERIFY(!store.comparison());
        QCOMPARE(store.loadError(), std::optional(u"Maintenance"_s));
        // The featured id is not in the catalogue, so even a forced refresh sends nothing.
        store.setSelection(SidebarItem::featured(u"no-such-collection"_s));
        store.refresh(true);
        QVERIFY(!store.comparison());
        // Three requests: full at first, full's failed forced reload and full's second failed
        // load; the empty list, the cleared selection and the unknown collection sent none.
        QCOMPARE(h->prices(), 3);
    }

    // An empty expected text means the test only checks that some error is reported, without
    // comparing its wording.
    void failedLoad_data()
    {
        QTest::addColumn<FakeMarket::Fault>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("service message") << FakeMarket::Fault::error(503, u"Maintenance"_s) << u"Maintenance"_s;
        // With no message in the body, the error text is built from the status: "Server returned
        // 502".
        QTest::newRow("status only") << FakeMarket::Fault::errorPage(502) << u"Server returned 502"_s;
        QTest::newRow("unreadable") << FakeMarket::Fault::malformed() << QString();
    }

    // A failed reload keeps the comparison on screen beside the error; the
    // next successful load clears the error.
    void failedLoad()
    {
        QFETCH(FakeMarket::Fault, fault);
        QFETCH(QString, text);
        const ComparisonList list = StoreHarness::makeList(u"L"_s, {u"AAPL"_s}, 9);
        h->writeLists({list});
        Store &store = h->openAndStart();
        h->settle();
        const QUuid shown = store.comparison()->id;

        h->market.failNext(fault, FakeMarket::pricesPath);
        store.refresh(true);
        h->settle();
        QVERIFY(store.loadError());
        if (!text.isEmpty())
            QCOMPARE(*store.loadError(), text);
        QCOMPARE(store.comparison()->id, shown);

        // The current error is kept so it can be compared while the retry is still loading.
        const auto error = store.loadError();
        store.refresh(true);
        QVERIFY(store.isLoading());
        QCOMPARE(store.loadError(), error); // kept while the retry loads
        h->settle();
        QVERIFY(!store.loadError());
        // A successful retry clears the error and shows a newly loaded comparison.
        QVERIFY(store.comparison()->id != shown);
    }

    // Going back to a list whose comparison is cached shows it without the
    // error of the list that failed.
    void cacheHitClearsTheError()
    {
        const ComparisonList a = StoreHarness::makeList(u"A"_s, {u"AAPL"_s}, 9);
        const ComparisonList b = StoreHarness::makeList(u"B"_s, {u"NVDA"_s}, 5);
        h->writeLists({a, b});
        Store &store = h->openAndStart();
        h->settle();
        // Requests so far: one for a at start-up, then one for b that fails.
        const QUuid shown = store.comparison()->id;
        h->market.failNext(FakeMarket::Fault::error(503, u"Maintenance"_s), FakeMarket::pricesPath);
        show(store, b);
        QCOMPARE(store.loadError(), std::optional(u"Maintenance"_s));

        // The spy is attached after b failed, so it counts only the clearing, which has to be a
        // single emission.
        QSignalSpy errors(&store, &Store::loadErrorChanged);
        show(store, a);
        // Still two requests: a is shown from the cache.
        QCOMPARE(h->prices(), 2);
        QCOMPARE(store.comparison()->id, shown);
        QVERIFY(!store.loadError());
        QCOMPARE(errors.size(), 1);
    }

    // A load superseded by a newer refresh changes nothing, whatever its
    // outcome and whenever it ends.
    void supersededLoadChangesNothing_data()
    {
        QTest::addColumn<FakeMarket::Fault>("fault");
        FakeMarket::Fault failing = FakeMarket::Fault::error(503, u"Late failure"_s);
        // The error reply is held back for ten seconds, far longer than the newer load takes.
        failing.response->delayMs = 10000;
        QTest::newRow("late success") << FakeMarket::Fault::delay(10000);
        QTest::newRow("late failure") << failing;
        // A stall never answers, so the store must break the request off itself.
        QTest::newRow("no answer") << FakeMarket::Fault::stall();
    }

    void supersededLoadChangesNothing()
    {
        QFETCH(FakeMarket::Fault, fault);
        const ComparisonList a = StoreHarness::makeList(u"A"_s, {u"AAPL"_s}, 9);
        const ComparisonList b = StoreHarness::makeList(u"B"_s, {u"MSFT"_s}, 5);
        h->writeLists({a, b});
        // The fault hits the first prices request, which is a's start-up load.
        h->market.failNext(fault, FakeMarket::pricesPath);
        Store &store = h->openAndStart();
        // Waits until a's request has been sent; with the reply held back, the store is still
        // loading.
        QTRY_COMPARE_WITH_TIMEOUT(h->prices(), 1, backgroundLimitMs);
        QVERIFY(store.isLoading());

        // b's load ends while a's reply is still pending, so a's outcome must not replace b's
        // comparison or set an error.
        show(store, b);
        QCOMPARE(rowTickers(*store.comparison()), QStringList{u"MSFT"_s});
        // The superseded request was broken off, not left to answer late.
        QVERIFY(requestsInFlight().isEmpty());
        QVERIFY(!store.loadError());
        QVERIFY(!store.isLoading());

        // Nothing of the superseded load was cached.
        show(store, a);
        // Three requests: a's superseded one, b's, and a fresh one for a, because nothing was
        // cached for a.
        QCOMPARE(h->prices(), 3);
        QCOMPARE(rowTickers(*store.comparison()), QStringList{u"AAPL"_s});
    }

    // A rows value of -1 skips the row-count check.
    void requestedTickers_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<int>("rows");
        // SPY is requested but not listed, so it gives no row of its own: one row.
        QTest::newRow("benchmark appended") << QStringList{u"AAPL"_s} << u"AAPL,SPY"_s << 1;
        // SPY is listed, so it is requested once and also counted as a row: two rows.
        QTest::newRow("benchmark listed once") << QStringList{u"SPY"_s, u"AAPL"_s} << u"SPY,AAPL"_s << 2;
        const QStringList many = numbered(250);
        QTest::newRow("first 200 and the benchmark") << many << many.first(200).join(u',') + u",SPY"_s << -1;
    }

    void requestedTickers()
    {
        QFETCH(QStringList, tickers);
        QFETCH(QString, requested);
        QFETCH(int, rows);
        h->writeLists({StoreHarness::makeList(u"L"_s, tickers, 9)});
        // Only opened, not started; the explicit refresh still loads the single list.
        Store &store = h->open();
        store.refresh(false);
        h->settle();
        QCOMPARE(lastPrices().queryValue(u"tickers"_s), requested);
        if (rows >= 0)
            QCOMPARE(store.comparison()->rows.size(), rows);
    }

    void requestedPeriod_data()
    {
        QTest::addColumn<ComparisonList>("list");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        ComparisonList intraday = StoreHarness::makeList(u"L"_s, {u"AAPL"_s}, 9);
        // An intraday preset sends preset 2D together with intraday=true.
        intraday.preset = Timeframe::twoDay;
        QTest::newRow("intraday preset") << intraday << u"2D"_s << QString() << QString();
        // A scenario sends its start and end dates instead of a preset, and no intraday flag.
        QTest::newRow("scenario")
            << withPeriod(intraday, u"covid-crash"_s, u"2020-02-19"_s, u"2020-03-23"_s) << QString()
            << u"2020-02-19"_s << u"2020-03-23"_s;
    }

    void requestedPeriod()
    {
        QFETCH(ComparisonList, list);
        QFETCH(QString, preset);
        QFETCH(QString, start);
        QFETCH(QString, end);
        h->writeLists({list});
        Store &store = h->open();
        store.refresh(false);
        h->settle();
        const HttpRequest request = lastPrices();
        QCOMPARE(request.queryValue(u"preset"_s), preset);
        // The intraday parameter is present exactly when a preset is sent.
        QCOMPARE(request.query.hasQueryItem(u"intraday"_s), !preset.isEmpty());
        if (!preset.isEmpty())
            QCOMPARE(request.queryValue(u"intraday"_s), u"true"_s);
        QCOMPARE(request.queryValue(u"start"_s), start);
        QCOMPARE(request.queryValue(u"end"_s), end);
    }

    // A widget load asks for the given preset and leaves the store alone.
    void widgetComparison()
    {
        const ComparisonList list = withPeriod(StoreHarness::makeList(u"L"_s, {u"AAPL"_s, u"MSFT"_s}, 9),
                                               u"covid-crash"_s, u"2020-02-19"_s, u"2020-03-23"_s);
        const ComparisonList empty = StoreHarness::makeList(u"E"_s, {}, 1);
        h->writeLists({list, empty});
        Store &store = h->openAndStart();
        h->settle();
        const QUuid shown = store.comparison()->id;
        // The spies are attached after the start-up load, so any emission would come from a widget
        // load.
        QSignalSpy loading(&store, &Store::isLoadingChanged);
        QSignalSpy comparison(&store, &Store::comparisonChanged);

        const auto curated = await(store.widgetComparison(SidebarItem::featured(u"magnificent-seven"_s),
                                                          Timeframe::fiveYear));
        // The awaited value is checked layer by layer: a result exists, it succeeded, and it holds
        // a comparison paired with the timeframe it used.
        QVERIFY(curated && *curated && **curated);
        QCOMPARE((**curated)->second, Timeframe::fiveYear);
        QCOMPARE((**curated)->first.rows.size(), 7);
        QCOMPARE(lastPrices().queryValue(u"preset"_s), u"5Y"_s);
        // A non-intraday preset still sends the intraday parameter, as false.
        QCOMPARE(lastPrices().queryValue(u"intraday"_s), u"false"_s);

        // Given a timeframe, the list's own scenario is ignored: preset 1D, intraday, and no start
        // date.
        const auto own = await(store.widgetComparison(SidebarItem::list(list.id), Timeframe::oneDay));
        QVERIFY(own && *own && **own);
        QCOMPARE(lastPrices().queryValue(u"preset"_s), u"1D"_s);
        QCOMPARE(lastPrices().queryValue(u"intraday"_s), u"true"_s);
        QVERIFY(!lastPrices().query.hasQueryItem(u"start"_s));
        // Three requests: the start-up load and the two widget loads.
        QCOMPARE(h->prices(), 3);

        // An empty list and an unknown list id both succeed with no comparison and send no
        // request.
        const auto none = await(store.widgetComparison(SidebarItem::list(empty.id), Timeframe::oneYear));
        QVERIFY(none && *none && !**none);
        const auto gone = await(store.widgetComparison(SidebarItem::list(QUuid::createUuid()), Timeframe::oneYear));
        QVERIFY(gone && *gone && !**gone);
        QCOMPARE(h->prices(), 3);

        // A widget failure is carried in the result's error, not in the store's loadError.
        h->market.failNext(FakeMarket::Fault::error(500, u"Broken"_s), FakeMarket::pricesPath);
        const auto failed = await(store.widgetComparison(SidebarItem::list(list.id), Timeframe::oneYear));
        QVERIFY(failed && !*failed);
        QCOMPARE(failed->error().text, u"Broken"_s);

        // No loading or comparison signals fired, and the shown comparison and its missing error
        // are unchanged.
        QCOMPARE(loading.size(), 0);
        QCOMPARE(comparison.size(), 0);
        QCOMPARE(store.comparison()->id, shown);
        QVERIFY(!store.loadError());
    }

    // --- Start-up --------------------------------------------------------------------

    void startLoadsTheUniverseOnce()
    {
        // The three arrays line up by index; AAA appears twice with different names and flags.
        const QByteArray duplicated =
            R"({"tickers":{"tickers":["AAA","BBB","AAA"],"companyNames":["First","B","Second"],"isEtf":[false,true,true]}})";
        // The first start-up's universe fetch fails, leaving the universe empty.
        h->market.failNext(FakeMarket::Fault::error(500, u"Down"_s), FakeMarket::tickersPath);
        Store &store = h->openAndStart();
        QVERIFY(store.universe().isEmpty());
        QCOMPARE(h->market.requestCount(FakeMarket::tickersPath), 1);

        h->market.failNext(FakeMarket::Fault::reply(HttpResponse::json(duplicated)), FakeMarket::tickersPath);
        QSignalSpy universe(&store, &Store::universeChanged);
        // Calling start again retries the empty universe; the duplicate AAA keeps its first entry
        // (First, not an ETF), giving two tickers in one change signal.
        await(store.start());
        QCOMPARE(universe.size(), 1);
        QCOMPARE(store.universe().size(), 2);
        QCOMPARE(store.universe().value(u"AAA"_s).name, u"First"_s);
        QCOMPARE(store.universe().value(u"AAA"_s).isEtf, false);

        // A third start sends no further universe request once the universe is loaded: the count
        // stays at two.
        await(store.start());
        QCOMPARE(h->market.requestCount(FakeMarket::tickersPath), 2);
        QCOMPARE(store.universe().size(), 2);
    }

    // Prices that arrive before the ticker universe show each ticker as its
    // own name only until the universe comes: then the names fill in, also
    // in a comparison taken back from the cache.
    void namesArriveWithALateUniverse()
    {
        const ComparisonList list = StoreHarness::makeList(u"L"_s, {u"AAPL"_s, u"TSLA"_s}, 9, u"SPY"_s);
        const ComparisonList other = StoreHarness::makeList(u"O"_s, {u"KO"_s}, 1, u"SPY"_s);
        h->writeLists({list, other});
        // The universe reply is held back three seconds so prices will probably arrive first;
        // checks that depend on that order are guarded by isEmpty, since the timing is not
        // guaranteed.
        h->market.failNext(FakeMarket::Fault::delay(3000), FakeMarket::tickersPath);
        Store &store = h->open();
        // start is not awaited yet; its task keeps running while the selection loads.
        QCoro::Task<void> started = store.start();
        store.setSelection(SidebarItem::list(list.id));
        store.refresh(false);
        QTRY_VERIFY_WITH_TIMEOUT(store.comparison().has_value(), backgroundLimitMs);
        const QUuid first = store.comparison()->id;
        if (store.universe().isEmpty()) {
            for (const RankRow &row : store.comparison()->rows)
                QCOMPARE(row.name, row.ticker);
        }
        show(store, other);
        QVERIFY(store.comparison().has_value());
        show(store, list);
        if (store.universe().isEmpty())
            QCOMPARE(store.comparison()->id, first); // taken from the cache
        // Lets the delayed universe load finish before checking the names.
        await(std::move(started));
        QVERIFY(!store.universe().isEmpty());
        QVERIFY(store.comparison().has_value());
        const auto named = [&store](const RankRow &row) {
            return row.name == store.universe().value(row.ticker).name && row.name != row.ticker;
        };
        // Waits, because the names may be filled in after the universe arrives.
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(store.comparison()->rows, named), backgroundLimitMs);
        QCOMPARE(store.comparison()->rows.size(), 2);
        QVERIFY(store.comparison()->benchmarkRow && named(*store.comparison()->benchmarkRow));
        show(store, other);
        QVERIFY(std::ranges::all_of(store.comparison()->rows, named));
        // Two prices requests in all: the names were filled in without reloading, and other came
        // from the cache.
        QCOMPARE(h->market.requestCount(FakeMarket::pricesPath), 2);
    }

    void catalogue_data()
    {
        QTest::addColumn<std::optional<FakeMarket::Fault>>("fault");
        QTest::addColumn<bool>("adopted");
        // The payload carries keys and a version that the test expects to be kept as they are, not
        // rewritten.
        const QByteArray extra = R"({"categories":[{"id":"c","label":"C","colour":"red"}],)"
                                 R"("collections":[{"id":"x","name":"X","tickers":["AAPL"],"category":"c"}],)"
                                 R"("version":7})";
        // No fault: the fake market serves its normal catalogue.
        QTest::newRow("normal") << std::optional<FakeMarket::Fault>() << true;
        QTest::newRow("unread keys kept byte for byte")
            << std::optional(FakeMarket::Fault::reply(HttpResponse::json(extra))) << true;
        // Body that parses as a catalogue, with status 500: still adopted.
        QTest::newRow("catalogue with an error status")
            << std::optional(FakeMarket::Fault::reply(HttpResponse::json(extra, 500))) << true;
        // An HTML error page or a body that is not JSON is refused: the old file and catalogue
        // stay.
        QTest::newRow("HTML error page") << std::optional(FakeMarket::Fault::errorPage(404)) << false;
        QTest::newRow("body not JSON") << std::optional(FakeMarket::Fault::malformed()) << false;
    }

    // The catalogue is adopted when its body reads as one, whatever the
    // status, and then kept as the reply's own bytes.
    void catalogue()
    {
        QFETCH(std::optional<FakeMarket::Fault>, fault);
        QFETCH(bool, adopted);
        // A catalogue written here beforehand is read by open before any network request.
        const QString cached = h->data.file(u"collections.json"_s);
        const QByteArray old = R"({"categories":[],"collections":[{"id":"old","name":"Old","tickers":[]}]})";
        StoreHarness::writeFile(cached, old);
        if (fault)
            h->market.failNext(*fault, FakeMarket::catalogPath);
        Store &store = h->open();
        QCOMPARE(store.catalog().collections.first().id, u"old"_s);
        QSignalSpy changed(&store, &Store::catalogChanged);
        await(store.start());

        // The bytes the market served: the fault's own body when it carries a response, otherwise
        // the normal catalogue reply; they are compared only when adopted.
        const QByteArray served = fault && fault->response ? fault->response->body : h->market.data().catalogReply();
        QCOMPARE(h->market.requestCount(FakeMarket::catalogPath), 1);
        // The cached file must equal the reply byte for byte, or be left untouched when the reply
        // was refused.
        QCOMPARE(readFile(cached), adopted ? served : old);
        QCOMPARE(changed.size(), adopted ? 1 : 0);
        if (adopted)
            QCOMPARE(store.catalog(), *FeaturedCatalog::fromJson(served));
    }

    // A catalogue that cannot be kept for the next start (here something
    // else stands in its place) is still shown, and the user hears of it once.
    void aCatalogueNotKeptIsTold()
    {
        // A directory in place of collections.json makes writing the catalogue fail.
        QVERIFY(QDir().mkpath(h->data.file(u"collections.json"_s)));
        Store &store = h->open();
        await(store.start());
        QCOMPARE(store.catalog(), *FeaturedCatalog::fromJson(h->market.data().catalogReply()));
        QVERIFY(store.dataNotice());
        // QVERIFY2 prints the actual notice if the expected phrase is missing.
        QVERIFY2(store.dataNotice()->contains(u"curated lists are not being kept"_s), qPrintable(*store.dataNotice()));
        // The store leaves the directory in place.
        QVERIFY(QFileInfo(h->data.file(u"collections.json"_s)).isDir());
    }

    void startSelectsOnlyWhenNothingIs()
    {
        // With no lists written, start selects nothing and no prices request goes out.
        Store &store = h->openAndStart();
        QVERIFY(!store.selection());
        QVERIFY(!store.comparison());
        QCOMPARE(h->prices(), 0);

        // A selection that names nothing stays and is still refreshed.
        const SidebarItem missing = SidebarItem::featured(u"no-such-collection"_s);
        store.setSelection(missing);
        // Start keeps a selection it cannot resolve.
        await(store.start());
        QCOMPARE(store.selection(), std::optional(missing));

        store.setSelection(SidebarItem::featured(u"ai-leaders"_s));
        // Start refreshes an existing selection; the featured collection loads ten rows.
        await(store.start());
        h->settle();
        QCOMPARE(store.comparison()->rows.size(), 10);
    }

    // The heap a large decode leaves free is handed back to the system once
    // a new comparison is shown: glibc keeps it resident otherwise.
    void freedMemoryIsHandedBack()
    {
        // peakMemoryIsMeaningful is false under the sanitizers, whose allocator keeps its own
        // heap, as the skip message says.
        if (!peakMemoryIsMeaningful())
            QSKIP("the sanitizers' allocator keeps its own heap");
        const ComparisonList list = StoreHarness::makeList(u"A"_s, {u"AAPL"_s}, 9);
        h->writeLists({list});
        Store &store = h->openAndStart();
        h->settle();

        // Every other one of 64 KB blocks (below the size glibc maps on its
        // own) freed: holes between blocks in use, which the heap keeps.
        constexpr qint64 block = 64 << 10, freed = qint64(32) << 20;
        QList<QByteArray> blocks;
        for (qint64 i = 0; i < 2 * freed / block; ++i)
            blocks.append(QByteArray(block, 'x'));
        const qint64 held = residentBytes();
        for (qsizetype i = 0; i < blocks.size(); i += 2)
            blocks[i] = QByteArray();
        // Resident size must still exceed held minus 16 MiB after freeing, which shows that
        // freeing by itself did not return the memory.
        QVERIFY2(residentBytes() > held - freed / 2, "freeing alone handed the memory back");

        // A forced reload of the same list shows a new comparison, after which resident size has
        // to drop below held minus 16 MiB.
        show(store, list, true);
        QTRY_VERIFY_WITH_TIMEOUT(residentBytes() < held - freed / 2, backgroundLimitMs);
    }
};

// Builds a main with a QCoreApplication and no GUI to run every test slot.
QTEST_GUILESS_MAIN(TestStoreRefresh)
#include "tst_storerefresh.moc"
