/*
 * Checks the application's menus against what a reader sees. It launches the app in-process
 * through ShellHarness, renders the menus to text with shown(), and sends key clicks to the main
 * window. It then checks the effects on the Store, the AppNotifier signals and WindowRegistry. The
 * features flag adds and removes the chart-copy and widget items, and each test builds its own
 * harness.
 */
#include "ShellHarness.h"
#include "support/UrlRecorder.h"

#include "ui/common/AppNotifier.h"
#include "ui/common/WindowRegistry.h"
#include "ui/shell/AppMenus.h"
#include "ui/floating/WidgetManager.h"
#include "ui/page/PillButton.h"
#include "ui/page/SectionJumpBar.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QSignalSpy>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// The menu as a reader sees it: titles with their keys, "-" for a divider.
QStringList shown(const QMenu *menu)
{
    // Separators become "-", and items without a key show their text. Otherwise the native key
    // text is appended, so "Refresh" with Ctrl+R reads "Refresh Ctrl+R". A tab in the text is
    // turned into a space instead, and the shortcut is not appended.
    QStringList items;
    for (const QAction *item : menu->actions()) {
        if (item->isSeparator())
            items << u"-"_s;
        else if (item->shortcut().isEmpty())
            items << item->text();
        else
            items << (item->text().contains(u'\t') // a menu then shows the text's key, not its own
                          ? QString(item->text()).replace(u'\t', u' ')
                          : item->text() + u" "_s + item->shortcut().toString(QKeySequence::NativeText));
    }
    return items;
}

void press(QWidget &window, QKeyCombination keys)
{
    // Splits the combination for keyClick: Qt::CTRL | Qt::Key_4 becomes Key_4 with
    // ControlModifier.
    QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
}

} // namespace

class TestAppMenus : public QObject {
    Q_OBJECT

    // A launched application with one list of tickers, loaded, its window active.
    void launchWithList(ShellHarness &shell, bool features)
    {
        // The window must be active so shortcuts reach it. A loaded comparison gives the keys
        // below a selected list to act on.
        shell.backend.writeLists({StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s})});
        shell.setFeatures(features);
        shell.launch();
        QVERIFY(QTest::qWaitForWindowActive(&shell.window()));
        QTRY_VERIFY_WITH_TIMEOUT(shell.store().comparison().has_value(), backgroundLimitMs);
        shell.settle();
    }

private slots:
    void menusAsListed()
    {
        ShellHarness shell;
        shell.setFeatures(true);
        shell.launch();
        AppMenus &menus = shell.window().menus();

        QCOMPARE(shown(menus.fileMenu()).first(), u"New Comparison List Ctrl+N"_s);
        // With features on there are 22 entries, and 5Y, 10Y and 20Y carry no key.
        QCOMPARE(shown(menus.compareMenu()),
                 (QStringList{u"Jump to List…"_s, u"Add Tickers… Ctrl+K"_s, u"Refresh Ctrl+R"_s, u"-"_s,
                              u"1D Ctrl+1"_s, u"3D Ctrl+2"_s, u"1W Ctrl+3"_s, u"1M Ctrl+4"_s, u"3M Ctrl+5"_s,
                              u"6M Ctrl+6"_s, u"YTD Ctrl+7"_s, u"1Y Ctrl+8"_s, u"3Y Ctrl+9"_s, u"5Y"_s, u"10Y"_s,
                              u"20Y"_s, u"-"_s, u"Log Scale Ctrl+Shift+L"_s, u"Copy Chart Image Ctrl+Shift+C"_s,
                              u"-"_s, u"New Floating Widget Ctrl+Alt+N"_s,
                              u"Show Widgets from Any App Ctrl+Alt+Super+E"_s}));
        QCOMPARE(shown(menus.helpMenu()), (QStringList{u"Kestrelview Tour"_s, u"Contact Support…"_s, u"-"_s,
                                                       u"About Kestrelview"_s, u"Check for Updates…"_s}));
        QVERIFY(menus.action(u"logScale"_s)->isCheckable());
        // No update feed in this build: the item is there, disabled.
        QVERIFY(!menus.action(u"checkForUpdates"_s)->isEnabled());
    }

    void featureItemsComeAndGoWithTheirFlags()
    {
        ShellHarness shell;
        shell.launch();
        AppMenus &menus = shell.window().menus();
        Store &store = shell.store();
        QCOMPARE(shown(menus.compareMenu()).last(), u"Log Scale Ctrl+Shift+L"_s);
        // Without features the menu stops at Log Scale with 18 entries. The flag adds four: Copy
        // Chart Image, a divider, New Floating Widget and Show Widgets.
        QCOMPARE(shown(menus.compareMenu()).size(), 18);

        shell.setFeatures(true);
        QStringList items = shown(menus.compareMenu());
        QCOMPARE(items.size(), 22);
        QVERIFY(items.contains(u"Copy Chart Image Ctrl+Shift+C"_s));
        QCOMPARE(items.last(), u"Show Widgets from Any App Ctrl+Alt+Super+E"_s);

        // Enabled states follow the store.
        store.setSelection(std::nullopt);
        store.refresh(false);
        QVERIFY(!menus.action(u"copyChartImage"_s)->isEnabled());
        QVERIFY(!menus.action(u"newWidget"_s)->isEnabled());
        QVERIFY(menus.action(u"showWidgets"_s)->isEnabled());

        shell.setFeatures(false);
        QCOMPARE(shown(menus.compareMenu()).size(), 18);
        QCOMPARE(shown(menus.compareMenu()).last(), u"Log Scale Ctrl+Shift+L"_s);
    }

    void keysDriveTheStore()
    {
        ShellHarness shell;
        launchWithList(shell, false);
        MainWindow &window = shell.window();
        Store &store = shell.store();
        // Dereferences the selection, so it needs the list that launchWithList selects.
        auto preset = [&store] { return store.list(*store.selection())->preset; };

        // The number keys pick presets in menu order: Ctrl+4 is 1M, Ctrl+9 is 3Y and Ctrl+1 is 1D.
        press(window, Qt::CTRL | Qt::Key_4);
        QCOMPARE(preset(), Timeframe::oneMonth);
        press(window, Qt::CTRL | Qt::Key_9);
        QCOMPARE(preset(), Timeframe::threeYear);
        press(window, Qt::CTRL | Qt::Key_1);
        QCOMPARE(preset(), Timeframe::oneDay);
        shell.settle();

        // Refresh reloads even what is cached.
        shell.backend.market.clearRequests();
        press(window, Qt::CTRL | Qt::Key_R);
        QVERIFY(store.isLoading());
        shell.settle();
        QCOMPARE(shell.backend.prices(), 1);

        QSignalSpy focus(&AppNotifier::shared(), &AppNotifier::focusTickerField);
        press(window, Qt::CTRL | Qt::Key_K);
        QCOMPARE(focus.size(), 1);

        const auto lists = store.lists().size();
        press(window, Qt::CTRL | Qt::Key_N);
        QCOMPARE(store.lists().size(), lists + 1);
    }

    void logScaleIsToggledAndRemembered()
    {
        ShellHarness shell;
        launchWithList(shell, false);
        MainWindow &window = shell.window();
        QAction *logScale = window.menus().action(u"logScale"_s);
        // The action and the store stay in step both ways: the key and trigger() change the store,
        // and setLogScale() changes the check mark.
        QVERIFY(!shell.store().logScale() && !logScale->isChecked());

        press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_L);
        QVERIFY(shell.store().logScale());
        QVERIFY(logScale->isChecked());

        shell.store().setLogScale(false);
        QVERIFY(!logScale->isChecked());
        logScale->trigger();
        QVERIFY(shell.store().logScale());

        // The next launch starts with it.
        shell.app.reset();
        shell.launch();
        QVERIFY(shell.store().logScale());
        QVERIFY(shell.window().menus().action(u"logScale"_s)->isChecked());
    }

    void featureKeysOnlyWhileTheFeatureIsOn()
    {
        ShellHarness shell;
        launchWithList(shell, false);
        MainWindow &window = shell.window();
        QSignalSpy copied(&AppNotifier::shared(), &AppNotifier::copyChartImage);

        // With features off, both keys do nothing: no copy signal and no widget window.
        press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_C);
        press(window, Qt::CTRL | Qt::ALT | Qt::Key_N);
        QCOMPARE(copied.size(), 0);
        QVERIFY(!WindowRegistry::shared().isOpen(WindowKind::widget));

        shell.setFeatures(true);
        QVERIFY(window.menus().action(u"copyChartImage"_s)->isEnabled());
        press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_C);
        QCOMPARE(copied.size(), 1);

        press(window, Qt::CTRL | Qt::ALT | Qt::Key_N);
        QVERIFY(WindowRegistry::shared().isOpen(WindowKind::widget));
        QCOMPARE(shell.app->widgets().panels().size(), 1);
        // The new panel shows the list that is currently selected.
        QCOMPARE(shell.app->widgets().panels().first()->model().item(), *shell.store().selection());

        // Turning the feature off closes the panels.
        shell.setFeatures(false);
        // Panels close asynchronously, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!WindowRegistry::shared().isOpen(WindowKind::widget), 10000);
    }

    void theJumpBarsWidgetItemOpensAWidget()
    {
        ShellHarness shell;
        launchWithList(shell, true);
        auto *bar = shell.window().findChild<SectionJumpBar *>();
        QVERIFY(bar);
        // The jump bar's last pill is the widget item when features are on.
        PillButton *widget = bar->items().last();
        QCOMPARE(widget->text(), u"Widget"_s);
        widget->click();
        QCOMPARE(shell.app->widgets().panels().size(), 1);
        QCOMPARE(shell.app->widgets().panels().first()->model().item(), *shell.store().selection());
        // "Show Widgets from Any App" brings them forward without adding one.
        shell.window().menus().action(u"showWidgets"_s)->trigger();
        QCOMPARE(shell.app->widgets().panels().size(), 1);
    }

    void helpCommands()
    {
        ShellHarness shell;
        shell.launch();
        AppMenus &menus = shell.window().menus();

        // Records mailto URLs, so the support action is seen to open exactly one.
        UrlRecorder opened(u"mailto"_s);
        menus.action(u"contactSupport"_s)->trigger();
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(opened.urls.first().path(), u"support@kestrelview.com"_s);

        QSignalSpy jump(&AppNotifier::shared(), &AppNotifier::openQuickJump);
        menus.action(u"jumpToList"_s)->trigger();
        QCOMPARE(jump.size(), 1);

        menus.action(u"tour"_s)->trigger();
        QVERIFY(shell.app->tourWindow() && shell.app->tourWindow()->isVisible());
        QCOMPARE(WindowRegistry::shared().firstVisible(WindowKind::tour), shell.app->tourWindow());
        // A second trigger must not add a tour window: the registry holds only the main window and
        // the first tour.
        menus.action(u"tour"_s)->trigger();
        QCOMPARE(WindowRegistry::shared().entries().size(), 2); // the main window and one tour
    }
};

QTEST_MAIN(TestAppMenus)
#include "tst_appmenus.moc"
