#include "floating/FloatingHarness.h"

#include "model/Contrast.h"
#include "model/Format.h"
#include "service/NetworkAccess.h"
#include "store/Store.h"
#include "support/AccessibleTree.h"
#include "support/PaintedText.h"
#include "ui/common/Appearance.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/WindowRegistry.h"
#include "ui/floating/FloatingWidgetView.h"
#include "ui/floating/WidgetPanel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace kv {

using test::FakeMarket;
using test::FloatingHarness;
using test::StoreHarness;

namespace {

// Real panels over a real store against the fake market.
struct Widgets {
    explicit Widgets(WidgetManager::Environment environment = {}, const QList<ComparisonList> &more = {})
        : h(environment)
    {
        h.backend.writeLists(QList<ComparisonList>{alpha, beta} + more);
        h.setFeature(true);
        store = &h.backend.open();
        manager = std::make_unique<WidgetManager>(WidgetManager::Setup{.flags = h.flags.get(),
                                                                      .defaults = h.backend.defaults.get(),
                                                                      .environment = environment,
                                                                      .hotKey = h.hotKey,
                                                                      .screens = [this] { return h.screens; }});
        manager->attach(*store);
    }
    WidgetPanel &open(const SidebarItem &item)
    {
        manager->open(item);
        for (WidgetPanelHandle *panel : manager->panels())
            if (auto *real = dynamic_cast<WidgetPanel *>(panel); real && !seen.contains(real)) {
                seen.append(real);
                return *real;
            }
        qFatal("no panel opened");
    }
    WidgetPanel &openLoaded(const SidebarItem &item)
    {
        WidgetPanel &panel = open(item);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(panel.model().comparison().has_value(), test::backgroundLimitMs); }();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!panel.model().isLoading(), test::backgroundLimitMs); }();
        return panel;
    }
    int prices() const { return h.backend.prices(); }
    // Loads over a period no page asks for are the widget's.
    int loads(const QString &preset) const
    {
        int n = 0;
        for (const auto &request : h.backend.market.requests(FakeMarket::pricesPath))
            n += request.queryValue(u"preset"_s) == preset;
        return n;
    }

    ComparisonList alpha = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s, u"NVDA"_s}, 2);
    ComparisonList beta = StoreHarness::makeList(u"Beta"_s, {u"AMZN"_s}, 1);
    FloatingHarness h;
    Store *store = nullptr;
    std::unique_ptr<WidgetManager> manager;
    QList<WidgetPanel *> seen;
};

void mouse(QWidget *target, QEvent::Type type, QPointF global, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target->mapFromGlobal(global), target->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QStringList titles(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out.append(action->isSeparator() ? u"-"_s : action->text());
    return out;
}

QAction *find(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class WidgetPanelTest : public QObject {
    Q_OBJECT
private slots:
    void aFloatingToolWindowThatOpensWithoutFocus()
    {
        Widgets w;
        WidgetPanel &panel = w.open(SidebarItem::list(w.alpha.id));
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const Qt::WindowFlags flags = panel.windowFlags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        // It may take the keyboard (a click, the hot key), but not by opening;
        // its tooltips show while it is not the active window.
        QVERIFY(!flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(panel.testAttribute(Qt::WA_AlwaysShowToolTips));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(panel.minimumSize(), QSize(300, 200));
        QCOMPARE(panel.size(), QSize(380, 260));
        QCOMPARE(WindowRegistry::shared().kind(&panel), WindowKind::widget);

        // Unpinning keeps the panel on screen.
        QTest::mouseClick(panel.view()->header()->pin(), Qt::LeftButton);
        QVERIFY(!panel.model().pinned());
        QVERIFY(panel.isVisible());
        QVERIFY(!panel.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        // The hot key is written as on the key caps, as everywhere else.
        QVERIFY(panel.view()->header()->pin()->toolTip().contains(u"Ctrl+Alt+Super+E brings widgets to the front"_s));
        QTest::mouseClick(panel.view()->header()->pin(), Qt::LeftButton);
        QVERIFY(panel.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel.isVisible());
    }

    void theHeaderSaysWhatIsShown()
    {
        Widgets w;
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.alpha.id));
        WidgetHeader *header = panel.view()->header();
        QCOMPARE(header->title()->text(), u"Alpha"_s);
        QCOMPARE(header->chipText(), u"1D"_s);
        QCOMPARE(header->subtitle()->text(), u"4 of 4 · vs SPY"_s);
        QCOMPARE(header->ageText(), u"now"_s);
        QVERIFY(header->refresh()->toolTip().contains(u"Updated "_s));
        QVERIFY(header->refresh()->toolTip().contains(u"Refreshes every 5 minutes. Click to refresh now."_s));

        // The chip keeps the period on screen until the new one has loaded.
        panel.model().setTimeframe(Timeframe::fiveYear);
        QCOMPARE(header->chipText(), u"1D"_s);
        QTRY_COMPARE_WITH_TIMEOUT(header->chipText(), u"5Y"_s, test::backgroundLimitMs);
        QCOMPARE(w.loads(u"5Y"_s), 1);

        // Pins change the subtitle and what is drawn, not what is loaded.
        const int loaded = w.loads(u"5Y"_s);
        w.store->setHighlights(SidebarItem::list(w.alpha.id).key(), {u"MSFT"_s});
        QCOMPARE(header->subtitle()->text(), u"1 highlighted · vs SPY"_s);
        QCOMPARE(panel.view()->chart()->series().size(), 2); // MSFT and the benchmark
        panel.model().setTopN(5);
        w.store->rename(w.alpha.id, u"Alpha Renamed"_s);
        QCOMPARE(header->title()->text(), u"Alpha Renamed"_s);
        QVERIFY(!panel.model().isLoading()); // a load would have begun at once
        QCOMPARE(w.loads(u"5Y"_s), loaded);

        // A ticker added in the main window reloads at once.
        w.store->setSelection(SidebarItem::list(w.alpha.id));
        w.store->addTickers({u"AMD"_s});
        QTRY_COMPARE_WITH_TIMEOUT(w.loads(u"5Y"_s), loaded + 1, test::backgroundLimitMs);

        // The list deleted: no chart, "List unavailable".
        w.store->deleteList(w.alpha.id);
        QCOMPARE(header->title()->text(), u"List unavailable"_s);
        QCOMPARE(header->subtitle()->text(), u"Pick a list from ⋯"_s);
        QVERIFY(!panel.view()->chart());
        QVERIFY(panel.view()->reloadKey().endsWith(u"|5Y||"_s));
    }

    void refreshShowsItsSpinnerAtLeastBriefly()
    {
        Widgets w;
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.beta.id));
        WidgetHeader *header = panel.view()->header();
        QVERIFY(!header->spinning());
        QTest::mouseClick(header->refresh(), Qt::LeftButton);
        QVERIFY(header->spinning());
        // Its minimum, held here for as long as the load takes, keeps it
        // spinning past the load's end; the minimum's end stops it.
        const QPointer<QTimer> minimum = panel.view()->findChild<QTimer *>(u"minimumSpin"_s);
        QVERIFY(minimum && minimum->isActive());
        QCOMPARE(minimum->interval(), FloatingWidgetView::minimumSpinnerMs);
        minimum->start(3600 * 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.model().isLoading(), test::backgroundLimitMs);
        QVERIFY(header->spinning());
        minimum->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(!header->spinning(), test::backgroundLimitMs);
    }

    // At quit the manager lets its panels go a turn later, and the store goes
    // first. A reload still out then ends as requests are aborted on the way
    // out: the panel hears of it and shows nothing new instead of reading
    // the store that is gone.
    void aLateOutcomeAfterTheStoreIsGone()
    {
        Widgets w;
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.beta.id));
        const QString title = panel.view()->header()->title()->text();
        w.h.backend.market.failNext(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
        const int before = w.prices();
        QTest::mouseClick(panel.view()->header()->refresh(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.prices(), before + 1, test::backgroundLimitMs);
        QPointer<WidgetPanel> alive(&panel);
        w.manager.reset();
        w.h.backend.store.reset();
        QVERIFY(alive);
        for (QNetworkReply *reply : requestsInFlight())
            reply->abort();
        QVERIFY(alive->model().error().has_value());
        QVERIFY(!alive->model().isLoading());
        QCOMPARE(alive->view()->header()->title()->text(), title);
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 10000);
    }

    void theMenu()
    {
        Widgets w;
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.alpha.id));
        std::unique_ptr<QMenu> menu(panel.view()->buildMenu());
        QCOMPARE(titles(menu.get()),
                 (QStringList{u"List"_s, u"Period"_s, u"Show"_s, u"-"_s, u"Refresh Now"_s, u"Open in Kestrelview"_s,
                              u"New Widget for This List"_s, u"Show Widgets from Any App\tCtrl+Alt+Super+E"_s,
                              u"-"_s, u"Close Widget"_s}));
        QMenu *lists = find(menu.get(), u"List"_s)->menu();
        QCOMPARE(titles(lists), (QStringList{u"Alpha"_s, u"Beta"_s})); // no catalogue loaded
        for (QAction *entry : lists->actions())
            QVERIFY(!entry->isChecked());
        QMenu *periods = find(menu.get(), u"Period"_s)->menu();
        QCOMPARE(periods->actions().size(), 24 + 3);
        QVERIFY(find(periods, u"1D"_s)->isChecked());
        // Check marks, not radio dots: no entry is in an exclusive group.
        for (QMenu *sub : {periods, find(menu.get(), u"Show"_s)->menu()})
            for (const QAction *entry : sub->actions())
                QVERIFY(!entry->actionGroup());
        QMenu *show = find(menu.get(), u"Show"_s)->menu();
        QCOMPARE(titles(show), (QStringList{u"Top 5 by return"_s, u"Top 10 by return"_s, u"Top 15 by return"_s,
                                            u"Top 20 by return"_s, u"Top 25 by return"_s}));
        QVERIFY(find(show, u"Top 10 by return"_s)->isChecked());
        find(show, u"Top 15 by return"_s)->trigger();
        QCOMPARE(panel.model().topN(), 15);

        // A failed switch keeps the mark on the period shown, and the error
        // shows in the footer over the last chart; choosing the checked period
        // or the failed one changes nothing, a third one switches.
        w.h.backend.market.failEvery(FakeMarket::Fault::error(503, u"Down"_s), FakeMarket::pricesPath);
        find(periods, u"5Y"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(panel.model().error(), u"Down"_s, test::backgroundLimitMs);
        QCOMPARE(panel.view()->footer()->error(), u"Down"_s);
        QVERIFY(panel.view()->footer()->isVisibleTo(panel.view()));
        QCOMPARE(panel.view()->header()->chipText(), u"1D"_s);
        QVERIFY(panel.view()->chart());
        std::unique_ptr<QMenu> again(panel.view()->buildMenu());
        QMenu *periodsAgain = find(again.get(), u"Period"_s)->menu();
        QVERIFY(find(periodsAgain, u"1D"_s)->isChecked());
        QVERIFY(!find(periodsAgain, u"5Y"_s)->isChecked());
        QSignalSpy changes(&panel.model(), &WidgetModel::changed);
        const int loads = w.prices();
        find(periodsAgain, u"1D"_s)->trigger();
        find(periodsAgain, u"5Y"_s)->trigger();
        QCOMPARE(changes.size(), 0);
        QCOMPARE(panel.model().timeframe(), Timeframe::fiveYear);
        QCOMPARE(w.prices(), loads);
        w.h.backend.market.clearFaults();
        find(periodsAgain, u"1Y"_s)->trigger();
        QCOMPARE(panel.model().timeframe(), Timeframe::oneYear);
        QTRY_COMPARE_WITH_TIMEOUT(panel.view()->header()->chipText(), u"1Y"_s, test::backgroundLimitMs);
        QVERIFY(!panel.view()->footer()->error());

        // Pins rename the Show submenu.
        w.store->setHighlights(SidebarItem::list(w.alpha.id).key(), {u"MSFT"_s});
        std::unique_ptr<QMenu> pinned(panel.view()->buildMenu());
        QVERIFY(find(pinned.get(), u"Show (when nothing is highlighted)"_s));

        // Choosing another list.
        find(find(pinned.get(), u"List"_s)->menu(), u"Beta"_s)->trigger();
        QCOMPARE(panel.model().item(), SidebarItem::list(w.beta.id));
        QVERIFY(!panel.model().comparison());

        // Open in Kestrelview selects the item and brings a main window forward.
        QWidget main;
        WindowRegistry::shared().add(&main, WindowKind::main);
        main.show();
        main.lower();
        w.store->setSelection(std::nullopt);
        pinned.reset(panel.view()->buildMenu());
        find(pinned.get(), u"Open in Kestrelview"_s)->trigger();
        QCOMPARE(w.store->selection(), SidebarItem::list(w.beta.id));
        QVERIFY(main.isVisible());

        // New widget for this list, then close this one.
        find(pinned.get(), u"New Widget for This List"_s)->trigger();
        QCOMPARE(w.manager->panels().size(), 2);
        const QUuid id = panel.model().id();
        find(pinned.get(), u"Close Widget"_s)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.manager->panels().contains(id), 10000);
    }

    // While another period loads, the mark stays on the one drawn, and
    // choosing it changes nothing: the other one goes on loading.
    void theCheckedPeriodWhileAnotherLoads()
    {
        Widgets w;
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.alpha.id));
        w.h.backend.market.failNext(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
        const int before = w.prices();
        panel.model().setTimeframe(Timeframe::fiveYear);
        QTRY_COMPARE_WITH_TIMEOUT(w.prices(), before + 1, test::backgroundLimitMs);
        QVERIFY(panel.model().isLoading());
        std::unique_ptr<QMenu> menu(panel.view()->buildMenu());
        QMenu *periods = find(menu.get(), u"Period"_s)->menu();
        QVERIFY(find(periods, u"1D"_s)->isChecked());
        QVERIFY(!find(periods, u"5Y"_s)->isChecked());
        QSignalSpy changes(&panel.model(), &WidgetModel::changed);
        find(periods, u"1D"_s)->trigger();
        QCOMPARE(changes.size(), 0);
        QCOMPARE(panel.model().timeframe(), Timeframe::fiveYear);
        QVERIFY(panel.model().isLoading());
        QCOMPARE(w.prices(), before + 1);
        for (QNetworkReply *reply : requestsInFlight())
            reply->abort();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.model().isLoading(), test::backgroundLimitMs);
    }

    void dragsByTheCardWithAThreshold()
    {
        Widgets w;
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.alpha.id));
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QWidget *chart = panel.view()->chart();
        QVERIFY(chart);
        const QPoint origin = panel.pos();
        const QPointF press = chart->mapToGlobal(QPointF(40, 40));
        mouse(chart, QEvent::MouseButtonPress, press, Qt::LeftButton);
        mouse(chart, QEvent::MouseMove, press + QPointF(1, 0), Qt::LeftButton);
        QCOMPARE(panel.pos(), origin); // 1 point: no drag yet
        mouse(chart, QEvent::MouseMove, press + QPointF(3, 0), Qt::LeftButton);
        QCOMPARE(panel.pos(), origin); // recognised here; the first points are not made up
        mouse(chart, QEvent::MouseMove, press + QPointF(53, 20), Qt::LeftButton);
        QCOMPARE(panel.pos(), origin + QPoint(50, 20));
        mouse(chart, QEvent::MouseButtonRelease, press + QPointF(53, 20), Qt::NoButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.h.stored().contains(u"[[%1,%2]"_s.arg(origin.x() + 50).arg(origin.y() + 20).toUtf8()), test::backgroundLimitMs);

        // A second drag starts from the new place.
        const QPoint moved = panel.pos();
        mouse(chart, QEvent::MouseButtonPress, press, Qt::LeftButton);
        mouse(chart, QEvent::MouseMove, press + QPointF(0, 5), Qt::LeftButton);
        mouse(chart, QEvent::MouseMove, press + QPointF(0, 15), Qt::LeftButton);
        mouse(chart, QEvent::MouseButtonRelease, press + QPointF(0, 15), Qt::NoButton);
        QCOMPARE(panel.pos(), moved + QPoint(0, 10));

        // Buttons keep their clicks and do not drag.
        QWidget *pin = panel.view()->header()->pin();
        const QPointF onPin = pin->mapToGlobal(QPointF(10, 10));
        mouse(pin, QEvent::MouseButtonPress, onPin, Qt::LeftButton);
        mouse(pin, QEvent::MouseMove, onPin + QPointF(1, 1), Qt::LeftButton);
        mouse(pin, QEvent::MouseButtonRelease, onPin + QPointF(1, 1), Qt::NoButton);
        QCOMPARE(panel.pos(), moved + QPoint(0, 10));
        QVERIFY(!panel.model().pinned());
    }

    void theTipIsDismissedForGood()
    {
        Widgets w;
        WidgetPanel &first = w.open(SidebarItem::list(w.alpha.id));
        WidgetPanel &second = w.open(SidebarItem::list(w.beta.id));
        QVERIFY(first.view()->tip());
        QStringList tipTexts;
        for (const QLabel *label : first.view()->tip()->findChildren<QLabel *>())
            tipTexts << label->text();
        QVERIFY(tipTexts.contains(u"Press <b>Ctrl+Alt+Super+E</b> in any app to bring your widgets to the front."_s));
        auto *gotIt = first.view()->tip()->findChild<QAbstractButton *>(u"gotIt"_s);
        QCOMPARE(gotIt->text(), u"Got it"_s);
        gotIt->click();
        QVERIFY(!first.view()->showsTip());
        QVERIFY(second.view()->showsTip());
        QVERIFY(w.h.backend.defaults->boolValue(FloatingWidgetView::tipSeenKey));
        WidgetPanel &third = w.open(SidebarItem::list(w.beta.id));
        QVERIFY(!third.view()->tip());
    }

    void placeholders()
    {
        const ComparisonList empty = StoreHarness::makeList(u"Empty"_s, {});
        Widgets v({}, {empty});
        // A list without tickers.
        WidgetPanel &none = v.open(SidebarItem::list(empty.id));
        QCOMPARE(none.view()->placeholderText(), u"This list has no tickers yet"_s);
        // A failing load shows its error while there is nothing to draw.
        v.h.backend.market.failNext(FakeMarket::Fault::error(500, u"Server trouble"_s), FakeMarket::pricesPath);
        WidgetPanel &failing = v.open(SidebarItem::list(v.alpha.id));
        QTRY_COMPARE_WITH_TIMEOUT(failing.view()->placeholderText(), u"Server trouble"_s, test::backgroundLimitMs);
        QVERIFY(!failing.view()->footer()->isVisible());
        // An item whose collection is not there while the catalogue has not
        // come: the spinner, no chart.
        WidgetPanel &unknown = v.open(SidebarItem::featured(u"nowhere"_s));
        QCOMPARE(unknown.view()->placeholderText(), QString());
        QVERIFY(!unknown.view()->chart());
        QVERIFY(!unknown.view()->unavailable());
        QCOMPARE(unknown.view()->header()->title()->text(), u"List unavailable"_s);
    }

    // The header's subtitle and the placeholder's text, in the placeholder
    // grey, read at 4.5 : 1 on the card.
    void faintTextsRead_data() { test::lightAndDarkRows(); }
    void faintTextsRead()
    {
        QFETCH(bool, dark);
        const ComparisonList empty = StoreHarness::makeList(u"Empty"_s, {});
        Widgets w({}, {empty});
        WidgetPanel &loaded = w.openLoaded(SidebarItem::list(w.alpha.id));
        WidgetPanel &none = w.open(SidebarItem::list(empty.id));
        QCOMPARE(none.view()->placeholderText(), u"This list has no tickers yet"_s);
        QLabel *placeholder = nullptr;
        for (QLabel *label : none.findChildren<QLabel *>())
            if (label->text() == none.view()->placeholderText())
                placeholder = label;
        QVERIFY(placeholder);
        const QList<std::pair<WidgetPanel *, QWidget *>> texts{{&loaded, loaded.view()->header()->subtitle()},
                                                               {&none, placeholder}};
        for (const auto &[panel, text] : texts) {
            panel->setPalette(dark ? Appearance::darkPalette() : QPalette());
            QVERIFY(text->isVisibleTo(panel));
            const test::PaintedText painted = test::paintedText(test::sharpImage(*panel), QRect(text->mapTo(panel, QPoint()), text->size()));
            QVERIFY2(painted.ratio >= Contrast::smallText, qPrintable(text->objectName() + u": "_s + painted.describe()));
        }
    }

    // A widget whose list is deleted says so and offers a way out.
    void aDeletedListOffersToCloseOrChooseAnother()
    {
        Widgets w;
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.alpha.id));
        w.store->deleteList(w.alpha.id);
        QWidget *gone = panel.view()->unavailable();
        QVERIFY(gone);
        QVERIFY(!panel.view()->chart());
        QVERIFY(!panel.view()->footer()->isVisibleTo(panel.view()));
        QVERIFY(gone->findChild<QLabel *>()->text().contains(u"deleted"_s));

        // "Choose a List" offers the lists; choosing one shows it.
        auto *choose = gone->findChild<QAbstractButton *>(u"chooseList"_s);
        choose->click();
        QMenu *lists = panel.view()->findChild<QMenu *>();
        QTRY_VERIFY_WITH_TIMEOUT(lists && lists->isVisible(), 10000);
        QCOMPARE(titles(lists), QStringList{u"Beta"_s});
        lists->actions().first()->trigger();
        lists->close();
        QCOMPARE(panel.model().item(), SidebarItem::list(w.beta.id));
        QTRY_VERIFY_WITH_TIMEOUT(panel.view()->chart(), test::backgroundLimitMs);
        QVERIFY(!panel.view()->unavailable());

        // "Close Widget" closes it.
        w.store->deleteList(w.beta.id);
        const QUuid id = panel.model().id();
        panel.view()->unavailable()->findChild<QAbstractButton *>(u"closeWidget"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.manager->panels().contains(id), 10000);
    }

    void hoverShowsTheFooterAndTheReadout()
    {
        Widgets w({.hover = true, .hoverPosition = 0.5});
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.alpha.id));
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.view()->hovering());
        QVERIFY(panel.view()->footer()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(panel.readout().isShown(), test::backgroundLimitMs);
        ReadoutPanel *readout = panel.readout().panel();
        QVERIFY(readout->windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(readout->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(WindowRegistry::shared().kind(readout), WindowKind::readout);
        QCOMPARE(readout->content().rows.size(), 4);
        QCOMPARE(readout->cardGeometry(), WidgetReadout::placement(readout->cardSize(), panel.geometry(),
                                                                    panel.screen()->availableGeometry()));
        // The card has its shadow, below it inside the window.
        const QImage picture = readout->grab().toImage();
        const QPoint underCard(picture.width() / 2,
                               int((ReadoutPanel::shadowMargin + readout->cardSize().height() + 4) * picture.devicePixelRatio()));
        QVERIFY(qAlpha(picture.pixel(underCard)) > 0);
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);

        // The hovered card's contents grow with it about its centre: 1.2 % of
        // the card's 352 points wide, half of it on each side.
        WidgetHeader *header = panel.view()->header();
        QCOMPARE(header->x(), 24);
        QCOMPARE(header->width(), 380 - 2 * 24);

        // The pointer over the gutter hides it; leaving the widget hides the footer.
        WidgetChart *chart = panel.view()->chart();
        QTest::mouseMove(chart, QPoint(chart->width() - 10, 30));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.readout().isShown(), 10000);
        QTest::mouseMove(chart, QPoint(40, 30));
        QTRY_VERIFY_WITH_TIMEOUT(panel.readout().isShown(), 10000);
        QCOMPARE(chart->hoverX(), 40.0);

        panel.view()->setHovering(false);
        QTRY_COMPARE_WITH_TIMEOUT(header->x(), 14 + 12, 10000);
        QCOMPARE(header->width(), 380 - 2 * 26);

        // Closing the widget takes the readout with it.
        w.manager->close(panel.model().id());
        QTRY_VERIFY_WITH_TIMEOUT(!readout || !readout->isVisible(), 10000);
    }

    // A screen reader reads the panel's controls by name, the chart as a
    // summary of its lines, and the values the readout shows for the bar
    // under the pointer, or the latest ones while there is none.
    void readsToScreenReaders()
    {
        Widgets w({.hover = true, .hoverPosition = 0.5});
        WidgetPanel &panel = w.openLoaded(SidebarItem::list(w.alpha.id));
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_VERIFY_WITH_TIMEOUT(panel.readout().isShown(), test::backgroundLimitMs);
        const QStringList unnamed = test::tree::unnamedFocusable(&panel);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));

        WidgetChart *chart = panel.view()->chart();
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(chart);
        QCOMPARE(read->role(), QAccessible::Chart);
        QCOMPARE(read->text(QAccessible::Name), u"Returns chart"_s);
        const auto texts = [read] {
            QStringList out;
            for (int i = 0; i < read->childCount(); ++i)
                if (QAccessibleInterface *child = read->child(i); child->role() == QAccessible::StaticText)
                    out << child->text(QAccessible::Name) + u" | "_s + child->text(QAccessible::Description);
            return out;
        };
        const auto expected = [](const WidgetReadout::Content &content) {
            QStringList out;
            for (const WidgetReadout::Row &row : content.rows)
                out << row.ticker + u' ' + Format::percent(row.value, true)
                           + (row.isBenchmark ? u", benchmark"_s : QString()) + u" | "_s + content.title;
            return out;
        };
        const WidgetReadout::Content hovered = panel.readout().panel()->content();
        QCOMPARE(hovered.rows.size(), 4);
        QCOMPARE(texts(), expected(hovered));

        // Off the plot: the latest values; the description names the leader.
        QTest::mouseMove(chart, QPoint(chart->width() - 10, 30));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.readout().isShown(), test::backgroundLimitMs);
        QString leader;
        double best = -1e9;
        for (const ChartSeries &series : chart->series())
            if (!series.isBenchmark && series.points.last().value > best)
                best = series.points.last().value, leader = series.ticker;
        const WidgetReadout::Content latest = chart->readoutContent(*chart->lastDate());
        QVERIFY(latest.title != hovered.title);
        QCOMPARE(texts(), expected(latest));
        const QString description = read->text(QAccessible::Description);
        QVERIFY2(description.startsWith(u"Returns of 4 tickers to "_s + latest.title + u". Leader: "_s + leader + u' ')
                     && description.contains(u". Benchmark: "_s),
                 qPrintable(description));
    }
};

} // namespace kv

QTEST_MAIN(kv::WidgetPanelTest)
#include "tst_widgetpanel.moc"
