/*
 * Tests WidgetModel, which holds a widget's config, its last good comparison, a loading flag and
 * an error, against a fake market behind a real store. Fixture writes two lists, one with two
 * tickers and one empty, then opens the store. Each model gets its loop waits from ManualWaits, so
 * a wait is only recorded in waits.pending and fires when a test calls fireNext. The tests drive
 * the setters, load and the reload loop, then check which calls report a change, which outcomes
 * are kept or dropped, and how many price requests reached the market.
 */
#include "floating/FloatingHarness.h"

#include "store/Store.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kv {

using test::await;
using test::FakeMarket;
using test::ManualWaits;
using test::StoreHarness;

namespace {

struct Fixture {
    Fixture()
    {
        // The lists must be written before open() so that the store reads them when it opens.
        backend.writeLists({alpha, empty});
        store = &backend.open();
    }
    // Each call makes a fresh random id. The default oneYear is the starting period the tests rely
    // on, so setTimeframe(oneYear) counts as no change.
    std::unique_ptr<WidgetModel> model(const SidebarItem &item, Timeframe timeframe = Timeframe::oneYear)
    {
        return std::make_unique<WidgetModel>(
            WidgetConfig{.id = QUuid::createUuid(), .item = item.key(), .timeframe = timeframe},
            WidgetModel::Timing{.wait = waits.wait()});
    }
    // The number of price requests the fake market has received so far. Tests compare it before
    // and after a step to show whether that step sent a request.
    int prices() const { return backend.prices(); }

    ComparisonList alpha = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s});
    ComparisonList empty = StoreHarness::makeList(u"Empty"_s, {});
    StoreHarness backend;
    Store *store = nullptr;
    ManualWaits waits;
};

} // namespace

class WidgetModelTest : public QObject {
    Q_OBJECT
private slots:
    void readsItsRecord()
    {
        // "list:not-a-uuid" does not parse as a list, so the model reads it as a featured item
        // with an empty name and writes the key back as "featured:".
        const WidgetConfig config{.id = QUuid::createUuid(), .item = u"list:not-a-uuid"_s,
                                  .timeframe = Timeframe::ytd, .topN = -3, .pinned = false,
                                  .frame = QRectF(1, 2, 3, 4)};
        WidgetModel model(config);
        QCOMPARE(model.item(), SidebarItem::featured(QString()));
        // A negative count is carried as it was stored; it draws no rows.
        QCOMPARE(model.topN(), -3);
        QVERIFY(!model.isLoading());
        // The expected config leaves frame unset, so the frame given above is not part of what is
        // compared.
        QCOMPARE(model.config(), (WidgetConfig{.id = config.id, .item = u"featured:"_s, .timeframe = Timeframe::ytd,
                                               .topN = -3, .pinned = false}));
    }

    void onlyRealChangesAreReported()
    {
        // The values set first match the model's starting state, so calls stays 0. Only topN 15
        // differs from it, which makes the first report.
        Fixture f;
        auto model = f.model(SidebarItem::list(f.alpha.id));
        int calls = 0;
        model->onChange = [&] { ++calls; };
        model->setTopN(10);
        model->setPinned(true);
        model->setTimeframe(Timeframe::oneYear);
        model->setItem(SidebarItem::list(f.alpha.id));
        QCOMPARE(calls, 0);
        model->setTopN(15);
        QCOMPARE(calls, 1);

        QVERIFY(await(model->load(*f.store)));
        QVERIFY(model->comparison());
        // A new period keeps what is shown until the next load.
        model->setTimeframe(Timeframe::oneDay);
        QCOMPARE(calls, 2);
        QVERIFY(model->comparison());
        QCOMPARE(model->shownTimeframe(), Timeframe::oneYear);
        // A new item drops it at once.
        model->setItem(SidebarItem::featured(u"x"_s));
        QCOMPARE(calls, 3);
        QVERIFY(!model->comparison());
    }

    void loadsAndKeepsTheLastGoodComparison()
    {
        Fixture f;
        auto model = f.model(SidebarItem::list(f.alpha.id));
        QVERIFY(await(model->load(*f.store)));
        QVERIFY(model->comparison());
        QCOMPARE(model->comparison()->rows.size(), 2);
        QCOMPARE(model->shownTimeframe(), Timeframe::oneYear);
        QVERIFY(model->updatedAt());
        const QDateTime updated = *model->updatedAt();
        const QUuid shown = model->comparison()->id;

        // The 503 fault fails this one load. The comparison id and updatedAt taken earlier must
        // survive it.
        f.backend.market.failNext(FakeMarket::Fault::error(503, u"Maintenance"_s), FakeMarket::pricesPath);
        QVERIFY(await(model->load(*f.store)));
        QCOMPARE(model->error(), u"Maintenance"_s);
        QCOMPARE(model->comparison()->id, shown);
        QCOMPARE(model->updatedAt(), updated);
        QVERIFY(!model->isLoading());

        // Starting a load does not clear the error; only a success does.
        QSignalSpy changed(model.get(), &WidgetModel::changed);
        auto running = model->load(*f.store);
        QVERIFY(model->isLoading());
        QCOMPARE(model->error(), u"Maintenance"_s);
        QVERIFY(await(std::move(running)));
        QVERIFY(!model->error());
        QVERIFY(model->comparison()->id != shown);

        // A list without tickers sends nothing and changes nothing.
        model->setItem(SidebarItem::list(f.empty.id));
        // This is counted before loading the empty list, so an unchanged count after the load
        // proves that no request went out.
        const int sent = f.prices();
        QVERIFY(await(model->load(*f.store)));
        QCOMPARE(f.prices(), sent);
        QVERIFY(!model->comparison());
        QVERIFY(!model->error());
    }

    // A load for the previous period that ends after a switch would show
    // the wrong comparison until the next reload.
    void anOutcomeForWhatIsNoLongerShownIsDropped()
    {
        Fixture f;
        auto model = f.model(SidebarItem::list(f.alpha.id));
        // The 300 delay holds the answer until after setTimeframe has run. The finished load is
        // then for a period no longer asked for, and it leaves no comparison and no
        // shownTimeframe.
        f.backend.market.failNext(FakeMarket::Fault::delay(300), FakeMarket::pricesPath);
        auto stale = model->load(*f.store);
        model->setTimeframe(Timeframe::fiveYear);
        QVERIFY(await(std::move(stale)));
        QVERIFY(!model->comparison());
        QVERIFY(!model->shownTimeframe());
        QVERIFY(!model->isLoading());

        // The error belongs to a load for an item that is replaced before it ends, so it must not
        // be recorded.
        f.backend.market.failNext(FakeMarket::Fault::error(500, u"Boom"_s), FakeMarket::pricesPath);
        auto failing = model->load(*f.store);
        model->setItem(SidebarItem::list(f.empty.id));
        QVERIFY(await(std::move(failing)));
        QVERIFY(!model->error());
    }

    void reloadsAFixedTimeAfterEachLoad()
    {
        Fixture f;
        auto model = f.model(SidebarItem::list(f.alpha.id));
        // The loop loads at once. Its 300 s wait is registered only when that load ends, which is
        // why pending starts empty.
        model->startLoop(*f.store);
        QVERIFY(model->loopRunning());
        QVERIFY(model->isLoading()); // the first load at once
        QVERIFY(f.waits.pending.isEmpty()); // the wait starts when the load ends
        // The loop's load ends asynchronously, so the test polls.
        QTRY_COMPARE_WITH_TIMEOUT(f.prices(), 1, test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model->isLoading(), test::backgroundLimitMs);
        QCOMPARE(f.waits.pending.size(), 1);
        QCOMPARE(f.waits.pending.first().delay, 300s);

        // A manual load does not move the schedule.
        QVERIFY(await(model->load(*f.store)));
        QCOMPARE(f.prices(), 2);
        QCOMPARE(f.waits.pending.size(), 1);

        // Firing the wait starts the third load, and that load ends by registering exactly one new
        // wait.
        QVERIFY(f.waits.fireNext());
        QTRY_COMPARE_WITH_TIMEOUT(f.prices(), 3, test::backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.waits.pending.size(), 1, test::backgroundLimitMs);

        // Stopping ends the loop: its wait never fires.
        model->stopLoop();
        QVERIFY(!model->loopRunning());
        QCOMPARE(f.waits.living(), 0);
        QVERIFY(!f.waits.fireNext());
        QCOMPARE(f.prices(), 3);
    }

    void aCancelledLoopIsSilentAndLeavesOtherLoadsLoading()
    {
        Fixture f;
        auto model = f.model(SidebarItem::list(f.alpha.id));
        // Seeds an error so that the test can later see whether a cancelled load touches it.
        f.backend.market.failNext(FakeMarket::Fault::error(503, u"Down"_s), FakeMarket::pricesPath);
        QVERIFY(await(model->load(*f.store)));
        QCOMPARE(model->error(), u"Down"_s);

        // Answers held until the loop has stopped, so the manual load is still out.
        f.backend.market.failEvery(FakeMarket::Fault::hold(), FakeMarket::pricesPath);
        auto manual = model->load(*f.store);
        model->startLoop(*f.store);
        // Three requests: the failed load, the held manual load and the loop's first load.
        QTRY_COMPARE_WITH_TIMEOUT(f.prices(), 3, test::backgroundLimitMs);
        model->stopLoop();
        QVERIFY(model->isLoading()); // the manual load still runs
        f.backend.market.clearFaults();
        f.backend.market.releaseHeld();
        QVERIFY(await(std::move(manual)));
        QVERIFY(!model->isLoading());
        QVERIFY(!model->error());
        // The loop was stopped, so its finished load registers no wait.
        QVERIFY(f.waits.pending.isEmpty());

        // Cancelled while waiting: nothing recorded.
        f.backend.market.failEvery(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
        f.backend.market.failNext(FakeMarket::Fault::error(503, u"Down"_s), FakeMarket::pricesPath);
        QVERIFY(await(model->load(*f.store)));
        model->startLoop(*f.store);
        QVERIFY(model->isLoading());
        model->stopLoop();
        QTRY_VERIFY_WITH_TIMEOUT(!model->isLoading(), test::backgroundLimitMs);
        QCOMPARE(model->error(), u"Down"_s);
    }
};

} // namespace kv

QTEST_MAIN(kv::WidgetModelTest)
#include "tst_widgetmodel.moc"
