#include "floating/FloatingHarness.h"

#include "store/Store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kv {

using test::FakePanel;
using test::FloatingHarness;
using test::StoreHarness;

namespace {

QByteArray storedRecord(const QString &id, const QString &item, const QString &frame = {})
{
    QString text = uR"({"id":"%1","item":"%2","timeframe":"1Y","topN":5,"pinned":false)"_s.arg(id, item);
    if (!frame.isEmpty())
        text += uR"(,"frame":)"_s + frame;
    return (text + u"}"_s).toUtf8();
}

QByteArray array(const QList<QByteArray> &records) { return "[" + records.join(',') + "]"; }

QJsonArray storedArray(const FloatingHarness &h) { return QJsonDocument::fromJson(h.stored()).array(); }

} // namespace

class WidgetManagerTest : public QObject {
    Q_OBJECT
private slots:
    void nothingHappensWhileTheFeatureIsOff()
    {
        FloatingHarness h;
        h.store(array({storedRecord(QUuid::createUuid().toString(QUuid::WithoutBraces), u"featured:x"_s)}));
        const QByteArray before = h.stored();
        Store &store = h.backend.open();
        WidgetManager &manager = h.make();
        manager.attach(store);
        QVERIFY(!manager.enabled());
        QCOMPARE(h.hotKey->registrations, 0);

        manager.open(SidebarItem::featured(u"x"_s));
        manager.bringToFront();
        manager.save();
        QVERIFY(manager.panels().isEmpty());
        QCOMPARE(h.stored(), before);
    }

    void followsTheFeatureAndRestoresWhereTheyWere()
    {
        FloatingHarness h;
        const QString a = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString b = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        h.store(array({storedRecord(a, u"featured:one"_s, u"[[100,200],[400,300]]"_s),
                       storedRecord(b, u"featured:two"_s)}));
        h.setFeature(true);
        Store &store = h.backend.open();
        WidgetManager &manager = h.make();
        manager.attach(store);

        QVERIFY(manager.enabled());
        QVERIFY(h.hotKey->isRegistered());
        QCOMPARE(manager.panels().size(), 2);
        QCOMPARE(h.panel(QUuid(a)).frame(), QRect(100, 200, 400, 300));
        QCOMPARE(h.panel(QUuid(b)).frame().topLeft(), QPoint(1440 - 380 - 24, 24 + 28)); // one panel already open
        QCOMPARE(h.panel(QUuid(a)).model().timeframe(), Timeframe::oneYear);
        QCOMPARE(h.panel(QUuid(a)).model().topN(), 5);
        QVERIFY(!h.panel(QUuid(a)).model().pinned());
        // Placing reported moves; none of them stored a part of the widgets.
        QCOMPARE(storedArray(h).size(), 2);

        // A second attach changes nothing.
        Store other(h.backend.setup());
        manager.attach(other);
        QCOMPARE(manager.store(), &store);
        QCOMPARE(manager.panels().size(), 2);

        // Off: panels closed, hot key released, nothing stored.
        const QByteArray stored = h.stored();
        h.setFeature(false);
        QVERIFY(manager.panels().isEmpty());
        QCOMPARE(h.log.closed.size(), 2);
        QVERIFY(!h.hotKey->isRegistered());
        QCOMPARE(h.stored(), stored);

        // On again: the same widgets at the same frames.
        h.setFeature(true);
        QCOMPARE(manager.panels().size(), 2);
        QCOMPARE(h.panel(QUuid(a)).frame(), QRect(100, 200, 400, 300));
        QCOMPARE(h.hotKey->registrations, 2);
    }

    void cascadesFromTheTopRight()
    {
        FloatingHarness h;
        h.setFeature(true);
        WidgetManager &manager = h.make();
        manager.attach(h.backend.open());
        for (int i = 0; i < 3; ++i)
            manager.open(SidebarItem::featured(u"c%1"_s.arg(i)));
        QList<int> tops;
        for (const FakePanel *panel : h.panels()) {
            QCOMPARE(panel->frame().x(), 1036);
            QCOMPARE(panel->frame().size(), QSize(380, 260));
            tops.append(panel->frame().y());
        }
        std::sort(tops.begin(), tops.end());
        QCOMPARE(tops, (QList<int>{24, 52, 80}));
        QCOMPARE(WidgetManager::cascade(QRect(0, 0, 1440, 875), 380, 2), QPoint(1036, 80));
        // A new widget: 1D, top 10, pinned, front, stored.
        const FakePanel *first = h.panels().first();
        QCOMPARE(first->model().timeframe(), Timeframe::oneDay);
        QCOMPARE(first->model().topN(), 10);
        QVERIFY(first->pinnedApplied());
        QCOMPARE(h.log.fronts, 3);
        QCOMPARE(storedArray(h).size(), 3);
    }

    void aFrameOffEveryScreenFallsBackToTheCascade()
    {
        FloatingHarness h;
        const QString a = QUuid::createUuid().toString(QUuid::WithoutBraces);
        h.store(array({storedRecord(a, u"featured:one"_s, u"[[3000,200],[400,300]]"_s)}));
        h.setFeature(true);
        h.make().attach(h.backend.open());
        QCOMPARE(h.panel(QUuid(a)).frame(), QRect(1036, 24, 380, 260));
    }

    void anUnreadableArrayOpensNothingAndStaysUntilTheNextSave()
    {
        FloatingHarness h;
        const QByteArray bad = array({storedRecord(QUuid::createUuid().toString(QUuid::WithoutBraces), u"featured:a"_s),
                                      R"({"id":"nope","item":"featured:b","timeframe":"1D","topN":1,"pinned":true})"});
        h.store(bad);
        h.setFeature(true);
        WidgetManager &manager = h.make();
        manager.attach(h.backend.open());
        QVERIFY(manager.panels().isEmpty());
        QCOMPARE(h.stored(), bad);

        manager.open(SidebarItem::featured(u"z"_s));
        QCOMPARE(storedArray(h).size(), 1);
        QCOMPARE(storedArray(h).at(0)[u"item"_s].toString(), u"featured:z"_s);
    }

    void duplicateIdsOpenOnePanel()
    {
        FloatingHarness h;
        const QString a = QUuid::createUuid().toString(QUuid::WithoutBraces);
        h.store(array({storedRecord(a, u"featured:one"_s), storedRecord(a, u"featured:two"_s)}));
        h.setFeature(true);
        WidgetManager &manager = h.make();
        manager.attach(h.backend.open());
        QCOMPARE(manager.panels().size(), 1);
        QCOMPARE(h.panel(QUuid(a)).model().item(), SidebarItem::featured(u"one"_s));
        QCOMPARE(storedArray(h).size(), 1);
        manager.close(QUuid(a));
        QCOMPARE(h.log.closed, QList<QUuid>{QUuid(a)});
    }

    void closingTheLastStoresAnEmptyArray()
    {
        FloatingHarness h;
        WidgetManager &manager = h.startWithOne();
        const QUuid id = manager.panels().firstKey();
        manager.close(id);
        QCOMPARE(h.stored(), QByteArray("[]"));
        QCOMPARE(h.log.closed, QList<QUuid>{id});

        // An id that is not open still saves.
        h.store("garbage");
        manager.close(QUuid::createUuid());
        QCOMPARE(h.stored(), QByteArray("[]"));
    }

    void settingChangesRestyleAndSave()
    {
        FloatingHarness h;
        h.startWithOne();
        FakePanel &panel = *h.panels().first();
        panel.model().setPinned(false);
        QVERIFY(!panel.pinnedApplied());
        QCOMPARE(storedArray(h).at(0)[u"pinned"_s].toBool(), false);
        panel.model().setTopN(-4); // reads as 0
        QCOMPARE(storedArray(h).at(0)[u"topN"_s].toInt(), 0);
        panel.model().setTimeframe(Timeframe::tenYear);
        QCOMPARE(storedArray(h).at(0)[u"timeframe"_s].toString(), u"10Y"_s);
    }

    void screenshotModeNeitherReadsNorWrites()
    {
        FloatingHarness h({.screenshot = true});
        const QByteArray stored = array({storedRecord(QUuid::createUuid().toString(QUuid::WithoutBraces), u"featured:a"_s)});
        h.store(stored);
        h.setFeature(true);
        WidgetManager &manager = h.make();
        manager.attach(h.backend.open());
        QVERIFY(manager.panels().isEmpty());
        manager.open(SidebarItem::featured(u"b"_s));
        QCOMPARE(manager.panels().size(), 1);
        QCOMPARE(h.stored(), stored);
    }

    void theHotKeyBringsWidgetsForward()
    {
        FloatingHarness h;
        const ComparisonList alpha = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s});
        h.setFeature(true);
        WidgetManager &manager = h.make();
        Store &store = h.backend.open();
        manager.attach(store);
        store.setSelection(std::nullopt);

        // No widget, no selection, no list: nothing opens.
        h.hotKey->press();
        QVERIFY(manager.panels().isEmpty());

        // With a list but no selection: the first list.
        h.backend.writeLists({alpha});
        Store &withList = h.backend.open();
        h.make().attach(withList);
        withList.setSelection(std::nullopt);
        h.hotKey->press();
        QCOMPARE(h.manager->panels().size(), 1);
        QCOMPARE(h.panels().first()->model().item(), SidebarItem::list(alpha.id));
        const int fronts = h.log.fronts;

        // With widgets open: every one comes forward, none is added.
        h.manager->open(SidebarItem::featured(u"x"_s));
        h.hotKey->press();
        QCOMPARE(h.manager->panels().size(), 2);
        QCOMPARE(h.log.fronts, fronts + 1 + 2);
    }

    void theLaunchVariableOpensOneForTheSelection()
    {
        FloatingHarness h({.openWidget = true});
        const ComparisonList alpha = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s});
        h.backend.writeLists({alpha});
        h.setFeature(true);
        Store &store = h.backend.open();
        store.setSelection(SidebarItem::list(alpha.id));
        WidgetManager &manager = h.make();
        manager.attach(store);
        QVERIFY(manager.panels().isEmpty());
        QTRY_COMPARE(manager.panels().size(), 1);
        QCOMPARE(h.panels().first()->model().item(), SidebarItem::list(alpha.id));

        // Without a selection, or with the feature off: nothing.
        FloatingHarness none({.openWidget = true});
        none.setFeature(true);
        Store &empty = none.backend.open();
        empty.setSelection(std::nullopt);
        none.make().attach(empty);
        FloatingHarness off({.openWidget = true});
        off.backend.writeLists({alpha});
        Store &offStore = off.backend.open();
        offStore.setSelection(SidebarItem::list(alpha.id));
        off.make().attach(offStore);
        QTest::qWait(100);
        QVERIFY(none.manager->panels().isEmpty());
        QVERIFY(off.manager->panels().isEmpty());
    }

    void withoutX11TheHotKeyIsSilentlyAbsent()
    {
        GlobalHotKey hotKey;
        QVERIFY(!hotKey.registerHotKey([] {}));
        QVERIFY(!hotKey.isRegistered());
        hotKey.unregisterHotKey();
    }

    void openInAppSelectsTheItem()
    {
        FloatingHarness h;
        const ComparisonList alpha = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s});
        h.backend.writeLists({alpha});
        h.setFeature(true);
        Store &store = h.backend.open();
        WidgetManager &manager = h.make();
        manager.attach(store);
        store.setSelection(std::nullopt);
        manager.openInApp(SidebarItem::list(alpha.id));
        QCOMPARE(store.selection(), SidebarItem::list(alpha.id));
    }
};

} // namespace kv

QTEST_MAIN(kv::WidgetManagerTest)
#include "tst_widgetmanager.moc"
