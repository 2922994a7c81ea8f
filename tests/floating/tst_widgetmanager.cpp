#include "floating/FloatingHarness.h"

#include "store/Defaults.h"
#include "store/Store.h"
#include "ui/common/WindowRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv {

using test::FakePanel;
using test::FloatingHarness;
using test::StoreHarness;

namespace {

QByteArray storedRecord(const QString &id, const QString &item, const QString &frame = {}, const QString &folder = {})
{
    QString text = uR"({"id":"%1","item":"%2","timeframe":"1Y","topN":5,"pinned":false)"_s.arg(id, item);
    if (!frame.isEmpty())
        text += uR"(,"frame":)"_s + frame;
    if (!folder.isEmpty())
        text += uR"(,"dataFolder":)"_s + Defaults::jsonText(folder);
    return (text + u"}"_s).toUtf8();
}

QByteArray array(const QList<QByteArray> &records) { return "[" + records.join(',') + "]"; }

QJsonArray storedArray(const FloatingHarness &h) { return QJsonDocument::fromJson(h.stored()).array(); }

// The feature on and the manager attached to a new store, on the data
// folder `folder` names while `named` lives (none: the default folder).
WidgetManager &startOn(FloatingHarness &h, const QString &folder, std::optional<test::ScopedEnv> &named)
{
    if (!folder.isEmpty())
        named.emplace("KESTRELVIEW_DATA_DIR", QFile::encodeName(folder));
    h.setFeature(true);
    WidgetManager &manager = h.make();
    manager.attach(h.backend.open());
    return manager;
}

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
        const QByteArray original = h.stored();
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
        // Placing reported moves; restoring stored nothing all the same.
        QCOMPARE(h.stored(), original);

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

    // A long cascade stops at the bottom of the screen instead of running past it.
    void manyNewPanelsStayOnTheScreen()
    {
        FloatingHarness h;
        h.setFeature(true);
        WidgetManager &manager = h.make();
        manager.attach(h.backend.open());
        for (int i = 0; i < 30; ++i)
            manager.open(SidebarItem::featured(u"c%1"_s.arg(i)));
        const QRect screen = *h.screens.main;
        int lowest = 0;
        for (const FakePanel *panel : h.panels()) {
            QVERIFY2(screen.contains(panel->frame()), qPrintable(QDebug::toString(panel->frame())));
            lowest = std::max(lowest, panel->frame().bottom());
        }
        QCOMPARE(lowest, screen.bottom());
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

    // A stored value that is no array of records at all opens nothing, stays
    // until the next save, and is replaced by it.
    void aValueThatIsNoArrayOpensNothingAndStaysUntilTheNextSave()
    {
        FloatingHarness h;
        const QByteArray bad = storedRecord(QUuid::createUuid().toString(QUuid::WithoutBraces), u"featured:a"_s);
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
        manager.save();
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
        panel.model().setTopN(-4); // carried as it is; it draws no rows
        QCOMPARE(storedArray(h).at(0)[u"topN"_s].toInt(), -4);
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

        QCOMPARE(h.log.keyboard, QList<QUuid>{h.panels().first()->model().id()});

        // With widgets open: every one comes forward, none is added, and the
        // one that had the keyboard last gets it again.
        h.manager->open(SidebarItem::featured(u"x"_s));
        QUuid last;
        for (const FakePanel *panel : h.panels())
            if (panel->model().item() == SidebarItem::featured(u"x"_s))
                last = panel->model().id();
        h.manager->setKeyboardPanel(last);
        h.hotKey->press();
        QCOMPARE(h.manager->panels().size(), 2);
        QCOMPARE(h.log.fronts, fronts + 1 + 2);
        QCOMPARE(h.log.keyboard.last(), last);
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
        QTRY_COMPARE_WITH_TIMEOUT(manager.panels().size(), 1, 10000);
        QCOMPARE(h.panels().first()->model().item(), SidebarItem::list(alpha.id));

        // Without a selection, or with the feature off: nothing.
        FloatingHarness none({.openWidget = true});
        none.setFeature(true);
        Store &empty = none.backend.open();
        empty.setSelection(std::nullopt);
        none.make().attach(empty);
        const QPointer<QTimer> noneWaits = none.manager->findChild<QTimer *>(u"launchOpen"_s);
        QVERIFY(noneWaits);
        FloatingHarness off({.openWidget = true});
        off.backend.writeLists({alpha});
        Store &offStore = off.backend.open();
        offStore.setSelection(SidebarItem::list(alpha.id));
        off.make().attach(offStore);
        const QPointer<QTimer> offWaits = off.manager->findChild<QTimer *>(u"launchOpen"_s);
        QVERIFY(offWaits);
        // Both have looked once their waits are over.
        QTRY_VERIFY_WITH_TIMEOUT((!noneWaits || !noneWaits->isActive()) && (!offWaits || !offWaits->isActive()), 10000);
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
        // With widgets only, a main window is opened for it.
        QCOMPARE(h.mainWindowsOpened, 1);

        // An open main window is brought forward instead.
        WindowRegistry registry;
        QWidget main;
        registry.add(&main, WindowKind::main);
        main.show();
        WidgetManager withWindow(WidgetManager::Setup{.flags = h.flags.get(),
                                                      .defaults = h.backend.defaults.get(),
                                                      .environment = {},
                                                      .hotKey = h.hotKey,
                                                      .windows = &registry,
                                                      .openMainWindow = [&h] { ++h.mainWindowsOpened; }});
        withWindow.attach(store);
        withWindow.openInApp(SidebarItem::featured(u"x"_s));
        QCOMPARE(store.selection(), SidebarItem::featured(u"x"_s));
        QCOMPARE(h.mainWindowsOpened, 1);
    }

    void storedFramesFitTheScreen_data()
    {
        QTest::addColumn<QRectF>("stored");
        QTest::addColumn<std::optional<QRect>>("placed");
        QTest::newRow("inside: unchanged") << QRectF(100, 200, 400, 300) << std::optional(QRect(100, 200, 400, 300));
        QTest::newRow("huge: the whole area, header on screen")
            << QRectF(-500, -300, 12000, 9000) << std::optional(QRect(0, 0, 1440, 875));
        QTest::newRow("corner sliver: moved in whole")
            << QRectF(1402, 849, 380, 260) << std::optional(QRect(1060, 615, 380, 260));
        QTest::newRow("bottom-left corner: moved in whole")
            << QRectF(-342, 849, 380, 260) << std::optional(QRect(0, 615, 380, 260));
        QTest::newRow("tiny: the minimum size") << QRectF(500, 400, 38, 26) << std::optional(QRect(500, 400, 300, 200));
        QTest::newRow("across two screens: the one it mostly lies on")
            << QRectF(1300, 100, 400, 300) << std::optional(QRect(1440, 100, 400, 300));
        QTest::newRow("second screen's bottom edge")
            << QRectF(2600, 780, 380, 260) << std::optional(QRect(2720 - 380, 800 - 260, 380, 260));
        QTest::newRow("off every screen: the cascade") << QRectF(5000, 200, 400, 300) << std::optional<QRect>();
        QTest::newRow("not finite") << QRectF(qInf(), 0, 400, 300) << std::optional<QRect>();
    }

    void storedFramesFitTheScreen()
    {
        QFETCH(QRectF, stored);
        QFETCH(std::optional<QRect>, placed);
        const QList<QRect> screens{QRect(0, 0, 1440, 875), QRect(1440, 0, 1280, 800)};
        QCOMPARE(WidgetManager::fit(stored, screens), placed);
    }

    // Records that name no data folder are the default folder's, as earlier
    // versions wrote them: an instance on another folder neither reopens nor
    // replaces them, nor those of a third folder, and names its own folder.
    void eachFolderReopensAndReplacesItsOwn_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("the default folder") << false;
        QTest::newRow("another folder") << true;
    }
    void eachFolderReopensAndReplacesItsOwn()
    {
        QFETCH(bool, elsewhere);
        QTemporaryDir otherFolder; // outlives the store that writes into it
        FloatingHarness h;
        const QString earlier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString third = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QByteArray earlierRecord = storedRecord(earlier, u"featured:one"_s);
        const QByteArray thirdRecord = storedRecord(third, u"featured:two"_s, {}, u"/elsewhere/ü data"_s);
        h.store(array({earlierRecord, thirdRecord}));
        std::optional<test::ScopedEnv> named;
        WidgetManager &manager = startOn(h, elsewhere ? otherFolder.path() : QString(), named);
        QCOMPARE(manager.panels().keys(), elsewhere ? QList<QUuid>{} : QList{QUuid(earlier)});

        manager.open(SidebarItem::featured(u"three"_s));
        QMap<QString, QJsonObject> records;
        for (const QJsonValue record : storedArray(h))
            records.insert(record[u"item"_s].toString(), record.toObject());
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.value(u"featured:two"_s), QJsonDocument::fromJson(thirdRecord).object());
        if (elsewhere)
            QCOMPARE(records.value(u"featured:one"_s), QJsonDocument::fromJson(earlierRecord).object());
        else // reopened here, and written back as earlier versions wrote it
            QVERIFY(!records.value(u"featured:one"_s).contains(u"dataFolder"_s));
        const QJsonObject own = records.value(u"featured:three"_s);
        QVERIFY(!own.isEmpty());
        QCOMPARE(own[u"dataFolder"_s], elsewhere ? QJsonValue(QFileInfo(otherFolder.path()).canonicalFilePath())
                                                 : QJsonValue(QJsonValue::Undefined));
    }

    // Earlier versions named no folder in a record: its list says whose it
    // is. A named folder reopens it when its lists hold the list and the
    // default folder's do not (a folder copied from the default one would
    // take its widgets), and names itself in it from then on. The default
    // folder reopens every other, but not one whose list only a folder
    // named by another record holds. A record not reopened stays as it is.
    void aRecordThatNamesNoFolderReopensWhereItsListIs_data()
    {
        QTest::addColumn<bool>("named");        // the instance's folder is named, not the default one
        // The folders whose lists hold the record's list: this instance's
        // named one, the default one, one another record names, one none names.
        QTest::addColumn<QStringList>("holders");
        QTest::addColumn<bool>("isList");         // the record shows a list, not a collection
        QTest::addColumn<bool>("reopens");
        const QStringList none;
        QTest::newRow("named, its own list") << true << QStringList{u"this"_s} << true << true;
        QTest::newRow("named, its own and another folder's list")
            << true << QStringList{u"this"_s, u"other"_s} << true << true;
        QTest::newRow("named, a list the default folder holds too")
            << true << QStringList{u"this"_s, u"default"_s} << true << false;
        QTest::newRow("named, the default folder's list") << true << QStringList{u"default"_s} << true << false;
        QTest::newRow("named, another folder's list") << true << QStringList{u"other"_s} << true << false;
        QTest::newRow("named, a list nobody holds") << true << none << true << false;
        QTest::newRow("named, a collection") << true << none << false << false;
        QTest::newRow("default, its own list") << false << QStringList{u"default"_s} << true << true;
        QTest::newRow("default, its own and another folder's list")
            << false << QStringList{u"default"_s, u"other"_s} << true << true;
        QTest::newRow("default, another folder's list") << false << QStringList{u"other"_s} << true << false;
        QTest::newRow("default, a list nobody holds") << false << none << true << true;
        QTest::newRow("default, a list of a folder no record names")
            << false << QStringList{u"unnamed"_s} << true << true;
        QTest::newRow("default, a collection") << false << none << false << true;
    }
    void aRecordThatNamesNoFolderReopensWhereItsListIs()
    {
        QFETCH(bool, named);
        QFETCH(QStringList, holders);
        QFETCH(bool, isList);
        QFETCH(bool, reopens);
        QTemporaryDir namedFolder, otherFolder, unnamedFolder; // outlive the store that writes into them
        FloatingHarness h;
        const QUuid listId = QUuid::createUuid();
        QMap<QString, QString> folders{{u"default"_s, h.backend.data.path()},
                                       {u"other"_s, otherFolder.path()},
                                       {u"unnamed"_s, unnamedFolder.path()}};
        if (named)
            folders.insert(u"this"_s, namedFolder.path());
        for (auto folder = folders.begin(); folder != folders.end(); ++folder) {
            ComparisonList list = StoreHarness::makeList(u"Mine"_s, {u"AAPL"_s});
            ComparisonList another = StoreHarness::makeList(u"Another"_s, {u"MSFT"_s});
            // A folder that holds it has it among others, not first.
            list.id = holders.contains(folder.key()) ? listId : QUuid::createUuid();
            StoreHarness::writeFile(QDir(folder.value()).filePath(u"lists.json"_s),
                                    QJsonDocument(QJsonArray{another.toJson(), list.toJson()}).toJson());
        }
        const QString earlier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QByteArray earlierRecord =
            storedRecord(earlier, isList ? SidebarItem::list(listId).key() : u"featured:tech"_s);
        const QByteArray otherRecord = storedRecord(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                                    u"featured:two"_s, {}, QFileInfo(otherFolder.path()).canonicalFilePath());
        h.store(array({otherRecord, earlierRecord}));
        std::optional<test::ScopedEnv> namedEnv;
        WidgetManager &manager = startOn(h, named ? namedFolder.path() : QString(), namedEnv);
        QCOMPARE(manager.panels().keys(), reopens ? QList{QUuid(earlier)} : QList<QUuid>{});

        // A named folder names itself in the record it reopened at once, and
        // changes nothing else of it: an instance on the default folder that
        // starts now reads it as that folder's.
        h.backend.defaults->sync();
        const QByteArray onDisk = Defaults(h.backend.defaults->fileName()).value(WidgetConfig::defaultsKey).toByteArray();
        QJsonObject expected = QJsonDocument::fromJson(earlierRecord).object();
        if (named && reopens)
            expected.insert(u"dataFolder"_s, QFileInfo(namedFolder.path()).canonicalFilePath());
        QCOMPARE(QJsonDocument::fromJson(onDisk).array(),
                 (QJsonArray{QJsonDocument::fromJson(otherRecord).object(), expected}));

        manager.open(SidebarItem::featured(u"new"_s));
        QVERIFY(h.stored().contains(otherRecord));
        QList<QJsonObject> found;
        for (const QJsonValue record : storedArray(h))
            if (record[u"id"_s].toString() == earlier)
                found.append(record.toObject());
        QCOMPARE(found.size(), 1);
        if (!reopens)
            QVERIFY(h.stored().contains(earlierRecord));
        else if (named) // the named folder's from now on
            QCOMPARE(found.first()[u"dataFolder"_s].toString(), QFileInfo(namedFolder.path()).canonicalFilePath());
        else // the default folder's records name none, as before
            QVERIFY(!found.first().contains(u"dataFolder"_s));

        // Closed, it goes for good: no copy naming no folder comes back.
        manager.close(QUuid(earlier));
        QCOMPARE(h.stored().contains(earlier.toUtf8()), !reopens);
    }

    // Next to a record this version cannot read, the readable ones open; a
    // widget opened and every own widget closed keep it and another folder's
    // record as their texts are.
    void anUnreadableRecordAndAnotherFoldersStay_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("the default folder") << false;
        QTest::newRow("a named folder") << true;
    }
    void anUnreadableRecordAndAnotherFoldersStay()
    {
        QFETCH(bool, named);
        QTemporaryDir namedFolder;
        FloatingHarness h;
        const QByteArray unreadable = R"({"id": "newer-form", "item" : "list:x", "timeframe":"2W", "layout":{"rows":[1, 2]}})";
        const QByteArray otherRecord = R"({"timeframe":"5Y","id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","item":"featured:two","topN":3,"pinned":true,"dataFolder":"/elsewhere/ü data","spare": null})";
        const QString own = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QByteArray ownRecord =
            storedRecord(own, u"featured:one"_s, {}, named ? QFileInfo(namedFolder.path()).canonicalFilePath() : QString());
        h.store(array({unreadable, ownRecord, otherRecord}));
        std::optional<test::ScopedEnv> namedEnv;
        WidgetManager &manager = startOn(h, named ? namedFolder.path() : QString(), namedEnv);
        QCOMPARE(manager.panels().keys(), QList{QUuid(own)});

        manager.open(SidebarItem::featured(u"three"_s));
        QCOMPARE(manager.panels().size(), 2);
        QVERIFY(h.stored().contains(unreadable));
        QVERIFY(h.stored().contains(otherRecord));
        QCOMPARE(storedArray(h).size(), 4);

        for (const QUuid &id : manager.panels().keys())
            manager.close(id);
        QCOMPARE(h.stored(), array({unreadable, otherRecord}));
    }

    // Restoring writes nothing: fitted frames and odd counts stay stored as they were.
    void restoringWritesNothing()
    {
        FloatingHarness h;
        const QString a = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString b = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        h.store(array({R"({"id":")" + a.toUtf8() + R"(","item":"featured:one","timeframe":"1Y","topN":-3,"pinned":true,"frame":[[-500,-300],[12000,9000]]})",
                       storedRecord(b, u"featured:two"_s, u"[[1402,849],[380,260]]"_s)}));
        const QByteArray original = h.stored();
        QSignalSpy writes(h.backend.defaults.get(), &Defaults::changed);
        h.setFeature(true);
        WidgetManager &manager = h.make();
        manager.attach(h.backend.open());
        QCOMPARE(manager.panels().size(), 2);
        QCOMPARE(h.panel(QUuid(a)).frame(), QRect(0, 0, 1440, 875));
        QCOMPARE(h.panel(QUuid(b)).frame(), QRect(1060, 615, 380, 260));
        QCOMPARE(h.panel(QUuid(a)).model().topN(), -3);
        QCOMPARE(h.stored(), original);
        for (const QList<QVariant> &write : writes)
            QVERIFY(write.value(0).toString() != WidgetConfig::defaultsKey);

        // The next save carries the count as it was.
        h.panel(QUuid(b)).model().setTimeframe(Timeframe::fiveYear);
        for (const QJsonValue &record : storedArray(h))
            if (record[u"id"_s].toString() == a)
                QCOMPARE(record[u"topN"_s].toInt(), -3);
    }
};

} // namespace kv

QTEST_MAIN(kv::WidgetManagerTest)
#include "tst_widgetmanager.moc"
