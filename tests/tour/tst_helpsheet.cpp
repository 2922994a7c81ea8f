/*
 * Tests for the help sheet, the help button, the sidebar's tour row and the tour window. Some
 * tests build one widget directly; others launch a ShellHarness and drive the whole app with QTest
 * mouse and key events. The checks cover the shown texts, the accessibility tree, focus, the
 * painted contrast, and which windows the store and the app hold. Setting a help topic on the
 * store makes the main window show the sheet; closing the sheet clears the topic. The Tour helpers
 * that choose windows are checked against a WindowRegistry of their own, apart from the app's
 * shared one.
 */
#include "TourFixture.h"
#include "shell/ShellHarness.h"

#include "model/Contrast.h"
#include "support/PaintedText.h"
#include "ui/common/Appearance.h"
#include "ui/common/HelpButton.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/WindowRegistry.h"
#include "ui/shell/AppMenus.h"
#include "ui/tour/HelpSheet.h"
#include "ui/tour/Tour.h"
#include "ui/tour/TourView.h"
#include "ui/tour/TourWidgets.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace kv;
using namespace kv::test;
using namespace kv::tour;
using namespace Qt::StringLiterals;

class TestHelpSheet : public QObject {
    Q_OBJECT

private slots:
    void sheetShowsTheTopic_data()
    {
        QTest::addColumn<int>("topic");
        // One row per topic, named by its raw value; the topic goes through the column as an int
        // and is cast back when fetched.
        for (HelpTopic t : helpTopic::allCases)
            QTest::newRow(qPrintable(rawValue(t))) << int(t);
    }
    void sheetShowsTheTopic()
    {
        QFETCH(int, topic);
        const auto t = HelpTopic(topic);
        const HelpTopicContent c = content(t, shortcutText);
        QWidget parent;
        HelpSheetDialog dialog(t, &parent);
        HelpSheet *sheet = dialog.sheet();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The sheet keeps its fixed width once shown, whatever the topic's text length.
        QCOMPARE(sheet->width(), HelpSheet::sheetWidth);

        // Expected order: title, summary, each detail, then an "EXAMPLE" heading with the example
        // when the topic has one, and the why line last. A topic with two details and an example
        // gives seven labels.
        QStringList expected = {c.title, c.summary};
        expected += c.details;
        if (c.example)
            expected << u"EXAMPLE"_s << *c.example;
        expected << *c.why;
        QCOMPARE(labelTexts(sheet), expected);
        // A screen reader reads the same texts, the dialog by its topic.
        QCOMPARE(accessibleTexts(&dialog), expected);
        QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->text(QAccessible::Name), c.title);
        // The "example" child is present exactly when the content has an example, so a topic
        // without one leaves no empty box behind.
        QCOMPARE(sheet->findChild<QWidget *>(u"example"_s) != nullptr, c.example.has_value());
        // Every paragraph at its whole wrapped height, inside the sheet.
        for (TourLabel *label : sheet->findChildren<TourLabel *>()) {
            // A label shorter than its heightForWidth at its own width would clip its last wrapped
            // lines.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            // Both rectangles are in the sheet's coordinates, so no label may stick out past any
            // edge.
            QVERIFY(QRect(QPoint(0, 0), sheet->size()).contains(QRect(label->mapTo(sheet, QPoint()), label->size())));
        }
        QCOMPARE(sheet->doneButton()->text(), u"Done"_s);
        QCOMPARE(sheet->tourButton()->text(), u"Take the Tour"_s);
    }

    // The brand-blue "why" line reads at 4.5 : 1 on the sheet in both
    // appearances.
    void whyLineReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void whyLineReads()
    {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        // The guard puts the palette back even when a check fails, so the dark palette never leaks
        // into later tests.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        // The light row keeps the palette the app already had.
        QApplication::setPalette(dark ? Appearance::darkPalette() : before);
        // The first topic stands for all; the test needs it to have a why line.
        const HelpTopic topic = helpTopic::allCases.front();
        const HelpTopicContent c = content(topic, shortcutText);
        QVERIFY(c.why);
        QWidget parent;
        HelpSheetDialog dialog(topic, &parent);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<TourLabel *> labels = dialog.sheet()->findChildren<TourLabel *>();
        const auto why = std::ranges::find_if(labels, [&](const TourLabel *l) { return l->text() == *c.why; });
        QVERIFY(why != labels.cend());
        const QImage image = dialog.grab().toImage();
        // The grab is saved to the temp folder, so a failing ratio can be looked at by eye.
        image.save(QDir::temp().filePath(dark ? u"kv-help-sheet-dark.png"_s : u"kv-help-sheet-light.png"_s));
        // The why label's rect is mapped into the dialog's coordinates, because the image is a
        // grab of the whole dialog.
        const PaintedText text = paintedText(image, QRect((*why)->mapTo(&dialog, QPoint()), (*why)->size()));
        QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(text.describe()));
    }

    void helpButton()
    {
        ShellHarness shell;
        shell.launch();
        Store &store = shell.store();
        HelpButton button(store, HelpTopic::sharpe, 12);
        QCOMPARE(button.toolTip(), u"Learn about Sharpe ratio"_s);
        QCOMPARE(button.accessibleName(), u"Help: Sharpe ratio"_s);
        QCOMPARE(button.glyphSize(), 14.0);
        QVERIFY(button.focusPolicy() & Qt::TabFocus);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        // Enter and leave events are sent directly, so hovering is tested without moving the real
        // cursor.
        QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), QPointF(8, 8));
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(button.hovering());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        QVERIFY(!button.hovering());

        // Only the circle takes the click: the corner does not.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(!store.helpTopic());
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        QCOMPARE(store.helpTopic(), HelpTopic::sharpe);
        // The topic is cleared first, so the check after Space proves the key worked and not the
        // earlier click.
        store.setHelpTopic(std::nullopt);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(store.helpTopic(), HelpTopic::sharpe);
    }

    void sheetClosesEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        // Focus starts on Done and each Tab moves it once: an odd count lands on Take the Tour,
        // and two come back round to Done.
        QTest::addColumn<int>("tabs");
        QTest::newRow("Done") << u"done"_s << 0;
        QTest::newRow("Return") << u"return"_s << 0;
        QTest::newRow("Return on Take the Tour") << u"return"_s << 1;
        QTest::newRow("Return after a round of Tab") << u"return"_s << 2;
        QTest::newRow("Enter") << u"enter"_s << 3;
        QTest::newRow("Escape") << u"escape"_s << 0;
    }
    void sheetClosesEveryWay()
    {
        QFETCH(QString, how);
        QFETCH(int, tabs);
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        Store &store = shell.store();
        store.setHelpTopic(HelpTopic::volatility);
        QDialog *dialog = window.helpSheet();
        QVERIFY(dialog && dialog->isVisible());
        // A dialog's frame, opened with "Done" focused and drawn as the default.
        QCOMPARE(dialog->windowType(), Qt::Dialog);
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        auto *sheet = dialog->findChild<HelpSheet *>();
        // Focus can arrive only after the dialog is activated, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), sheet->doneButton(), 10000);
        QVERIFY(sheet->doneButton()->isDefault());
        QVERIFY(!sheet->tourButton()->isDefault());
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (tabs % 2)
            QCOMPARE(QApplication::focusWidget(), sheet->tourButton());
        // Done stays the default even when Take the Tour has focus, so Return or Enter there still
        // closes the sheet without opening the tour.
        QVERIFY(sheet->doneButton()->isDefault());
        if (how == u"done"_s)
            QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        else if (how == u"escape"_s)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::keyClick(QApplication::focusWidget(), how == u"enter"_s ? Qt::Key_Enter : Qt::Key_Return);
        // The topic is cleared at once; the dialog itself goes away later, hence the wait below.
        QVERIFY(!store.helpTopic());
        QTRY_VERIFY_WITH_TIMEOUT(!window.helpSheet(), 10000);
        QVERIFY(!shell.app->tourWindow());
    }

    // "Take the Tour": the sheet has let go of its topic before the tour opens.
    void takeTheTour()
    {
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        Store &store = shell.store();
        store.setHelpTopic(HelpTopic::cagr);
        std::optional<bool> topicWhenTourOpened;
        QObject watch;
        // The first time a tour entry appears in the registry, this records whether the store
        // still held a topic; later changes leave that record alone.
        connect(&WindowRegistry::shared(), &WindowRegistry::windowsChanged, &watch, [&] {
            for (const auto &entry : WindowRegistry::shared().entries())
                if (!topicWhenTourOpened && entry.kind == WindowKind::tour)
                    topicWhenTourOpened = store.helpTopic().has_value();
        });
        QTest::mouseClick(window.helpSheet()->findChild<HelpSheet *>()->tourButton(), Qt::LeftButton);
        QVERIFY(!store.helpTopic());
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->tourWindow() && shell.app->tourWindow()->isVisible(), 10000);
        QVERIFY(topicWhenTourOpened.has_value());
        QCOMPARE(*topicWhenTourOpened, false);
        QTRY_VERIFY_WITH_TIMEOUT(!window.helpSheet(), 10000);

        // A second open raises the same window where it stands (lined up
        // with the main window as far as this small screen has room).
        QPointer<TourWindow> first = shell.app->tourWindow();
        const QRect placed = first->geometry();
        shell.app->openTour();
        QCOMPARE(shell.app->tourWindow(), first.data());
        // Waiting, because the window may be moved after showing; it must settle back where it
        // was.
        QTRY_COMPARE_WITH_TIMEOUT(first->geometry(), placed, 10000);
    }

    void sidebarRowOpensTheTour_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("Return") << true;
    }
    void sidebarRowOpensTheTour()
    {
        QFETCH(bool, byKeyboard);
        ShellHarness shell;
        shell.launch();
        auto *row = shell.window().findChild<SidebarTourButton *>();
        QVERIFY(row && row->isVisible());
        QCOMPARE(row->text(), u"Take the Tour"_s);
        QCOMPARE(row->toolTip(), u"Open the tour"_s);
        // The row's fill opacity for each of the two states, as fixed values.
        QCOMPARE(SidebarTourButton::fillOpacity(false), 0.10);
        QCOMPARE(SidebarTourButton::fillOpacity(true), 0.16);
        if (byKeyboard) {
            // A Tab focus reason first, as a keyboard user arrives at the row.
            row->setFocus(Qt::TabFocusReason);
            QTest::keyClick(row, Qt::Key_Return);
        } else {
            QTest::mouseClick(row, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->tourWindow() && shell.app->tourWindow()->isVisible(), 10000);
    }

    // The row's focus ring shows when the keyboard brought the focus, not after a click.
    void sidebarRowRingForKeyboardFocusOnly()
    {
        ShellHarness shell;
        shell.launch();
        auto *row = shell.window().findChild<SidebarTourButton *>();
        QVERIFY(QTest::qWaitForWindowActive(&shell.window()));
        const auto picture = [row] {
            // Sending a leave before each grab removes any hover highlight, so only focus can tell
            // two pictures apart.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(row, &leave);
            return row->grab().toImage();
        };
        const QImage plain = picture();
        QTest::mousePress(row, Qt::LeftButton);
        QVERIFY(row->hasFocus());
        // Taken while the button is still pressed, with focus brought by the mouse: it must match
        // the plain picture.
        const QImage clicked = picture();
        QTest::mouseRelease(row, Qt::LeftButton);
        QCOMPARE(clicked, plain);
        row->clearFocus();
        // The focus is cleared first so that setting it again really carries a Tab reason.
        row->setFocus(Qt::TabFocusReason);
        QVERIFY(picture() != plain);
    }

    // Each opening of the tour starts at the top with no control focused,
    // whichever way it is opened.
    void freshTourEachTime_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("sidebar row") << u"row"_s;
        QTest::newRow("menu") << u"menu"_s;
        QTest::newRow("help sheet") << u"sheet"_s;
    }
    void freshTourEachTime()
    {
        QFETCH(QString, how);
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        const auto open = [&] {
            if (how == u"row"_s) {
                QTest::mouseClick(window.findChild<SidebarTourButton *>(), Qt::LeftButton);
            } else if (how == u"menu"_s) {
                window.menus().action(u"tour"_s)->trigger();
            } else {
                shell.store().setHelpTopic(HelpTopic::periods);
                QTest::mouseClick(window.helpSheet()->findChild<HelpSheet *>()->tourButton(), Qt::LeftButton);
            }
        };
        open();
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->tourWindow() && shell.app->tourWindow()->isVisible(), 10000);
        TourWindow *tour = shell.app->tourWindow();
        QScrollBar *bar = tour->view()->scrollArea()->verticalScrollBar();
        // A range over 1000 makes scrolling to the end a real move, so a value of 0 after
        // reopening shows a reset.
        QVERIFY(bar->maximum() > 1000);
        bar->setValue(bar->maximum());
        auto *start = tour->findChild<QPushButton *>(u"startComparing"_s);
        // A mouse reason, as a click would give, leaves focus on a control deep in the page.
        start->setFocus(Qt::MouseFocusReason);
        QCOMPARE(tour->focusWidget(), start);
        // Closing only hides the tour; the same window comes back on the next open.
        tour->close();
        QVERIFY(!tour->isVisible());

        open();
        QTRY_VERIFY_WITH_TIMEOUT(tour->isVisible(), 10000);
        QCOMPARE(shell.app->tourWindow(), tour);
        QCOMPARE(bar->value(), 0);
        QVERIFY(tour->focusWidget() != start);
        // The reopened tour focuses its scroll area rather than the last focused control.
        QCOMPARE(tour->focusWidget(), tour->view()->scrollArea());
    }

    void tourClosesByKeyboard_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << (Qt::CTRL | Qt::Key_W);
    }
    void tourClosesByKeyboard()
    {
        QFETCH(QKeyCombination, keys);
        ShellHarness shell;
        shell.launch();
        shell.app->openTour();
        TourWindow *tour = shell.app->tourWindow();
        QVERIFY(QTest::qWaitForWindowActive(tour));
        // The combination is split, since keyClick takes the key and its modifiers separately.
        QTest::keyClick(tour, keys.key(), keys.keyboardModifiers());
        QTRY_VERIFY_WITH_TIMEOUT(!tour->isVisible(), 10000);
        // Closing the tour leaves the main window open.
        QVERIFY(shell.window().isVisible());
    }

    // "Take the Tour" brings a minimised tour back; "Start Comparing" a
    // minimised main window, by Return too.
    void minimisedWindowsComeBack()
    {
        ShellHarness shell;
        shell.launch();
        shell.app->openTour();
        TourWindow *tour = shell.app->tourWindow();
        QVERIFY(QTest::qWaitForWindowExposed(tour));
        tour->showMinimized();
        QVERIFY(tour->isMinimized());
        // A second openTour on a minimised tour restores it rather than opening a new one.
        shell.app->openTour();
        QVERIFY(!tour->isMinimized());

        MainWindow &window = shell.window();
        window.showMinimized();
        QVERIFY(window.isMinimized());
        auto *start = tour->findChild<QPushButton *>(u"startComparing"_s);
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isMinimized(), 10000);
        QVERIFY(tour->isVisible());
    }

    // With no main window left, "Start Comparing" opens one.
    void startComparingOpensAMainWindow()
    {
        ShellHarness shell;
        shell.launch();
        shell.app->openTour();
        TourWindow *tour = shell.app->tourWindow();
        QPointer<MainWindow> first = &shell.window();
        first->close();
        // The QPointer turns null once the closed main window is deleted.
        QTRY_VERIFY_WITH_TIMEOUT(!first, 10000);
        QVERIFY(!shell.app->mainWindow());
        // Closing the only main window while the tour is open leaves shell.quits at 0.
        QCOMPARE(shell.quits, 0);
        QTest::mouseClick(tour->findChild<QPushButton *>(u"startComparing"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->mainWindow() && shell.app->mainWindow()->isVisible(), 10000);
        QVERIFY(tour->isVisible());
    }

    void windowRules_data()
    {
        QTest::addColumn<QString>("identifier");
        // The rows show the match is case-sensitive and that a name beginning with "tour" counts.
        QTest::addColumn<bool>("tour");
        QTest::newRow("tour") << u"tour"_s << true;
        QTest::newRow("prefix") << u"tour-1"_s << true;
        QTest::newRow("upper case") << u"Tour"_s << false;
        QTest::newRow("none") << QString() << false;
        QTest::newRow("other") << u"main"_s << false;
    }
    void windowRules()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, tour);
        QWidget window;
        window.setObjectName(identifier);
        QCOMPARE(Tour::belongsToTour(&window), tour);
    }

    // Panels never stand for the main window; a hidden window is skipped
    // when opening the tour but brought back by "Start Comparing".
    void mainWindowChoice()
    {
        WindowRegistry registry;
        // A tool window registered as a main window, so the test shows its kind alone does not
        // make it one.
        QWidget panel(nullptr, Qt::Tool);
        QWidget tourWindow;
        tourWindow.setObjectName(u"tour"_s);
        // Registered as a main window but never shown.
        QWidget hidden;
        QWidget main;
        registry.add(&panel, WindowKind::main);
        registry.add(&tourWindow, WindowKind::tour);
        registry.add(&hidden, WindowKind::main);
        registry.add(&main, WindowKind::main);
        for (QWidget *w : {&panel, &tourWindow, &main})
            w->show();
        // Of the visible windows, only the ordinary main one is chosen, not the tool panel or the
        // tour.
        QCOMPARE(Tour::mainWindow(registry), &main);
        main.hide();
        // With the main one hidden, nothing is left: neither the hidden window nor the panel
        // stands in.
        QCOMPARE(Tour::mainWindow(registry), nullptr);
        int mainWindowsOpened = 0;
        const auto openMain = [&] { ++mainWindowsOpened; };
        // The hidden main window is shown again instead of a new one being opened through the
        // callback.
        Tour::showComparison(registry, openMain);
        QVERIFY(hidden.isVisible());
        QCOMPARE(mainWindowsOpened, 0);

        int opened = 0;
        // Opening the tour calls its callback once and places the tour at the main window's
        // position, here the window just shown again.
        Tour::open([&] { ++opened; }, registry);
        QCOMPARE(opened, 1);
        QCOMPARE(tourWindow.pos(), hidden.pos());
    }
};

QTEST_MAIN(TestHelpSheet)
#include "tst_helpsheet.moc"
