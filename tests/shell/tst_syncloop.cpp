#include "ui/shell/SyncLoop.h"

#include <QCoroTimer>
#include <QTest>

using namespace kv;
using namespace std::chrono_literals;

namespace {

// What the loop sees of the world, and what it asked for.
struct World {
    bool signedIn = false;
    bool active = true;
    int syncs = 0;
    int running = 0;
    int mostAtOnce = 0;
    std::chrono::milliseconds syncTakes = 0ms;
};

QCoro::Task<void> fakeSync(World *world)
{
    ++world->syncs;
    ++world->running;
    world->mostAtOnce = std::max(world->mostAtOnce, world->running);
    if (world->syncTakes > 0ms) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(world->syncTakes);
        co_await timer;
    }
    --world->running;
}

constexpr auto interval = 80ms;

} // namespace

class TestSyncLoop : public QObject {
    Q_OBJECT

    std::unique_ptr<SyncLoop> makeLoop(World &world)
    {
        return std::make_unique<SyncLoop>([&world] { return world.signedIn; }, [&world] { return world.active; },
                                          [&world] { return fakeSync(&world); }, interval);
    }

private slots:
    void neverSyncsWhileSignedOut()
    {
        World world;
        auto loop = makeLoop(world);
        loop->restart();
        QVERIFY(!loop->isRunning());
        QTest::qWait(int(interval.count()) * 4);
        QCOMPARE(world.syncs, 0);
    }

    void syncsAfterEachFullWaitWhileSignedInAndActive()
    {
        World world{.signedIn = true};
        auto loop = makeLoop(world);
        loop->restart();
        QVERIFY(loop->isRunning());
        QCOMPARE(world.syncs, 0); // never at its start
        QTRY_COMPARE(world.syncs, 1);
        QTRY_COMPARE(world.syncs, 3);
        QVERIFY(loop->isRunning());
    }

    void skipsTheSyncWhileInactive()
    {
        World world{.signedIn = true, .active = false};
        auto loop = makeLoop(world);
        loop->restart();
        QTest::qWait(int(interval.count()) * 4);
        QCOMPARE(world.syncs, 0);
        QVERIFY(loop->isRunning());

        world.active = true;
        QTRY_COMPARE(world.syncs, 1);
    }

    void waitsForTheSyncBeforeWaitingAgain()
    {
        World world{.signedIn = true, .syncTakes = interval * 2};
        auto loop = makeLoop(world);
        loop->restart();
        QTRY_COMPARE(world.syncs, 3);
        QCOMPARE(world.mostAtOnce, 1);
    }

    void signingOutEndsTheLoopAfterOneLastSync()
    {
        World world{.signedIn = true};
        auto loop = makeLoop(world);
        loop->restart();
        QTest::qWait(int(interval.count()) / 4);
        QCOMPARE(world.syncs, 0);

        world.signedIn = false;
        loop->restart();
        QCOMPARE(world.syncs, 1); // the cut-short wait still runs its step
        QVERIFY(!loop->isRunning());
        QTest::qWait(int(interval.count()) * 4);
        QCOMPARE(world.syncs, 1);

        // Signing in again starts afresh: the first sync only after a full wait.
        world.signedIn = true;
        loop->restart();
        QCOMPARE(world.syncs, 1);
        QTRY_COMPARE(world.syncs, 2);
    }

    void stoppingWhileInactiveAsksForNothing()
    {
        World world{.signedIn = true, .active = false};
        auto loop = makeLoop(world);
        loop->restart();
        loop->stop();
        QVERIFY(!loop->isRunning());
        world.active = true;
        QTest::qWait(int(interval.count()) * 3);
        QCOMPARE(world.syncs, 0);
    }
};

QTEST_MAIN(TestSyncLoop)
#include "tst_syncloop.moc"
