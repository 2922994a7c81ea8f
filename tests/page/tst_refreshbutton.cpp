// The refresh button's spinner, its minimum and its tooltip.
#include "page/PageHarness.h"
#include "model/MarketTime.h"
#include "ui/page/RefreshButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

// Each case builds a PageHarness with a store, puts a RefreshButton on that store, drives it by
// mouse, keyboard or store loads, and checks its spinning, busy and enabled states against the
// harness's count of price requests.
class TestRefreshButton : public QObject {
    Q_OBJECT

    static QString plain() { return u"Refresh prices now (Ctrl+R)"_s; }

private slots:
    // With no tickers there is nothing to load, so a click only spins and disables the button for
    // its 700 ms minimum, and no price request goes out.
    void emptyListSpinsForTheMinimum()
    {
        PageHarness p{QStringList{}};
        RefreshButton button(p.store());
        button.show();
        QCOMPARE(button.helpText(), plain());
        const int before = p.h.prices();
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.spinning());
        QVERIFY(!button.isEnabled());
        QVERIFY(!p.store().isLoading());
        // It spins until its minimum has run out.
        const QTimer *wait = button.findChild<QTimer *>(u"refreshWait"_s);
        QVERIFY(wait && wait->isActive());
        QCOMPARE(wait->interval(), 700);
        QSignalSpy ended(wait, &QTimer::timeout);
        PageHarness::snapshot(button, u"refreshbutton-spinning"_s);
        QTest::mouseClick(&button, Qt::LeftButton); // disabled: nothing
        // The long timeout leaves room for the 700 ms wait on a slow machine; the spy then shows
        // that the timer fired exactly once.
        QTRY_VERIFY_WITH_TIMEOUT(!button.spinning(), 10000);
        QCOMPARE(ended.size(), 1);
        QVERIFY(button.isEnabled());
        // An unchanged count shows that neither the first click nor the click on the disabled
        // button sent a price request.
        QCOMPARE(p.h.prices(), before);
    }

    void slowLoadKeepsSpinningUntilItEnds()
    {
        PageHarness p;
        p.loaded();
        RefreshButton button(p.store());
        button.show();
        const Comparison shown = *p.store().comparison();
        QCOMPARE(button.helpText(), plain() + u". Latest price: "_s + MarketTime::dateTime(*shown.lastQuote));
        // A stalled reply never arrives on its own, so the load stays open until the abort below
        // ends it.
        p.h.market.failNext(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
        const int before = p.h.prices();
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(p.store().isLoading()); // forced past the cache
        // Waiting until the fake market has counted the request also makes sure the reply exists,
        // so requestsInFlight can find it later.
        QTRY_COMPARE_WITH_TIMEOUT(p.h.prices(), before + 1, backgroundLimitMs);
        // Its minimum spin ends (driven by hand) while the reply is still
        // out: it spins on, checking again shortly.
        auto *wait = button.findChild<QTimer *>(u"refreshWait"_s);
        QVERIFY(wait && wait->isActive());
        // Restarting with interval 0 makes the minimum run out at once; the button then finds the
        // store still loading and re-arms the same timer at 100 ms.
        wait->start(0);
        QTRY_COMPARE_WITH_TIMEOUT(wait->interval(), 100, 10000);
        QVERIFY(p.store().isLoading());
        QVERIFY(button.spinning());
        // The load ends (its request broken off): so does the spin.
        for (QNetworkReply *reply : requestsInFlight())
            reply->abort();
        QTRY_VERIFY_WITH_TIMEOUT(!p.store().isLoading(), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!button.spinning(), backgroundLimitMs);
        // busy() follows the store's loading, while spinning() follows the button's own wait, so
        // both must end here.
        QVERIFY(!button.busy());
        PageHarness::snapshot(button, u"refreshbutton-idle"_s);
    }

    // Reached with Tab beside other controls; Space and Return refresh; the
    // focused button shows a ring.
    void keyboard()
    {
        PageHarness p;
        p.loaded();
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        auto *button = new RefreshButton(p.store(), &window);
        row->addWidget(before);
        row->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        const QImage plain = PageHarness::snapshot(*button, u"refreshbutton-plain"_s);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(PageHarness::snapshot(*button, u"refreshbutton-focused"_s) != plain);

        // Each key must start a spin, send exactly one more price request and let the spin end,
        // with focus coming back to the button after it re-enables.
        const auto key_data = {Qt::Key_Space, Qt::Key_Return};
        for (const Qt::Key key : key_data) {
            const int requests = p.h.prices();
            QTest::keyClick(QApplication::focusWidget(), key);
            QTRY_VERIFY_WITH_TIMEOUT(button->spinning(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(p.h.prices(), requests + 1, backgroundLimitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!button->spinning(), backgroundLimitMs);
            QCOMPARE(QApplication::focusWidget(), button); // back where it was
        }
    }

    // The 500 ms delay keeps the timeframe's load in flight long enough to see the button busy,
    // yet neither spinning nor disabled, since the load did not come from a click.
    void loadsFromElsewhereSpinWithoutDisabling()
    {
        PageHarness p;
        p.loaded();
        RefreshButton button(p.store());
        p.h.market.failNext(FakeMarket::Fault::delay(500), FakeMarket::pricesPath);
        p.store().setTimeframe(Timeframe::fiveYear);
        QVERIFY(button.busy());
        QVERIFY(!button.spinning());
        QVERIFY(button.isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!button.busy(), backgroundLimitMs);
    }
};

// QTEST_MAIN creates the QApplication that the widgets, focus and window activation in these cases
// need.
QTEST_MAIN(TestRefreshButton)
#include "tst_refreshbutton.moc"
