#include "ui/shell/SyncLoop.h"

#include <QCoroTimer>
#include <QTest>

#include <memory>

using namespace kv;
using namespace std::chrono_literals;

namespace {

// What the loop sees of the world, and what it asked for. Shared with the
// syncs it starts: one may still be running when its test has returned.
struct World {
    bool signedIn = false;
    bool active = true;
    int activeAsked = 0; // each full wait ends by asking
    int syncs = 0;
    int running = 0;
    int mostAtOnce = 0;
    std::chrono::milliseconds syncTakes = 0ms;
};

// Syncs still suspended; each test waits for them so none is cut off at exit.
int syncsInFlight = 0;

QCoro::Task<void> fakeSync(std::shared_ptr<World> world)
{
    ++syncsInFlight;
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
    --syncsInFlight;
}

// Short, for waits the tests let run out; the loops that must not reach the
// end of their wait have stopped or wait an hour.
constexpr auto interval = 80ms;
constexpr auto hour = std::chrono::milliseconds(std::chrono::hours(1));

std::shared_ptr<World> world(World initial = {}) { return std::make_shared<World>(initial); }

} // namespace

class TestSyncLoop : public QObject {
    Q_OBJECT

    std::unique_ptr<SyncLoop> makeLoop(const std::shared_ptr<World> &world, std::chrono::milliseconds wait = interval)
    {
        return std::make_unique<SyncLoop>([world] { return world->signedIn; },
                                          [world] {
                                              ++world->activeAsked;
                                              return world->active;
                                          },
                                          [world] { return fakeSync(world); }, wait);
    }

private slots:
    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(syncsInFlight, 0, 10000); }

    void neverSyncsWhileSignedOut()
    {
        const auto w = world();
        auto loop = makeLoop(w);
        loop->restart();
        QVERIFY(!loop->isRunning()); // nothing waits, so nothing can follow
        QCOMPARE(w->syncs, 0);
    }

    void syncsAfterEachFullWaitWhileSignedInAndActive()
    {
        const auto w = world({.signedIn = true});
        auto loop = makeLoop(w);
        loop->restart();
        QVERIFY(loop->isRunning());
        QCOMPARE(w->syncs, 0); // never at its start
        // At least: a stalled machine may let two waits run out between looks.
        QTRY_VERIFY_WITH_TIMEOUT(w->syncs >= 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->syncs >= 3, 10000);
        QVERIFY(loop->isRunning());
    }

    void skipsTheSyncWhileInactive()
    {
        const auto w = world({.signedIn = true, .active = false});
        auto loop = makeLoop(w);
        loop->restart();
        QTRY_VERIFY_WITH_TIMEOUT(w->activeAsked >= 2, 10000); // two full waits have ended
        QCOMPARE(w->syncs, 0);
        QVERIFY(loop->isRunning());

        w->active = true;
        QTRY_VERIFY_WITH_TIMEOUT(w->syncs >= 1, 10000);
    }

    void waitsForTheSyncBeforeWaitingAgain()
    {
        const auto w = world({.signedIn = true, .syncTakes = interval * 2});
        auto loop = makeLoop(w);
        loop->restart();
        QTRY_VERIFY_WITH_TIMEOUT(w->syncs >= 3, 10000);
        QCOMPARE(w->mostAtOnce, 1);
    }

    void signingOutEndsTheLoopAfterOneLastSync()
    {
        const auto w = world({.signedIn = true});
        auto loop = makeLoop(w, hour);
        loop->restart();
        QVERIFY(loop->isRunning());
        QCOMPARE(w->syncs, 0);

        w->signedIn = false;
        loop->restart();
        QCOMPARE(w->syncs, 1); // the cut-short wait still runs its step
        QVERIFY(!loop->isRunning());

        // Signing in again starts afresh: the first sync only after a full wait.
        w->signedIn = true;
        loop->restart();
        QCOMPARE(w->syncs, 1);
        QVERIFY(loop->isRunning());
        QCOMPARE(w->activeAsked, 1); // only the cut-short wait has ended
    }

    void stoppingWhileInactiveAsksForNothing()
    {
        const auto w = world({.signedIn = true, .active = false});
        auto loop = makeLoop(w, hour);
        loop->restart();
        loop->stop();
        QVERIFY(!loop->isRunning()); // nothing waits, so nothing can follow
        w->active = true;
        QCOMPARE(w->syncs, 0);
    }
};

QTEST_MAIN(TestSyncLoop)
#include "tst_syncloop.moc"
