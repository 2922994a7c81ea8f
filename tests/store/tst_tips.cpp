/*
 * Drives the Tips registry on a clock the test moves by hand, with a hide check every two
 * milliseconds. show makes a tip active, pulses it and counts the showing in Defaults under
 * tips.<name>.shown; once its seconds have passed on the clock, the check hides it without marking
 * it done. dismiss with true marks a tip done for good, mayOffer refuses a done tip or one asked
 * for while another is showing, and show counts across launches decide when a tip is done. Each
 * test gets its own settings file, so counts never carry over between tests.
 */
#include "store/Defaults.h"
#include "store/Tips.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A registry on a hand-moved clock, looked at every few milliseconds.
class TestTips : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The settings file of the current test, kept so a test can open it again as a new launch.
    QString m_ini;
    std::unique_ptr<Defaults> m_defaults;
    // Milliseconds returned by the injected clock; only the test moves it.
    qint64 m_now = 0;

    // A registry that reads m_now as its clock and runs the hide check every 2 ms, so a moved
    // clock is seen within a few milliseconds.
    std::unique_ptr<Tips> launch()
    {
        return std::make_unique<Tips>(*m_defaults, [this] { return m_now; }, 2ms);
    }

    // Lets the hide check look at the clock, as it stands, twice (or stop).
    static void settle(Tips &tips)
    {
        // The first QTimer child is taken as the hide check.
        auto *check = tips.findChild<QTimer *>();
        QVERIFY(check);
        QSignalSpy ran(check, &QTimer::timeout);
        // Two timeouts after the clock was moved mean at least one check fully saw the new time; a
        // stopped timer means nothing is left to hide.
        QTRY_VERIFY_WITH_TIMEOUT(ran.size() >= 2 || !check->isActive(), 10000);
    }

private slots:
    void init()
    {
        // The counter gives each test function a file of its own, such as tips1.ini and then
        // tips2.ini.
        static int run = 0;
        m_ini = m_dir.filePath(u"tips%1.ini"_s.arg(++run));
        m_defaults = std::make_unique<Defaults>(m_ini);
        m_now = 1'000'000;
    }

    // Every tip round-trips through its raw name, and parsing is exact: a different case, a
    // trailing space or an empty string is not a tip.
    void rawValues()
    {
        for (Tip t : tip::allCases)
            QCOMPARE(tipFromRaw(rawValue(t)), std::optional(t));
        QCOMPARE(rawValue(Tip::starterTickers), u"starterTickers"_s);
        QVERIFY(!tipFromRaw(u"Periods"));
        QVERIFY(!tipFromRaw(u"periods "));
        QVERIFY(!tipFromRaw(u""));
    }

    void showCountsPulsesAndHides()
    {
        auto tips = launch();
        QSignalSpy activeChanged(tips.get(), &Tips::activeChanged);
        QSignalSpy pulsed(tips.get(), &Tips::pulsed);
        tips->show(Tip::periods, 8);
        QCOMPARE(tips->active(), std::optional(Tip::periods));
        QCOMPARE(activeChanged.size(), 1);
        QCOMPARE(pulsed.size(), 1);
        QCOMPARE(pulsed[0][0].value<Tip>(), Tip::periods);
        QCOMPARE(tips->pulseCount(Tip::periods), 1);
        QVERIFY(tips->shownThisLaunch().contains(Tip::periods));
        QCOMPARE(m_defaults->value(u"tips.periods.shown"_s).toInt(), 1);

        // Shown for 8 seconds, the tip is still active at 7999 ms and hides at 8000 ms.
        m_now += 7999;
        settle(*tips);
        QCOMPARE(tips->active(), std::optional(Tip::periods));
        m_now += 1;
        QTRY_VERIFY_WITH_TIMEOUT(!tips->active(), 10000);
        QCOMPARE(activeChanged.size(), 2);
        // Hiding by time is not dismissing for good.
        QVERIFY(!tips->isDone(Tip::periods));
        QVERIFY(!m_defaults->contains(u"tips.periods.done"_s));
    }

    // Periods is shown at 0 for 8 s and related tickers at 2000 ms for 12 s, so the hide moves to
    // 14000 ms: still active at 8500 and at 13999, gone at 14000.
    void laterShowReplacesTheHide()
    {
        auto tips = launch();
        tips->show(Tip::periods, 8);
        m_now += 2000;
        tips->show(Tip::relatedTickers, 12);
        QCOMPARE(tips->active(), std::optional(Tip::relatedTickers));
        m_now += 6500; // the periods tip's delay is over
        settle(*tips);
        QCOMPARE(tips->active(), std::optional(Tip::relatedTickers));
        m_now += 5499;
        settle(*tips);
        QCOMPARE(tips->active(), std::optional(Tip::relatedTickers));
        m_now += 1;
        QTRY_VERIFY_WITH_TIMEOUT(!tips->active(), 10000);
    }

    // After a dismissal for good, the old deadline passing makes no second activeChanged.
    void userDismissIsNotRepeated()
    {
        auto tips = launch();
        QSignalSpy activeChanged(tips.get(), &Tips::activeChanged);
        tips->show(Tip::periods, 8);
        tips->dismiss(Tip::periods, true);
        QVERIFY(!tips->active());
        QVERIFY(tips->isDone(Tip::periods));
        QCOMPARE(activeChanged.size(), 2);

        // The delay runs out: nothing is hidden twice.
        m_now += 9000;
        settle(*tips);
        QCOMPARE(activeChanged.size(), 2);
    }

    // Dismissing a tip that is not active marks it done or not as asked, but leaves the active tip
    // and its deadline alone.
    void dismissingAnotherTipLeavesTheActiveOne()
    {
        auto tips = launch();
        tips->show(Tip::periods, 8);
        tips->dismiss(Tip::relatedTickers, true);
        QCOMPARE(tips->active(), std::optional(Tip::periods));
        QVERIFY(tips->isDone(Tip::relatedTickers));
        tips->dismiss(Tip::starterTickers, false);
        QCOMPARE(tips->active(), std::optional(Tip::periods));
        QVERIFY(!tips->isDone(Tip::starterTickers));
        // The pending hide of the periods tip still runs.
        m_now += 8000;
        QTRY_VERIFY_WITH_TIMEOUT(!tips->active(), 10000);
    }

    // Periods is dismissed at 0 and starter tickers shown at 1000 ms for 20 s; at 9000 ms the
    // periods deadline has passed, yet the new tip stays.
    void staleHideSparesANewTip()
    {
        auto tips = launch();
        tips->show(Tip::periods, 8);
        tips->dismiss(Tip::periods, false);
        m_now += 1000;
        tips->show(Tip::starterTickers, 20);
        m_now += 8000;
        settle(*tips);
        QCOMPARE(tips->active(), std::optional(Tip::starterTickers));
    }

    // A pulse counts in memory only: it does not make the tip active, mark it as shown this launch
    // or write a shown count.
    void pulsingNeverShows()
    {
        auto tips = launch();
        tips->pulse(Tip::relatedTickers);
        QCOMPARE(tips->pulseCount(Tip::relatedTickers), 1);
        QCOMPARE(tips->pulses().size(), size_t(1));
        tips->pulse(Tip::relatedTickers);
        QCOMPARE(tips->pulseCount(Tip::relatedTickers), 2);
        QVERIFY(!tips->active());
        QVERIFY(tips->shownThisLaunch().empty());
        QVERIFY(!m_defaults->contains(u"tips.relatedTickers.shown"_s));
    }

    void showLimitsAcrossLaunches_data()
    {
        QTest::addColumn<Tip>("which");
        QTest::addColumn<int>("expectedShows");
        QTest::newRow("starter tickers once") << Tip::starterTickers << 1;
        QTest::newRow("related tickers thrice") << Tip::relatedTickers << 3;
        QTest::newRow("periods every launch") << Tip::periods << 6;
    }

    // Six launches with two offers each: starter tickers is shown once, related tickers three
    // times, and periods once per launch, since a second offer in one launch is refused.
    void showLimitsAcrossLaunches()
    {
        QFETCH(Tip, which);
        QFETCH(int, expectedShows);
        int shows = 0;
        for (int run = 0; run < 6; ++run) {
            auto tips = launch();
            // Offered twice per launch, each time after the bubble went away.
            for (int offer = 0; offer < 2; ++offer) {
                if (tips->mayOffer(which)) {
                    tips->show(which, 12);
                    ++shows;
                    tips->dismiss(which, false);
                }
            }
        }
        QCOMPARE(shows, expectedShows);
        // A fresh registry reads back from the same settings whether the tip ended up done.
        QCOMPARE(launch()->isDone(which), expectedShows < 6);
    }

    void offeringRule()
    {
        auto tips = launch();
        QVERIFY(tips->mayOffer(Tip::relatedTickers));
        tips->show(Tip::periods, 8);
        QVERIFY(!tips->mayOffer(Tip::relatedTickers)); // another tip is showing
        tips->dismiss(Tip::periods, false);
        QVERIFY(tips->mayOffer(Tip::relatedTickers));
        tips->dismiss(Tip::relatedTickers, true);
        QVERIFY(!tips->mayOffer(Tip::relatedTickers)); // done
        // The check is the caller's: show itself shows a done tip.
        tips->show(Tip::relatedTickers, 8);
        QCOMPARE(tips->active(), std::optional(Tip::relatedTickers));
        QCOMPARE(m_defaults->value(u"tips.relatedTickers.shown"_s).toInt(), 1);
    }

    // Two shows in one launch and a third in the next add up to three, which marks related tickers
    // done.
    void countsSurviveAndGrow()
    {
        {
            auto tips = launch();
            tips->show(Tip::relatedTickers, 1);
            tips->show(Tip::relatedTickers, 1);
        }
        // A later launch reads the counts back from the file.
        m_defaults->sync();
        m_defaults = std::make_unique<Defaults>(m_ini);
        auto tips = launch();
        QVERIFY(!tips->isDone(Tip::relatedTickers));
        tips->show(Tip::relatedTickers, 1);
        QCOMPARE(m_defaults->value(u"tips.relatedTickers.shown"_s).toInt(), 3);
        QVERIFY(tips->isDone(Tip::relatedTickers));
    }

    // A one-millisecond tip whose registry is destroyed before any check: the shown count written
    // at show stays at 1.
    void registryGoneBeforeItsDelay()
    {
        auto tips = launch();
        tips->show(Tip::periods, 0.001);
        tips.reset();
        m_now += 10'000; // nothing fires on a dead registry: its timer went with it
        QCOMPARE(m_defaults->value(u"tips.periods.shown"_s).toInt(), 1);
    }

    // The default registry uses bootClock; a 50 ms tip only hides once at least 50 ms have passed
    // on it.
    void realClockHides()
    {
        Tips tips(*m_defaults);
        const qint64 before = Tips::bootClock();
        tips.show(Tip::periods, 0.05);
        QTRY_VERIFY_WITH_TIMEOUT(!tips.active(), 10000);
        QVERIFY(Tips::bootClock() - before >= 50);
    }
};

QTEST_GUILESS_MAIN(TestTips)
#include "tst_tips.moc"
