#include "TourFixture.h"
#include "shell/ShellHarness.h"

#include "ui/common/HelpButton.h"
#include "ui/common/WindowRegistry.h"
#include "ui/tour/HelpSheet.h"
#include "ui/tour/Tour.h"
#include "ui/tour/TourWidgets.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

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
        for (HelpTopic t : helpTopic::allCases)
            QTest::newRow(qPrintable(rawValue(t))) << int(t);
    }
    void sheetShowsTheTopic()
    {
        QFETCH(int, topic);
        const auto t = HelpTopic(topic);
        const HelpTopicContent c = content(t);
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto *sheet = new HelpSheet(t);
        layout->addWidget(sheet);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(sheet->width(), HelpSheet::sheetWidth);

        QStringList expected = {c.title, c.summary};
        expected += c.details;
        if (c.example)
            expected << u"EXAMPLE"_s << *c.example;
        expected << *c.why;
        QCOMPARE(labelTexts(sheet), expected);
        QCOMPARE(sheet->findChild<QWidget *>(u"example"_s) != nullptr, c.example.has_value());
        // Every paragraph at its whole wrapped height, inside the sheet.
        for (TourLabel *label : sheet->findChildren<TourLabel *>()) {
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            QVERIFY(QRect(QPoint(0, 0), sheet->size()).contains(QRect(label->mapTo(sheet, QPoint()), label->size())));
        }
        QVERIFY(sheet->doneButton()->isDefault());
        QCOMPARE(sheet->doneButton()->text(), u"Done"_s);
        QCOMPARE(sheet->tourButton()->text(), u"Take the Tour"_s);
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
        store.setHelpTopic(std::nullopt);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(store.helpTopic(), HelpTopic::sharpe);
    }

    void sheetClosesEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Done") << u"done"_s;
        QTest::newRow("Return") << u"return"_s;
        QTest::newRow("Escape") << u"escape"_s;
    }
    void sheetClosesEveryWay()
    {
        QFETCH(QString, how);
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        Store &store = shell.store();
        store.setHelpTopic(HelpTopic::volatility);
        QDialog *dialog = window.helpSheet();
        QVERIFY(dialog && dialog->isVisible());
        auto *sheet = dialog->findChild<HelpSheet *>();
        if (how == u"done"_s)
            QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        else
            QTest::keyClick(dialog, how == u"return"_s ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(!store.helpTopic());
        QTRY_VERIFY(!window.helpSheet());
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
        connect(&WindowRegistry::shared(), &WindowRegistry::windowsChanged, &watch, [&] {
            for (const auto &entry : WindowRegistry::shared().entries())
                if (!topicWhenTourOpened && entry.kind == WindowKind::tour)
                    topicWhenTourOpened = store.helpTopic().has_value();
        });
        QTest::mouseClick(window.helpSheet()->findChild<HelpSheet *>()->tourButton(), Qt::LeftButton);
        QVERIFY(!store.helpTopic());
        QTRY_VERIFY(shell.app->tourWindow() && shell.app->tourWindow()->isVisible());
        QVERIFY(topicWhenTourOpened.has_value());
        QCOMPARE(*topicWhenTourOpened, false);
        QTRY_VERIFY(!window.helpSheet());

        // A second open raises the same window.
        QPointer<TourWindow> first = shell.app->tourWindow();
        shell.app->openTour();
        QCOMPARE(shell.app->tourWindow(), first.data());
        QCOMPARE(first->pos(), window.pos());
    }

    void sidebarRowOpensTheTour()
    {
        ShellHarness shell;
        shell.launch();
        auto *row = shell.window().findChild<SidebarTourButton *>();
        QVERIFY(row && row->isVisible());
        QCOMPARE(row->text(), u"Take the Tour"_s);
        QCOMPARE(row->toolTip(), u"Open the tour in a new tab"_s);
        QCOMPARE(SidebarTourButton::fillOpacity(false), 0.10);
        QCOMPARE(SidebarTourButton::fillOpacity(true), 0.16);
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(shell.app->tourWindow() && shell.app->tourWindow()->isVisible());
    }

    void windowRules_data()
    {
        QTest::addColumn<QString>("identifier");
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
        QWidget panel(nullptr, Qt::Tool);
        QWidget tourWindow;
        tourWindow.setObjectName(u"tour"_s);
        QWidget hidden;
        QWidget main;
        registry.add(&panel, WindowKind::main);
        registry.add(&tourWindow, WindowKind::tour);
        registry.add(&hidden, WindowKind::main);
        registry.add(&main, WindowKind::main);
        for (QWidget *w : {&panel, &tourWindow, &main})
            w->show();
        QCOMPARE(Tour::mainWindow(registry), &main);
        main.hide();
        QCOMPARE(Tour::mainWindow(registry), nullptr);
        Tour::showComparison(registry);
        QVERIFY(hidden.isVisible());

        int opened = 0;
        Tour::open([&] { ++opened; }, registry);
        QCOMPARE(opened, 1);
        QCOMPARE(tourWindow.pos(), hidden.pos());
    }
};

QTEST_MAIN(TestHelpSheet)
#include "tst_helpsheet.moc"
