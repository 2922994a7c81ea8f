#include "ShellHarness.h"

#include "ui/shell/CuratedSections.h"
#include "ui/shell/SceneWindows.h"
#include "ui/shell/StartView.h"
#include "ui/shell/SidebarView.h"
#include "ui/common/ElidedLabel.h"
#include "ui/shell/SyncLoop.h"
#include "ui/page/ComparisonView.h"
#include "ui/page/TickerInput.h"
#include "ui/rankings/RankingTable.h"
#include "ui/shell/SidebarRows.h"
#include "ui/tour/HelpSheet.h"
#include "ui/shell/QuickJumpPalette.h"
#include "support/AccessibleTree.h"
#include "support/PaintedText.h"
#include "model/Contrast.h"
#include "model/Palette.h"
#include "ui/common/Appearance.h"

#include <QGraphicsEffect>
#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>

#include <QDialog>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

QPushButton *button(QWidget *parent, const QString &text)
{
    for (auto *candidate : parent->findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

QString tickersAsked(const HttpRequest &request) { return request.queryValue(u"tickers"_s); }

// The page faults this thread takes from here on, as traps: pages the
// system hands over in one call are not among them.
class FaultTraps {
public:
    FaultTraps()
    {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_SOFTWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_SW_PAGE_FAULTS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        m_fd = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
    }
    ~FaultTraps()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FaultTraps(const FaultTraps &) = delete;
    FaultTraps &operator=(const FaultTraps &) = delete;
    bool counts() const { return m_fd >= 0; }
    long long count() const
    {
        long long n = 0;
        return m_fd >= 0 && read(m_fd, &n, sizeof n) == sizeof n ? n : -1;
    }

private:
    int m_fd = -1;
};

// Where the frames paint: the window's buffer, and how many pages it spans.
class BufferProbe : public QWidget {
public:
    explicit BufferProbe(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    long long pages = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (const QPaintDevice *device = p.paintEngine()->paintDevice(); device && device->devType() == QInternal::Image)
            pages = static_cast<const QImage *>(device)->sizeInBytes() / 4096;
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void hasItsSizes()
    {
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), u"Kestrelview"_s);
        // The default size, as far as the screen has room for it.
        const int menu = window.menuBar()->height();
        const QRect first = MainWindow::firstGeometry(
            window.screen()->availableGeometry(),
            QSize(MainWindow::defaultContentSize.width(), MainWindow::defaultContentSize.height() + menu),
            QSize(MainWindow::minimumContentSize.width(), MainWindow::minimumContentSize.height() + menu));
        QCOMPARE(window.size(), first.size());
        QVERIFY(window.sidebar()->width() >= 220 && window.sidebar()->width() <= 260);
        QCOMPARE(window.sidebar()->minimumWidth(), 220);
        QCOMPARE(window.sidebar()->maximumWidth(), 340);

        window.resize(600, 400);
        QCoreApplication::processEvents();
        QVERIFY(window.centralWidget()->width() >= 1020);
        QVERIFY(window.centralWidget()->height() >= 640);

        window.resize(1900, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(window.width(), 1900, 10000);
        QVERIFY(window.sidebar()->width() <= 340);
        shell.settle();
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES"))
            window.grab().save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/mainwindow.png"_s);
    }

    // A resize sizes the window's buffer ahead, as large as the window
    // system keeps it for the window (under twice its area); the frame sizes
    // it back, and the steps that fit draw into it without sizing it again.
    // (Under X11 the buffer's shared segment then stays for those steps.)
    void aResizeSizesTheBufferAhead()
    {
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        shell.settle();
        QBackingStore *store = window.backingStore();
        QVERIFY(store);
        QCOMPARE(store->size(), window.size());
        const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };

        window.resize(window.width() + 12, window.height());
        const QSize room = store->size();
        QVERIFY2(room.width() > window.width() && room.height() > window.height() && area(room) < 2 * area(window.size()),
                 qPrintable(QDebug::toString(room)));
        QTRY_COMPARE_WITH_TIMEOUT(store->size(), window.size(), 10000);

        for (int step = 0; step < 10; ++step) {
            const QSize before = window.size();
            window.resize(window.width() + 12, window.height());
            QCOMPARE(store->size(), before);
            QTRY_COMPARE_WITH_TIMEOUT(store->size(), window.size(), 10000);
        }
        // Grown out of its room: sized ahead again.
        window.resize(room.width() + 12, room.height());
        QVERIFY(area(store->size()) > area(window.size()));
        QTRY_COMPARE_WITH_TIMEOUT(store->size(), window.size(), 10000);
    }

    // A frame into a new buffer has the system hand over the buffer's pages
    // at once: page by page, at their first writes, each is a trap (16-19 µs
    // on a virtual machine), as many as the buffer has pages.
    void aNewBufferIsHandedOverAtOnce()
    {
        if (test::addressSanitized)
            QSKIP("the sanitizer's shadow memory takes traps of its own at first writes");
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        shell.settle();
        auto *probe = new BufferProbe(window.centralWidget());
        probe->setGeometry(0, 0, 4, 4);
        probe->show();
        const FaultTraps traps;
        if (!traps.counts())
            QSKIP("this system counts no page faults for a thread");
        QCoreApplication::processEvents();
        // Out of the room sized ahead: a buffer anew, written whole.
        for (int step = 0; step < 3; ++step) {
            const long long from = traps.count();
            window.resize(window.size() * 3 / 2);
            window.repaint();
            const long long taken = traps.count() - from;
            QCOMPARE(window.backingStore()->size(), window.size());
            QVERIFY(probe->pages > 0);
            QVERIFY2(taken < probe->pages / 4, qPrintable(u"%1 traps in a frame into a buffer of %2 pages"_s.arg(taken).arg(probe->pages)));
        }
    }

    // A first window fits the screen's available area (1920 x 1080 at 150 %
    // leaves about 1280 x 680 logical pixels), centred; never below the minimum.
    void firstGeometryFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large screen") << QRect(0, 0, 2560, 1400) << QSize(1320, 890);
        QTest::newRow("1920x1080 at 150%") << QRect(0, 27, 1280, 693) << QSize(1264, 670);
        QTest::newRow("1366x768") << QRect(0, 0, 1366, 740) << QSize(1320, 692);
        QTest::newRow("smaller than the minimum") << QRect(0, 0, 800, 600) << QSize(1020, 670);
        QTest::newRow("second screen") << QRect(1920, 0, 1920, 1040) << QSize(1320, 890);
    }

    void firstGeometryFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        const QRect frame = MainWindow::firstGeometry(available, QSize(1320, 890), QSize(1020, 670));
        QCOMPARE(frame.size(), size);
        const QSize room = available.size() - MainWindow::frameAllowance;
        if (size.width() <= room.width() && size.height() <= room.height()) {
            QVERIFY(available.contains(frame));
            QVERIFY(std::abs(frame.center().x() - available.center().x()) <= 1);
        } else {
            QVERIFY(frame.top() >= available.top());
            QVERIFY(frame.left() >= available.left());
        }
    }

    // Size and place are kept between launches; the settings window opens
    // in the middle of the main window.
    void remembersItsGeometry()
    {
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect kept(window.x() + 7, window.y() + 5, window.width() + 30, window.height() + 20);
        window.setGeometry(kept);
        QTRY_VERIFY_WITH_TIMEOUT(shell.backend.defaults->contains(MainWindow::geometryKey), 10000);
        shell.app->openSettings();
        QWidget *settings = shell.app->settingsWindow();
        QVERIFY(settings);
        QVERIFY2(std::abs(settings->geometry().center().x() - window.geometry().center().x()) <= 1,
                 qPrintable(QDebug::toString(settings->geometry()) + QDebug::toString(window.geometry())));
        QVERIFY(std::abs(settings->geometry().center().y() - window.geometry().center().y()) <= 1);
        settings->close();
        window.close();
        shell.app.reset();

        shell.launch();
        QCOMPARE(shell.window().geometry(), kept);
    }

    void showsTheStartViewWhileNoListIsShown()
    {
        ShellHarness shell;
        const ComparisonList a = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s});
        shell.backend.writeLists({a});
        shell.backend.market.failEvery(FakeMarket::Fault::stall(), FakeMarket::catalogPath);
        shell.launch();
        MainWindow &window = shell.window();
        Store &store = shell.store();

        store.setSelection(std::nullopt);
        QVERIFY(window.startView());
        store.setSelection(SidebarItem::featured(u"no-such-collection"_s));
        QVERIFY(window.startView());
        QVERIFY(window.toolbar()->isHidden());
        store.setSelection(SidebarItem::list(a.id));
        QVERIFY(qobject_cast<ComparisonView *>(window.detail()));
        const QWidget *page = window.detail();
        // The page's items stand in the window's own toolbar.
        QVERIFY(!window.toolbar()->isHidden());
        QCOMPARE(window.toolBarArea(window.toolbar()), Qt::TopToolBarArea);
        QVERIFY(window.toolbar()->isAncestorOf(static_cast<const ComparisonView *>(page)->toolbar()));
        QVERIFY(window.toolbar()->findChild<QPushButton *>(u"openOnWeb"_s));
        store.setSelection(SidebarItem::list(QUuid::createUuid()));
        QVERIFY(window.startView());
        QVERIFY(page != window.detail());
        QVERIFY(window.toolbar()->isHidden());
        QVERIFY(!window.toolbar()->findChild<QPushButton *>(u"openOnWeb"_s));

        // "Browse Curated Lists" opens the curated section and stays here.
        StartView *start = window.startView();
        QVERIFY(!shell.backend.defaults->boolValue(curated::expandedKey));
        QTest::mouseClick(start->browseCuratedButton(), Qt::LeftButton);
        QVERIFY(shell.backend.defaults->boolValue(curated::expandedKey));
        QCOMPARE(window.startView(), start);

        // "New Comparison List" makes a list and shows it.
        const auto before = store.lists().size();
        QTest::mouseClick(start->newListButton(), Qt::LeftButton);
        QCOMPARE(store.lists().size(), before + 1);
        QVERIFY(store.selection() && store.selection()->isList());
        QVERIFY(qobject_cast<ComparisonView *>(window.detail()));
    }

    // The keyboard focus lands on a control a user sees after the paths that
    // replace or close what held it.
    void focusIsNeverLost()
    {
        ShellHarness shell;
        const ComparisonList alpha = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s});
        shell.backend.writeLists({alpha});
        shell.launch();
        MainWindow &window = shell.window();
        Store &store = shell.store();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto focusedField = [&] {
            auto *page = qobject_cast<ComparisonView *>(window.detail());
            auto *input = page ? page->findChild<TickerInput *>() : nullptr;
            return input && QApplication::focusWidget() == input->field();
        };
        const auto visibleFocus = [&] {
            QWidget *focus = QApplication::focusWidget();
            return focus && focus->isVisible() && focus->window() == &window;
        };

        // Ctrl+N from the start view: its button goes away with it; the new
        // empty list's ticker field takes the keys.
        store.setSelection(std::nullopt);
        StartView *start = window.startView();
        QVERIFY(start);
        start->newListButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start->newListButton(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ComparisonView *>(window.detail()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(focusedField(), 10000);

        // A list made from the sidebar's row starts in its ticker field too.
        auto *add = window.sidebar()->findChild<AddListRow *>();
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(store.lists().size(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(focusedField(), 10000);

        // Choosing a list in quick jump from the start view: the focus it
        // gives back is gone with the start view.
        store.setSelection(std::nullopt);
        window.startView()->browseCuratedButton()->setFocus(Qt::TabFocusReason);
        window.setQuickJumpShown(true);
        QTRY_VERIFY_WITH_TIMEOUT(window.quickJump() && window.quickJump()->field()->hasFocus(), 10000);
        QTest::keyClicks(window.quickJump()->field(), u"Alpha"_s);
        QTest::keyClick(window.quickJump()->field(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(store.selection(), std::optional(SidebarItem::list(alpha.id)), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleFocus(), 10000);
        auto *row = qobject_cast<SelectableRow *>(QApplication::focusWidget());
        QVERIFY(row && row->isSelected());

        // A focused control that hides gives the focus on.
        QWidget *holder = QApplication::focusWidget();
        holder->hide();
        QTRY_VERIFY_WITH_TIMEOUT(visibleFocus(), 10000);
        holder->show();
    }

    // A screen reader can name every control a keyboard reaches: in the
    // window with a loaded page of ten tickers, in quick jump, in Settings.
    // The application with a list of ten tickers, every feature on; the ten.
    static QStringList launchTen(ShellHarness &shell)
    {
        const QStringList ten{u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"GOOGL"_s, u"AMZN"_s,
                              u"META"_s, u"TSLA"_s, u"AVGO"_s, u"KO"_s,    u"PEP"_s};
        shell.backend.writeLists({StoreHarness::makeList(u"Ten"_s, ten)});
        shell.setFeatures(true);
        shell.launch();
        return ten;
    }

    void everyControlIsNamed()
    {
        ShellHarness shell;
        const QStringList ten = launchTen(shell);
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ComparisonView *>(window.detail())
                                     && qobject_cast<ComparisonView *>(window.detail())->state() == PageState::loaded,
                                 backgroundLimitMs);
        const auto unnamedIn = [](QWidget *root) {
            const QStringList unnamed = tree::unnamedFocusable(root);
            return unnamed.isEmpty() ? QString() : unnamed.join(u"\n");
        };
        QCOMPARE(unnamedIn(&window), QString());
        // At the smallest size the table lies below the fold: its rows are
        // there to read all the same, as not showing.
        window.resize(window.minimumSize());
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(window.findChild<RankingTable *>());
        QList<QAccessibleInterface *> rows;
        for (int i = 0; i < table->childCount(); ++i)
            if (table->child(i)->role() == QAccessible::Row)
                rows << table->child(i);
        QCOMPARE(rows.size(), 12); // the header, the benchmark and the ten
        QVERIFY(rows.last()->state().offscreen);
        QVERIFY(ten.contains(rows.last()->text(QAccessible::Name).section(u' ', 0, 0)));

        window.setQuickJumpShown(true);
        QTRY_VERIFY_WITH_TIMEOUT(window.quickJump() && window.quickJump()->isVisible(), 10000);
        QCOMPARE(unnamedIn(window.quickJump()), QString());
        window.setQuickJumpShown(false);

        shell.app->openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(shell.app->settingsWindow()));
        QCOMPARE(unnamedIn(shell.app->settingsWindow()), QString());
        shell.app->settingsWindow()->close();
    }

    // The window's faint texts read at 4.5 : 1 as painted, on the grounds
    // that lie under them: the page's tinted backdrop, the sidebar, a
    // selected row's highlight, the curated header's badge.
    void textsReadWhereTheyLie_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size"); // empty: the window's least
        for (const bool dark : {false, true}) {
            QTest::addRow("%s, least", dark ? "dark" : "light") << dark << QSize();
            QTest::addRow("%s, large", dark ? "dark" : "light") << dark << QSize(1500, 980);
        }
    }
    void textsReadWhereTheyLie()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        const QPalette light = QApplication::palette();
        if (dark)
            QApplication::setPalette(Appearance::darkPalette());
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        ShellHarness shell;
        const QStringList ten = launchTen(shell);
        MainWindow &window = shell.window();
        window.resize(size.isEmpty() ? window.minimumSize() : size);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *page = qobject_cast<ComparisonView *>(window.detail());
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<ComparisonView *>(window.detail())) && page->state() == PageState::loaded,
                                 backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<RankingTable *>()->otherLines().size(), 10, backgroundLimitMs);
        QCOMPARE(Palette::isDark(window.palette()), dark);
        if (const QString shots = qEnvironmentVariable("KV_TEST_SHOTS"); !shots.isEmpty())
            window.grab().save(shots + u"/mainwindow-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s);

        // The pinned period bar fades in and out over the page's top: a text
        // is measured clear of it, once its fade has ended.
        QWidget *bar = page->pinnedBar();
        const auto barSettled = [&] {
            return page->periodsPinned() ? !bar->graphicsEffect()->isEnabled() : !bar->isVisible();
        };
        bool unsettled = false;
        const auto measure = [&](QWidget *text, QRect area = {}, std::optional<QColor> hue = std::nullopt) {
            page->scrollArea()->ensureWidgetVisible(text, 50, bar->sizeHint().height() + 16);
            unsettled = !QTest::qWaitFor(barSettled, 10000);
            QCoreApplication::processEvents();
            if (area.isNull())
                area = text->rect();
            const QImage image = sharpImage(window);
            const QRect at(text->mapTo(&window, area.topLeft()), area.size());
            return hue ? paintedText(image, at, *hue) : paintedText(image, at);
        };
        const auto check = [&](const QString &what, const PaintedText &painted) {
            qInfo().noquote() << what << painted.describe();
            QVERIFY2(!unsettled, qPrintable(what + u": the pinned period bar was still fading"_s));
            QVERIFY2(painted.ratio >= Contrast::smallText, qPrintable(what + u": "_s + painted.describe()));
        };
        QWidget *legend = nullptr;
        for (auto *label : window.findChildren<ElidedLabel *>())
            if (label->text() == u"LEGEND"_s)
                legend = label;
        QVERIFY(legend);
        check(u"LEGEND"_s, measure(legend));
        auto *subtitle = page->findChild<ElidedLabel *>(u"rankingsSubtitle"_s);
        QVERIFY(subtitle);
        check(u"rankings subtitle"_s, measure(subtitle));
        // The same label over the multi-period grid, with its own text.
        page->setRankingsTab(RankingsTab::multiPeriod);
        QTRY_VERIFY_WITH_TIMEOUT(subtitle->text().contains(u"over each period"_s), 10000);
        check(u"grid subtitle"_s, measure(subtitle));
        page->setRankingsTab(RankingsTab::metrics);
        auto *input = page->findChild<TickerInput *>();
        QLabel *counter = nullptr;
        for (auto *label : input->findChildren<QLabel *>())
            if (label->text() == input->counterText())
                counter = label;
        QVERIFY(counter);
        check(u"ticker count"_s, measure(counter));

        // The selected list's row: white on the highlight.
        SidebarRow *selected = nullptr;
        for (auto *row : window.findChildren<SidebarRow *>())
            if (row->isSelected())
                selected = row;
        QVERIFY(selected && selected->isProminent());
        check(u"selected row"_s, measure(selected, QRect(40, 0, 80, selected->height())));
        // The curated header's count, on its badge over the header's tint.
        auto *curated = window.findChild<CuratedHeader *>();
        QVERIFY(curated);
        const QRect badge(curated->width() - 50, 0, 28, curated->height());
        check(u"curated count"_s, measure(curated, badge.adjusted(0, curated->height() / 4, 0, -curated->height() / 4),
                                          Palette::brand()));
    }

    // Offline start: with no catalogue kept and none to be had, "Browse
    // Curated Lists" and the sidebar's curated section say why and offer Retry.
    void curatedListsThatCannotLoad()
    {
        ShellHarness shell;
        shell.backend.market.failEvery(FakeMarket::Fault::reply(HttpResponse::dropped()), FakeMarket::catalogPath);
        shell.launch();
        MainWindow &window = shell.window();
        Store &store = shell.store();
        QTRY_VERIFY_WITH_TIMEOUT(store.catalogError().has_value() && !store.isCatalogLoading(), backgroundLimitMs);
        QVERIFY(store.featuredGroups().isEmpty());
        StartView *start = window.startView();
        QVERIFY(start);
        QVERIFY(!start->curatedNotice()->isVisible());

        QTest::mouseClick(start->browseCuratedButton(), Qt::LeftButton);
        const QString notice = u"Couldn't load the curated lists. The connection to the Kestrelview website at %1:%2 broke off."_s
                                   .arg(shell.backend.market.origin().host())
                                   .arg(shell.backend.market.origin().port());
        QVERIFY(start->curatedNotice()->isVisible());
        QCOMPARE(start->curatedNotice()->text(), notice);
        QVERIFY(start->retryButton()->isVisible());
        auto *sidebar = static_cast<SidebarView *>(window.sidebar());
        QTRY_VERIFY_WITH_TIMEOUT(sidebar->curatedNotice()->isVisible(), 10000);
        QVERIFY(sidebar->curatedRetryButton()->isVisible());
        QCOMPARE(sidebar->curatedNotice()->findChild<ElidedLabel *>()->text(), notice);
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES"))
            window.grab().save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/curated-offline.png"_s);

        // Retry from either place asks again; once the catalogue is in, the
        // notices go and the curated rows come.
        shell.backend.market.clearFaults();
        QTest::mouseClick(sidebar->curatedRetryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!store.featuredGroups().isEmpty(), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!sidebar->curatedNotice()->isVisible(), backgroundLimitMs);
        QVERIFY(!sidebar->featuredRows().isEmpty() || !sidebar->categoryRows().isEmpty());
        QVERIFY(!start->curatedNotice()->isVisible());
    }

    void aSelectionChangeAsksForOneRefresh()
    {
        ShellHarness shell;
        const ComparisonList a = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s}, 2000);
        const ComparisonList b = StoreHarness::makeList(u"Beta"_s, {u"NVDA"_s, u"AMZN"_s}, 1000);
        shell.backend.writeLists({a, b});
        shell.launch();
        Store &store = shell.store();
        QCOMPARE(store.selection(), SidebarItem::list(a.id));

        // The selection found at launch is loaded once, by the start.
        QTRY_VERIFY_WITH_TIMEOUT(store.comparison().has_value(), backgroundLimitMs);
        shell.settle();
        QCOMPARE(shell.backend.prices(), 1);
        const QWidget *page = shell.window().detail();

        shell.backend.market.clearRequests();
        store.setSelection(SidebarItem::list(b.id));
        QVERIFY(store.isLoading());
        shell.settle();
        const auto asked = shell.backend.market.requests(FakeMarket::pricesPath);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(tickersAsked(asked.first()).startsWith(u"NVDA,AMZN"_s), qPrintable(tickersAsked(asked.first())));
        // One page follows the selection.
        QCOMPARE(shell.window().detail(), page);

        // Back to a loaded list: the cache answers, nothing is sent.
        shell.backend.market.clearRequests();
        store.setSelection(SidebarItem::list(a.id));
        shell.settle();
        QCOMPARE(shell.backend.prices(), 0);
        QVERIFY(store.comparison().has_value());
    }

    // As a real launch does it: the window is up before the keyring has
    // answered, so the restored selection and the start both ask for the
    // first list. One request goes out, and it is not cancelled.
    // Also when the service refuses at once: the failed first load is not
    // asked again by the start.
    void launchSendsOnePricesRequest_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("answered") << false;
        QTest::newRow("503") << true;
    }

    void launchSendsOnePricesRequest()
    {
        QFETCH(bool, refused);
        ShellHarness shell;
        const ComparisonList a = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s}, 2000);
        shell.backend.writeLists({a});
        if (refused)
            shell.backend.market.failEvery(FakeMarket::Fault::error(503, u"Busy"_s), FakeMarket::pricesPath);
        shell.app = std::make_unique<AppDelegate>(shell.setup());
        shell.app->applicationDidFinishLaunching();
        Store &store = shell.store();
        // Once the universe and the catalogue are in, the start has made
        // its last request, if any.
        QTRY_VERIFY_WITH_TIMEOUT(!store.universe().isEmpty() && !store.featuredGroups().isEmpty()
                                     && (store.comparison().has_value() || store.loadError().has_value()),
                                 backgroundLimitMs);
        QVERIFY(!store.isLoading());
        QCOMPARE(store.selection(), SidebarItem::list(a.id));
        QTRY_COMPARE_WITH_TIMEOUT(shell.backend.prices(), 1, backgroundLimitMs);
        if (refused) {
            QVERIFY(store.loadError());
            return;
        }
        // A forced refresh still starts a new load.
        shell.backend.market.clearRequests();
        shell.store().refresh(true);
        shell.settle();
        QCOMPARE(shell.backend.prices(), 1);
    }

    void quickJumpAndTourHooks()
    {
        ShellHarness shell;
        ShellEnvironment environment;
        environment.quickJump = true;
        environment.tour = true;
        shell.launch(environment);
        MainWindow &window = shell.window();
        QVERIFY(!window.quickJumpShown());
        QVERIFY(!shell.app->tourWindow());
        // Both wait from the first show: the tour after the palette.
        const QTimer *palette = window.findChild<QTimer *>(u"quickJumpHook"_s);
        const QTimer *tour = window.findChild<QTimer *>(u"tourHook"_s);
        QVERIFY(palette && palette->isActive() && tour && tour->isActive());
        QCOMPARE(palette->interval(), MainWindow::hookDelayMs);
        QCOMPARE(tour->interval(), 2 * MainWindow::hookDelayMs);

        QTRY_VERIFY_WITH_TIMEOUT(window.quickJumpShown(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window.quickJump() && window.quickJump()->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->tourWindow() && shell.app->tourWindow()->isVisible(), 10000);
        QCOMPARE(shell.app->tourWindow()->windowTitle(), u"Kestrelview Tour"_s);
        QCOMPARE(shell.app->tourWindow()->minimumSize(), TourWindow::minimumContentSize);

        QTest::keyClick(window.quickJump()->field(), Qt::Key_Escape);
        QVERIFY(!window.quickJumpShown());
        QTRY_VERIFY_WITH_TIMEOUT(!window.quickJump() || !window.quickJump()->isVisible(), 10000);
    }

    void noHooksWithoutTheirVariables()
    {
        ShellHarness shell;
        shell.launch();
        // Scheduled as the window first shows, or never.
        QVERIFY(!shell.window().findChild<QTimer *>(u"quickJumpHook"_s));
        QVERIFY(!shell.window().findChild<QTimer *>(u"tourHook"_s));
        QVERIFY(!shell.window().quickJumpShown());
        QVERIFY(!shell.app->tourWindow());
    }

    void importOfferAlert_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("one") << 1
                             << u"You have 1 list saved only on this computer. Add it to your Kestrelview account "
                                "so it shows up on the web too."_s;
        QTest::newRow("three") << 3
                               << u"You have 3 lists saved only on this computer. Add them to your Kestrelview "
                                  "account so they show up on the web too."_s;
    }
    void importOfferAlert()
    {
        QFETCH(int, count);
        QFETCH(QString, message);
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        Store &store = shell.store();
        QVERIFY(!window.importOfferAlert());

        store.setImportOffer(count);
        QMessageBox *alert = window.importOfferAlert();
        QVERIFY(alert && alert->isVisible());
        QCOMPARE(alert->text(), u"Add your lists from this computer?"_s);
        QCOMPARE(alert->informativeText(), message);
        QCOMPARE(alert->defaultButton()->text(), u"Add to My Account"_s);

        QTest::mouseClick(button(alert, u"Not Now"_s), Qt::LeftButton);
        QVERIFY(!store.importOffer());
        QTRY_VERIFY_WITH_TIMEOUT(!window.importOfferAlert(), 10000);

        // Escape dismisses it too, and clears the offer.
        store.setImportOffer(count);
        QTest::keyClick(window.importOfferAlert(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!store.importOffer(), 10000);

        // Cleared elsewhere: the alert goes.
        store.setImportOffer(count);
        QPointer<QMessageBox> shown = window.importOfferAlert();
        store.setImportOffer(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!shown, 10000);

        // Accepting uploads and clears the offer.
        store.setImportOffer(count);
        QTest::mouseClick(button(window.importOfferAlert(), u"Add to My Account"_s), Qt::LeftButton);
        QVERIFY(!store.importOffer());
    }

    void helpSheetFollowsTheTopic()
    {
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        Store &store = shell.store();
        QVERIFY(!window.helpSheet());

        store.setHelpTopic(HelpTopic::rankings);
        QVERIFY(window.helpSheet() && window.helpSheet()->isVisible());
        QCOMPARE(window.helpSheet()->findChild<HelpSheet *>()->topic(), HelpTopic::rankings);
        store.setHelpTopic(HelpTopic::curatedLists);
        QCOMPARE(window.helpSheet()->findChild<HelpSheet *>()->topic(), HelpTopic::curatedLists);

        QTest::mouseClick(button(window.helpSheet(), u"Done"_s), Qt::LeftButton);
        QVERIFY(!store.helpTopic());
        QTRY_VERIFY_WITH_TIMEOUT(!window.helpSheet(), 10000);
    }

    void syncLoopWaitsForASignIn()
    {
        ShellHarness shell;
        shell.launch();
        QCOMPARE(shell.store().account().status(), AccountService::Status::signedOut);
        QVERIFY(!shell.window().syncLoop().isRunning());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
