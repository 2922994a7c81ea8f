/*
 * Drives the comparison page through a fake market and a real store, and checks what a user would
 * see and do: load states, error texts, pins, tip bubbles, scrolling, the pinned period bar,
 * keyboard travel, layout at narrow widths and theme switches. Each test runs the same setup. init
 * builds the harness, points the API origin at the fake market and enables two feature flags.
 * start writes the lists, serves the two-collection catalogue and starts the store. show builds
 * the view at 900×700 and waits until it is exposed. Loads finish asynchronously, so most checks
 * poll with a timeout. Screenshots are written only when KV_TEST_SHOTS names a folder.
 */
#include "model/ChartFocus.h"
#include "model/Contrast.h"
#include "model/Palette.h"
#include "ui/common/RingedButton.h"
#include "store/Defaults.h"
#include "store/FeatureFlags.h"
#include "store/StoreHarness.h"
#include "support/PaintedText.h"
#include "support/UrlRecorder.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/chart/LegendView.h"
#include "ui/common/Appearance.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/HelpButton.h"
#include "ui/common/ListActions.h"
#include "ui/common/TipAnchor.h"
#include "ui/common/UsageHint.h"
#include "ui/page/ComparisonView.h"
#include "ui/page/EmptyStateView.h"
#include "ui/page/LateStarterNote.h"
#include "ui/page/ListTitle.h"
#include "ui/page/PageAutomation.h"
#include "ui/page/PageBlocks.h"
#include "ui/page/PeriodBar.h"
#include "ui/page/PillButton.h"
#include "ui/page/PresetsBar.h"
#include "ui/page/RefreshButton.h"
#include "ui/page/RelatedTickersBar.h"
#include "ui/page/SectionJumpBar.h"
#include "ui/page/SummaryStrip.h"
#include "ui/page/TickerInput.h"
#include "ui/rankings/MultiPeriodGrid.h"
#include "ui/rankings/RankingTable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

using namespace kv;
// Registers the section enum so sectionJumpsLand_data can use it as a QTest data column. QFETCH
// needs a known metatype for every column type.
Q_DECLARE_METATYPE(kv::ComparisonView::PageSection)
using namespace kv::test;

// Registers PageState so states_data can put the expected state in a column and QCOMPARE can print
// it when it fails.
Q_DECLARE_METATYPE(kv::PageState)

namespace {

// A catalogue of two collections: one without tickers, and one whose texts
// look like markup.
QByteArray catalogue()
{
    // Every start serves this reply on the catalogue path, so the featured ids "empty" and
    // "markup" can always be selected. "empty" has no tickers, so it reaches the emptyList state.
    // "markup" holds AAPL, so it loads, and its name and description carry tags that the page must
    // show as literal characters.
    return R"({"categories":[{"id":"c","label":"C","order":1}],"collections":[
        {"id":"empty","name":"Nothing Here","category":"c","tickers":[]},
        {"id":"markup","name":"<b>Bold</b> & co","description":"<i>not italic</i>","emoji":"x","category":"c","tickers":["AAPL"]}]})";
}

// Every visible widget of a kind under the page, once the layouts have
// shown what they were given.
template <class T>
QList<T *> visible(const QWidget &root)
{
    // Runs the posted events first, so that show and hide changes and layouts that queued work has
    // requested are in place before visibility is read.
    QCoreApplication::processEvents();
    QList<T *> found;
    // isVisibleTo(&root) asks whether the widget would show when root does. It ignores whether the
    // window is on screen, but it excludes any widget with a hidden ancestor below root.
    for (T *widget : root.findChildren<T *>())
        if (widget->isVisibleTo(&root))
            found.append(widget);
    // Keeps the order findChildren gives, which is a recursive walk of the object tree. Callers
    // that take element 0 depend on there being exactly one match.
    return found;
}

// What the banners and the loading placeholder show.
QStringList shownTexts(const QWidget &root)
{
    // Collects banner texts and then the placeholder texts. Callers only test membership with
    // contains, so the order does not matter.
    QStringList texts;
    for (Banner *banner : visible<Banner>(root))
        texts.append(banner->text());
    for (LoadingPlaceholder *loading : visible<LoadingPlaceholder>(root))
        texts.append(loading->shownText());
    return texts;
}

// Returns the first visible push button whose text matches the title exactly, or nullptr. Tests
// use the null result to assert that a button is absent, for example no "Retry" once a reload
// succeeds.
QPushButton *button(const QWidget &root, const QString &title)
{
    for (QPushButton *b : visible<QPushButton>(root))
        if (b->text() == title)
            return b;
    return nullptr;
}

} // namespace

// Each private slot is one test, wrapped by init and cleanup. A test that calls show twice
// replaces the previous view, because the member holds one view at a time.
class ComparisonViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreHarness> h;
    std::unique_ptr<ScopedEnv> api;  // the related bar's own client reads the origin from here
    // Built in init from a two-row CSV that opens relatedTickers and floatingWidget at the free
    // access level. The view reads the flags through its Services.
    std::unique_ptr<FeatureFlags> flags;
    // Destroyed first in cleanup, because the view holds a reference to the store that the harness
    // owns.
    std::unique_ptr<ComparisonView> view;

    // Writes the lists, installs the catalogue reply, opens and starts the store, and then
    // settles, so the first price load has finished before the caller builds the view. Tests that
    // stall the price path do not use this helper, because settling would wait for a load that
    // never ends.
    Store &start(const QList<ComparisonList> &lists)
    {
        h->writeLists(lists);
        // failEvery with a normal reply acts as a standing answer for the catalogue path rather
        // than a failure. Without it the featured collections would not exist.
        h->market.failEvery(FakeMarket::Fault::reply(HttpResponse::json(catalogue())), FakeMarket::catalogPath);
        Store &store = h->openAndStart();
        h->settle();
        return store;
    }

    // Creates a new view on the started store with the harness defaults, the tips, the flags and
    // any automation values. An empty Environment means no pins, tip or hover sweep are injected.
    // Waiting for exposure makes later grabs, geometry and focus checks work on a real, laid-out
    // window.
    ComparisonView &show(PageAutomation::Environment automation = {})
    {
        view = std::make_unique<ComparisonView>(*h->store,
                                                ComparisonView::Services{.defaults = h->defaults.get(),
                                                                         .tips = h->tips.get(),
                                                                         .flags = flags.get(),
                                                                         .automation = automation});
        view->resize(900, 700);
        view->show();
        QTest::qWaitForWindowExposed(view.get());
        return *view;
    }

    // Changes the sidebar selection and then calls refresh(false). Tests call refresh(true)
    // instead when they want to reload the list already shown.
    void select(const SidebarItem &item)
    {
        h->store->setSelection(item);
        h->store->refresh(false);
    }

    // Saves what the page looks like when KV_TEST_SHOTS names a folder.
    // Each of `texts` reads at 4.5 : 1 where it lies in `page`, dark and then
    // light, the colours taken again on each switch.
    static void textsRead(ComparisonView &page, const QList<QWidget *> &texts)
    {
        // The palette in force on entry is taken as the light one. Dark is applied first and light
        // second, so the application ends in the palette it started in.
        const QPalette light = QApplication::palette();
        for (const QPalette &palette : {Appearance::darkPalette(), light}) {
            QApplication::setPalette(palette);
            QCoreApplication::processEvents();
            QWidget *window = page.window();
            for (QWidget *text : texts) {
                QVERIFY(text->isVisibleTo(&page));
                // Scrolls the text into the viewport before the grab; a text lying outside the
                // visible area would sample the wrong pixels.
                page.scrollArea()->ensureWidgetVisible(text);
                // The region is mapped into window coordinates because the grab is of the whole
                // window, not of the page.
                const PaintedText painted = paintedText(sharpImage(*window), QRect(text->mapTo(window, QPoint()), text->size()));
                // A failing QVERIFY returns only from this static helper, not from the test that
                // called it. failuresInPlainWords therefore checks currentTestFailed after calling
                // it.
                QVERIFY2(painted.ratio >= Contrast::smallText,
                         qPrintable(text->objectName() + QStringLiteral(": ") + painted.describe()));
            }
        }
    }

    // Does nothing when the variable is unset or empty, so the shots cost nothing in normal runs.
    // When it is set, a failed save fails the test.
    void shoot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("KV_TEST_SHOTS");
        if (!dir.isEmpty())
            QVERIFY(view->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

private slots:
    // Gives every test a fresh harness and environment. The API variable carries the fake market's
    // origin as UTF-8, so the related bar's own client reaches the same server as the store.
    void init()
    {
        h = std::make_unique<StoreHarness>();
        api = std::make_unique<ScopedEnv>("KESTRELVIEW_API", h->market.origin().toString().toUtf8());
        flags = std::make_unique<FeatureFlags>(FeatureFlags::rowsFromText(u"key,access\nrelatedTickers,free\nfloatingWidget,free\n"),
                                               false, *h->defaults, FeatureFlags::Environment{});
    }

    // Tears down in dependency order: first the view, then the environment override, then the
    // harness the view referred to. The flags are replaced by the next init.
    void cleanup()
    {
        view.reset();
        api.reset();
        h.reset();
    }

    // Five rows cover the four page states. The fault column selects nothing, a price request that
    // never answers, or a 503 reply whose body contains markup.
    void states_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QString>("benchmark");
        QTest::addColumn<QString>("fault");  // "", "stall", "error"
        QTest::addColumn<PageState>("state");
        QTest::addColumn<QString>("shows");  // a title or a placeholder's text

        // An own list with no tickers shows the empty state, which invites the user to add
        // symbols.
        QTest::newRow("own list without tickers") << QStringList() << "SPY" << "" << PageState::emptyList
                                                  << "Add tickers to start comparing";
        // Two tickers plus the SPY benchmark make three series, so the placeholder counts 3
        // tickers.
        QTest::newRow("loading three") << QStringList{"AAPL", "MSFT"} << "SPY" << "stall" << PageState::loading
                                       << "Loading 3 tickers…";
        // Here the only ticker is the benchmark itself, and the count is 1, so the benchmark is
        // counted once and not twice.
        QTest::newRow("loading one") << QStringList{"SPY"} << "SPY" << "stall" << PageState::loading
                                     << "Loading 1 ticker…";
        // The first load fails, so there is no earlier data to keep on screen, and the page shows
        // the failure state.
        QTest::newRow("failed first load") << QStringList{"AAPL"} << "SPY" << "error" << PageState::loadFailed
                                           << "Couldn't load prices";
        // The list loads although TWTR has no prices. The skipped ticker is reported in a banner,
        // not in an empty state.
        QTest::newRow("skipped tickers") << QStringList{"AAPL", "TWTR", "MSFT"} << "SPY" << "" << PageState::loaded
                                         << "No price data for TWTR";
    }

    void states()
    {
        QFETCH(QStringList, tickers);
        QFETCH(QString, benchmark);
        QFETCH(QString, fault);
        QFETCH(PageState, state);
        QFETCH(QString, shows);

        // The faults are installed before the store starts, so the very first price request
        // already meets them.
        if (fault == "stall")
            h->market.failEvery(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
        if (fault == "error")
            h->market.failEvery(FakeMarket::Fault::error(503, "<b>Maintenance</b>"), FakeMarket::pricesPath);
        // In the stalled case the list is written and the store opened directly, because start
        // would settle and so wait for the stalled load.
        if (fault == "stall") {
            // Settling would wait for a stalled load.
            h->writeLists({StoreHarness::makeList("List", tickers, 1, benchmark)});
            h->market.failEvery(FakeMarket::Fault::reply(HttpResponse::json(catalogue())), FakeMarket::catalogPath);
            h->openAndStart();
        } else {
            start({StoreHarness::makeList("List", tickers, 1, benchmark)});
        }
        ComparisonView &page = show();
        // The state is reached asynchronously, so the test polls up to the background limit
        // instead of reading it once.
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), state, backgroundLimitMs);

        shoot(QTest::currentDataTag());
        const QList<EmptyStateView *> empty = visible<EmptyStateView>(page);
        // Only the empty-list and failed-load states use an EmptyStateView, and there must be
        // exactly one. The other states must show none and carry their text in a banner or in the
        // placeholder.
        if (state == PageState::emptyList || state == PageState::loadFailed) {
            QCOMPARE(empty.size(), 1);
            QCOMPARE(empty[0]->title(), shows);
        } else {
            QVERIFY(empty.isEmpty());
            QVERIFY2(shownTexts(page).contains(shows), qPrintable(shownTexts(page).join('\n')));
        }
        if (state == PageState::emptyList)
            QCOMPARE(empty[0]->description(),
                     "Type or paste symbols above, e.g. NVDA AVGO SMH. Press Ctrl+K from anywhere in the window.");
        if (state == PageState::loadFailed) {
            // The error is outside text, shown as written.
            QCOMPARE(empty[0]->description(), *h->store->loadError());
            QVERIFY(empty[0]->description().contains("<b>Maintenance</b>"));
            // Every label in the empty state uses plain text, so "<b>Maintenance</b>" shows as
            // characters and is not rendered bold.
            for (QLabel *label : visible<QLabel>(*empty[0]))
                QCOMPARE(label->textFormat(), Qt::PlainText);
            // Counts price requests before the retry, so that one click can be shown to cause
            // exactly one new request.
            const int before = h->prices();
            QVERIFY(empty[0]->actionButton());
            QCOMPARE(empty[0]->actionButton()->text(), "Try Again");
            // The faults are cleared before the click, so the retried request succeeds and the
            // page moves to loaded.
            h->market.clearFaults();
            empty[0]->actionButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
            QCOMPARE(h->prices(), before + 1);
        }
        // The skipped-ticker banner is informational only: no Retry button appears on a page that
        // loaded.
        if (state == PageState::loaded)
            QVERIFY(!button(page, "Retry"));  // the skipped banner has no action
    }

    void curatedCollection()
    {
        // An own list is loaded first, so the page switches from a normal list to the curated
        // collections.
        start({StoreHarness::makeList("Mine", {"AAPL"}, 1)});
        ComparisonView &page = show();
        // The featured "empty" collection uses a different title from an own empty list and no
        // description, because there is nothing the user can add to it.
        select(SidebarItem::featured("empty"));
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::emptyList, backgroundLimitMs);
        const QList<EmptyStateView *> empty = visible<EmptyStateView>(page);
        QCOMPARE(empty.size(), 1);
        QCOMPARE(empty[0]->title(), "This list is empty");
        QVERIFY(empty[0]->description().isEmpty());
        // No input group on a curated collection; its texts are plain.
        const QList<TickerInput *> inputs = page.findChildren<TickerInput *>();
        QCOMPARE(inputs.size(), 1);
        QVERIFY(!inputs[0]->editable());
        QVERIFY(!inputs[0]->field()->isVisibleTo(&page));
        shoot("curated empty");

        // The markup collection needs a settle because selecting it starts a price load for AAPL.
        select(SidebarItem::featured("markup"));
        h->settle();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        auto *title = page.findChild<ElidedLabel *>("pageTitle");
        QVERIFY(title && title->isVisibleTo(&page));
        // The title shows the name as written, tags and ampersand included, not rendered as
        // markup.
        QCOMPARE(title->text(), "<b>Bold</b> & co");
        // The tooltip shows the name as written: Qt reads the escaped text back.
        QTextDocument tip;
        // The tooltip is rich text. Loading it into a QTextDocument and reading the plain text
        // back proves that the name was escaped, since unescaped tags would vanish here.
        tip.setHtml(title->toolTip());
        QCOMPARE(tip.toPlainText(), "<b>Bold</b> & co");
        auto *description = page.findChild<ElidedLabel *>("pageDescription");
        QVERIFY(description && description->isVisibleTo(&page));
        QCOMPARE(description->text(), "<i>not italic</i>");
        QVERIFY(button(page, "Save as My List"));
        // Curated lists offer "Save as My List" but no actions menu, and their rankings table is
        // read-only.
        QVERIFY(visible<ListActionsButton>(page).isEmpty());  // curated lists have no actions menu
        const auto tables = visible<RankingTable>(page);
        QCOMPARE(tables.size(), 1);
        QVERIFY(!tables[0]->editable());
        shoot("curated loaded");

        // "Save as My List" reads white on the brand colour in either appearance.
        QPushButton *save = button(page, "Save as My List");
        // The current palette is taken as light. The loop applies dark first and light second,
        // leaving the application as it was.
        const QPalette light = QApplication::palette();
        for (const QPalette &palette : {Appearance::darkPalette(), light}) {
            QApplication::setPalette(palette);
            QCoreApplication::processEvents();
            const QImage image = save->grab().toImage();
            // Samples the button's plate 6 pixels in from the left edge at mid-height. Red and
            // blue must each stay close to the brand colour; their combined difference must be
            // under 30.
            const QColor plate = image.pixelColor(6, image.height() / 2);
            QVERIFY2(std::abs(plate.red() - Palette::brand().red()) + std::abs(plate.blue() - Palette::brand().blue()) < 30,
                     qPrintable(plate.name()));
            int white = 0;
            // Counts pixels along the middle row with lightness above 230. More than five such
            // pixels means white text is drawn on the plate.
            for (int x = 0; x < image.width(); ++x)
                white += image.pixelColor(x, image.height() / 2).lightness() > 230;
            QVERIFY(white > 5);
            shoot(Palette::isDark(palette) ? "curated loaded dark" : "curated loaded light");
        }
        // The page's description and the rankings' subtitle, in the placeholder grey.
        textsRead(page, {description, page.findChild<ElidedLabel *>("rankingsSubtitle")});
    }

    // A connection failure reads in plain words; Qt's text is the tooltip.
    void failuresInPlainWords()
    {
        // Every price request is answered by a dropped connection, installed before start so the
        // first load already fails.
        h->market.failEvery(FakeMarket::Fault::reply(HttpResponse::dropped()), FakeMarket::pricesPath);
        Store &store = start({StoreHarness::makeList("List", {"AAPL", "MSFT"}, 1)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loadFailed, backgroundLimitMs);
        // The expected sentence names the fake market's host and port. The page must show this
        // wording rather than Qt's technical text.
        const QString sentence = QStringLiteral("The connection to the market-data service at %1:%2 broke off.")
                                     .arg(h->market.origin().host())
                                     .arg(h->market.origin().port());
        QCOMPARE(*store.loadError(), sentence);
        // Qt's own error text is kept separately as a non-empty detail, and the empty state
        // exposes it unchanged.
        QVERIFY(store.loadErrorDetail() && !store.loadErrorDetail()->isEmpty());
        const QList<EmptyStateView *> empty = visible<EmptyStateView>(page);
        QCOMPARE(empty.size(), 1);
        QCOMPARE(empty[0]->description(), sentence);
        QCOMPARE(empty[0]->detail(), *store.loadErrorDetail());
        shoot("failed in plain words");
        const auto labels = empty[0]->findChildren<QLabel *>();
        // Finds the label that carries the sentence, so its contrast can be measured where it is
        // actually painted.
        const auto description = std::ranges::find_if(labels, [&](const QLabel *l) { return l->text() == sentence; });
        QVERIFY(description != labels.cend());
        textsRead(page, {*description});
        // textsRead can fail without stopping this test, so the test stops here to avoid clicking
        // on a page that failed its first checks.
        if (QTest::currentTestFailed())
            return;

        // With the faults cleared, Try Again must bring the page to loaded, so that a reload
        // failure can be tested next.
        h->market.clearFaults();
        empty[0]->actionButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // Every time: Qt asks once more on its own when a kept-alive
        // connection is dropped.
        h->market.failEvery(FakeMarket::Fault::reply(HttpResponse::dropped()), FakeMarket::pricesPath);
        // A forced reload of a page that is already loaded: the page keeps its content and reports
        // the failure in a banner.
        store.refresh(true);
        h->settle();
        QTRY_VERIFY_WITH_TIMEOUT(store.loadError().has_value(), backgroundLimitMs);
        const QList<Banner *> banners = visible<Banner>(page);
        QCOMPARE(banners.size(), 1);
        // The banner prefixes the plain sentence with "Couldn't refresh: ". Its tooltip appends a
        // newline and Qt's detail.
        QCOMPARE(banners[0]->text(), "Couldn't refresh: " + sentence);
        QCOMPARE(banners[0]->toolTipText(), banners[0]->text() + u'\n' + *store.loadErrorDetail());
    }

    void failedReloadKeepsThePage()
    {
        // A normal load comes first, so the reload failure happens on a page that already has
        // data.
        Store &store = start({StoreHarness::makeList("List", {"AAPL", "MSFT"}, 1)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // Only the next price request fails, so the later Retry succeeds without the faults being
        // cleared.
        h->market.failNext(FakeMarket::Fault::error(500, "Down"), FakeMarket::pricesPath);
        store.refresh(true);
        h->settle();
        QVERIFY(store.loadError());
        // A failed reload does not drop the page to loadFailed: the state stays loaded and the
        // chart is still shown.
        QCOMPARE(page.state(), PageState::loaded);
        QVERIFY(shownTexts(page).contains("Couldn't refresh: " + *store.loadError()));
        QVERIFY(!visible<ComparisonChart>(page).isEmpty());
        shoot("failed reload");

        // Counts price requests, then clicks Retry once. Exactly one new request must follow, and
        // the banner must then go away.
        const int before = h->prices();
        QPushButton *retry = button(page, "Retry");
        QVERIFY(retry);
        retry->click();
        h->settle();
        QCOMPARE(h->prices(), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!button(page, "Retry"), backgroundLimitMs);
        QVERIFY(!store.loadError());
    }

    void pinsPerList()
    {
        // List A opens second and list B first in the sidebar order, which is one of the numbers
        // passed to makeList. The test selects A explicitly before building the view.
        const ComparisonList a = StoreHarness::makeList("A", {"AAPL", "MSFT", "NVDA"}, 2);
        const ComparisonList b = StoreHarness::makeList("B", {"AMZN", "META"}, 1);
        Store &store = start({a, b});
        // Highlights are stored per sidebar key, so each list's pins are saved and restored
        // separately.
        const QString keyA = SidebarItem::list(a.id).key(), keyB = SidebarItem::list(b.id).key();
        select(SidebarItem::list(a.id));
        ComparisonView &page = show();
        ChartFocus &focus = page.focus();

        // Pinning on the page writes through to the store's highlight map under A's key at once.
        focus.setPinned({"AAPL", "MSFT"});
        QCOMPARE(store.highlights().value(keyA), (QSet<QString>{"AAPL", "MSFT"}));
        // A hover is set as well, so that the test can show the switch clears it.
        focus.setHovered(QString("NVDA"));

        // Switching to B starts with no pins and no hover, and creates no map entry until B is
        // pinned.
        select(SidebarItem::list(b.id));
        QVERIFY(focus.pinned().isEmpty());
        QVERIFY(!focus.hovered());
        QVERIFY(!store.highlights().contains(keyB));
        focus.setPinned({"META"});

        // Returning to A restores its two pins from the store, while B's META pin stays saved
        // under B's key.
        select(SidebarItem::list(a.id));
        QCOMPARE(focus.pinned(), (QSet<QString>{"AAPL", "MSFT"}));
        QCOMPARE(store.highlights().value(keyB), QSet<QString>{"META"});

        // Pinning one ticker and then none removes A's key entirely. An empty set is not stored.
        focus.setPinned({"AAPL"});
        focus.setPinned({});
        QVERIFY(!store.highlights().contains(keyA));
        // Written to the user defaults as the store keeps them.
        QVERIFY(h->defaults->stringValue("highlights").contains(keyB));
        QVERIFY(!h->defaults->stringValue("highlights").contains(keyA));
    }

    void pinsFromTheEnvironment()
    {
        const ComparisonList a = StoreHarness::makeList("A", {"AAPL", "MSFT", "NVDA"}, 1);
        Store &store = start({a});
        const QString key = SidebarItem::list(a.id).key();
        // Pins are saved for the list before the page exists, so the test can show the automation
        // pins override them only on screen.
        store.setHighlights(key, {"NVDA"});
        const QString stored = h->defaults->stringValue("highlights");

        // The automation value "AAPL,,MSFT" is split on commas, and the empty middle piece is
        // dropped, giving {AAPL, MSFT}.
        ComparisonView &page = show({.pin = QString("AAPL,,MSFT")});
        QCOMPARE(page.focus().pinned(), (QSet<QString>{"AAPL", "MSFT"}));
        // The injected pins are not written to the store: the saved NVDA pin is untouched.
        QCOMPARE(store.highlights().value(key), QSet<QString>{"NVDA"});
        // Pins changed afterwards on this page are not saved either.
        page.focus().setPinned({"AAPL"});
        // The saved defaults string is compared with the copy taken before the page was built, so
        // any write would show.
        QCOMPARE(h->defaults->stringValue("highlights"), stored);
    }

    void automationValues_data()
    {
        // Each row feeds one text to both parsers. The step expected for a text the parser rejects
        // is 4.0, the default the rows show.
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("pins");
        // Empty pieces between commas are dropped.
        QTest::newRow("two commas") << "AAPL,,MSFT" << 4.0 << QStringList{"AAPL", "MSFT"};
        // Blanks are not trimmed: "AAPL, MSFT" gives "AAPL" and " MSFT", leading space included.
        QTest::newRow("blank kept") << "AAPL, MSFT" << 4.0 << QStringList{" MSFT", "AAPL"};
        // An empty value and a value of commas only both give no pins.
        QTest::newRow("empty") << "" << 4.0 << QStringList();
        QTest::newRow("commas only") << ",," << 4.0 << QStringList();
        // "2.5" is the only row here whose step is taken from the value. It also becomes a pin,
        // because the pin parser only splits the text.
        QTest::newRow("step") << "2.5" << 2.5 << QStringList{"2.5"};
        // "1" and "0.5" are numbers, yet the step stays at 4.0, so these values are rejected as
        // steps.
        QTest::newRow("one") << "1" << 4.0 << QStringList{"1"};
        QTest::newRow("below one") << "0.5" << 4.0 << QStringList{"0.5"};
        // A leading blank, "nan", "inf" and a plain word are rejected as steps too, and each
        // becomes one pin as written.
        QTest::newRow("leading blank") << " 2" << 4.0 << QStringList{" 2"};
        QTest::newRow("not a number") << "nan" << 4.0 << QStringList{"nan"};
        QTest::newRow("infinite") << "inf" << 4.0 << QStringList{"inf"};
        QTest::newRow("word") << "soon" << 4.0 << QStringList{"soon"};
    }

    void automationValues()
    {
        QFETCH(QString, value);
        QFETCH(double, step);
        QFETCH(QStringList, pins);
        QCOMPARE(PageAutomation::sweepStep(value), step);
        // The pin set's order is unspecified, so both lists are sorted before they are compared.
        QStringList got = PageAutomation::pins(value).values();
        got.sort();
        pins.sort();
        QCOMPARE(got, pins);
    }

    void pinnedPeriodBar()
    {
        // Eight tickers make the page taller than the 700-pixel window, so the scroll area has a
        // range to move through.
        QStringList many;
        for (const char *t : {"AAPL", "MSFT", "NVDA", "AMZN", "META", "GOOGL", "TSLA", "AVGO"})
            many << t;
        start({StoreHarness::makeList("Long", many, 1)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        QScrollBar *bar = page.scrollArea()->verticalScrollBar();
        // The scroll range appears once the content has laid out, which can take several event
        // loop turns.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 10000);
        // The related bar's answer moves the period block down once.
        QTRY_VERIFY_WITH_TIMEOUT(page.findChild<RelatedTickersBar *>()->isVisible(), backgroundLimitMs);
        // The spy counts each change of the pinned state, one for every transition in either
        // direction.
        QSignalSpy spy(&page, &ComparisonView::periodsPinnedChanged);

        // The period block's top in the scroll content's coordinates is the scroll value at which
        // its edge reaches the viewport top.
        const auto top = [&page] { return page.periodBlock()->mapTo(page.scrollArea()->widget(), QPoint()).y(); };
        // Pinning needs the block to pass the top strictly: at exactly its top it is not pinned,
        // and one pixel more pins it.
        bar->setValue(top());  // the edge exactly at the top: not pinned
        QVERIFY(!page.periodsPinned());
        bar->setValue(top() + 1);
        QVERIFY(page.periodsPinned());
        QVERIFY(page.pinnedBar()->isVisible());
        // The pinned bar slides to the viewport's top edge in page coordinates. QTRY waits out the
        // movement.
        QTRY_COMPARE_WITH_TIMEOUT(page.pinnedBar()->y(), page.scrollArea()->viewport()->mapTo(&page, QPoint()).y(), 10000);
        shoot("pinned period bar");
        // Its bottom edge is a one-pixel hairline.
        QWidget *hairline = page.pinnedBar()->findChild<QWidget *>("hairline");
        QVERIFY(hairline && hairline->isVisible());
        QCOMPARE(hairline->height(), 1);
        // The hairline's bottom row is the bar's last row: its top plus its one-pixel height
        // equals the bar's height.
        QCOMPARE(hairline->mapTo(page.pinnedBar(), QPoint()).y() + 1, page.pinnedBar()->height());

        bar->setValue(0);
        QVERIFY(!page.periodsPinned());
        QTRY_VERIFY_WITH_TIMEOUT(!page.pinnedBar()->isVisible(), 10000);
        // Two emissions so far: pinned on the way down and unpinned on the way back.
        QCOMPARE(spy.size(), 2);

        // Coming and going leaves nothing behind.
        const qsizetype children = page.findChildren<QObject *>().size();
        // Four further cycles add two emissions each: 2 + 4 × 2 = 10.
        for (int i = 0; i < 4; ++i) {
            bar->setValue(top() + 1);
            QTRY_COMPARE_WITH_TIMEOUT(page.pinnedBar()->y(), page.scrollArea()->viewport()->mapTo(&page, QPoint()).y(), 10000);
            bar->setValue(0);
            QTRY_VERIFY_WITH_TIMEOUT(!page.pinnedBar()->isVisible(), 10000);
        }
        QCOMPARE(spy.size(), 10);
        // A background job of the page (the backdrop's picture) holds a watcher
        // while it runs: it may come or go meanwhile, so wait, and allow fewer.
        QTRY_VERIFY2_WITH_TIMEOUT(page.findChildren<QObject *>().size() <= children,
                                  qPrintable(QStringLiteral("%1 objects, %2 before").arg(page.findChildren<QObject *>().size()).arg(children)),
                                  10000);
    }

    void tipBubbles_data()
    {
        // above, inset and the anchor's name describe the placement the bubble is expected to
        // take. The width column repeats every tip at three page widths.
        QTest::addColumn<Tip>("tip");
        QTest::addColumn<bool>("above");
        QTest::addColumn<int>("inset");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("width");
        // 900 is the default width of this test's view and 759 the page at the window's minimum.
        // 560 is narrower still.
        for (const int width : {900, 759, 560}) {
            const QByteArray at = " at " + QByteArray::number(width);
            // The periods tip points at the presets bar, with its arrow 60 pixels in from the
            // bubble's left edge.
            QTest::newRow("periods" + at) << Tip::periods << false << 60 << "PresetsBar" << width;
            // Above the related bar there is only the title row, which a
            // bubble never covers: it stands below the bar and the field under it.
            QTest::newRow("related" + at) << Tip::relatedTickers << false << 24 << "TickerInput" << width;
            // Both ticker-related tips anchor on the ticker input, with the arrow 24 pixels in.
            QTest::newRow("starter" + at) << Tip::starterTickers << false << 24 << "TickerInput" << width;
        }
    }

    void tipBubbles()
    {
        QFETCH(Tip, tip);
        QFETCH(bool, above);
        QFETCH(int, inset);
        QFETCH(QString, control);
        QFETCH(int, width);
        start({StoreHarness::makeList("List", {"AAPL", "MSFT"}, 1)});
        ComparisonView &page = show();
        // The page is resized after show, so the bubble is placed for the width under test.
        page.resize(width, 640);
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        QVERIFY(visible<TipBubbleView>(page).isEmpty());

        // The related-tickers tip is shown only after the bar has appeared, because its reply
        // moves the input that the bubble anchors to.
        if (tip == Tip::relatedTickers)
            QTRY_VERIFY_WITH_TIMEOUT(page.findChild<RelatedTickersBar *>()->isVisible(), backgroundLimitMs);
        // Showing the tip must produce exactly one bubble, and that bubble must be for this tip.
        h->tips->show(tip, 60);
        const QList<TipBubbleView *> bubbles = visible<TipBubbleView>(page);
        QCOMPARE(bubbles.size(), 1);
        TipBubbleView *bubble = bubbles[0];
        QCOMPARE(bubble->tip(), tip);
        // The control column picks the anchor widget. The presets bar is looked up inside the
        // period block so that only that block's instance is found.
        QWidget *anchor = control == "RelatedTickersBar" ? static_cast<QWidget *>(page.findChild<RelatedTickersBar *>())
                          : control == "PresetsBar"      ? static_cast<QWidget *>(page.periodBlock()->findChild<PresetsBar *>())
                                                         : page.findChild<TickerInput *>();
        QVERIFY(anchor);
        QTRY_VERIFY_WITH_TIMEOUT(anchor->isVisible(), 10000);  // the related bar shows once its reply is in
        const QWidget *host = page.scrollArea()->widget();
        // The anchor's rectangle is taken in the scroll content's coordinates, the same space as
        // the bubble's geometry.
        const QRect at(anchor->mapTo(host, QPoint()), anchor->size());
        // The bubble's left edge lines up with the anchor's left edge.
        QCOMPARE(bubble->x(), at.x());
        if (above)
            QCOMPARE(bubble->geometry().bottom() + 1, at.top() - TipAnchor::gap);
        else
            QCOMPARE(bubble->y(), at.bottom() + 1 + TipAnchor::gap);
        // A bubble below its anchor points up, so its arrow sits on the top edge at y 0. A bubble
        // above would point down.
        QCOMPARE(bubble->arrowEdge(), above ? VerticalEdge::bottom : VerticalEdge::top);
        QCOMPARE(bubble->arrowPosition().x(), inset);
        QCOMPARE(bubble->arrowPosition().y() == 0, !above);
        // At 900 pixels the related tip fits on one line, so the bubble stays under 60 pixels
        // high.
        if (tip == Tip::relatedTickers && width == 900)
            QVERIFY(bubble->height() < 60);  // the compact form: one line
        // "Got it" is inside the page, and nothing covers the title row.
        QPushButton *gotIt = bubble->findChild<QPushButton *>("gotIt");
        QVERIFY(gotIt);
        const QRect button(gotIt->mapTo(host, QPoint()), gotIt->size());
        // The "Got it" button and the bubble both end inside the content width, so nothing of the
        // tip is cut off on the right.
        QVERIFY2(button.right() < host->width(), qPrintable(QString::number(button.right())));
        QVERIFY(bubble->geometry().right() < host->width());
        const QWidget *titleRow = page.findChild<QWidget *>("titleRow");
        // The bubble must not overlap the title row at any width.
        QVERIFY(!QRect(titleRow->mapTo(host, QPoint()), titleRow->size()).intersects(bubble->geometry()));
        // The fade-in must end before the screenshot, or the shot would catch a half-transparent
        // bubble.
        QTRY_VERIFY_WITH_TIMEOUT(!animationsRunning(&page), 10000);  // the fade-in
        shoot(QStringLiteral("tip ") + QTest::currentDataTag());

        // "Got it" closes the tip for good: none is active and this one is marked done. The bubble
        // goes after its fade-out.
        gotIt->click();
        QVERIFY(!h->tips->active());
        QVERIFY(h->tips->isDone(tip));
        QTRY_VERIFY_WITH_TIMEOUT(visible<TipBubbleView>(page).isEmpty(), 10000);
    }

    // A first-time user adds a ticker from the keyboard: the related tip
    // that follows keeps off the field, leaves it the focus, and reads to a
    // screen reader; the next symbol typed lands in the list.
    void aTipNeverTakesTheKeyboard()
    {
        // An empty own list, so adding the first ticker is what brings up the related tip.
        start({StoreHarness::makeList("Mine", {}, 1)});
        ComparisonView &page = show();
        page.resize(1020, 640);
        // Key events and focus only reach an active window, so the test waits for activation
        // before typing.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QLineEdit *field = page.findChild<TickerInput *>()->field();
        field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 10000);
        QTest::keyClicks(field, "AAPL");
        QTest::keyClick(field, Qt::Key_Return);
        // Typing a symbol and pressing Return adds it. The related tip then becomes active once
        // the related bar has its reply.
        QTRY_COMPARE_WITH_TIMEOUT(h->tips->active(), std::optional(Tip::relatedTickers), backgroundLimitMs);
        TipBubbleView *bubble = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(!visible<TipBubbleView>(page).isEmpty(), 10000);
        bubble = visible<TipBubbleView>(page).first();
        // level 1.0 is the end of the fade-in; the checks below need the bubble fully shown.
        QTRY_COMPARE_WITH_TIMEOUT(bubble->level(), 1.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!animationsRunning(&page), 10000);

        // The field keeps the focus, and no widget inside the bubble has it, so the next keystroke
        // still goes to the field.
        QCOMPARE(QApplication::focusWidget(), field);
        for (QWidget *w : bubble->findChildren<QWidget *>())
            QVERIFY2(!w->hasFocus(), qPrintable(w->objectName()));
        const QWidget *host = page.scrollArea()->widget();
        const QRect typedIn(field->mapTo(host, QPoint()), field->size());
        // Compares the bubble with the field's rectangle in the same content coordinates; an
        // overlap would hide what the user is typing.
        QVERIFY2(!bubble->geometry().intersects(typedIn),
                 qPrintable(QStringLiteral("bubble %1,%2 %3x%4 over the field at %5").arg(bubble->x()).arg(bubble->y())
                                .arg(bubble->width()).arg(bubble->height()).arg(typedIn.y())));
        // What a screen reader reads: the tip's title and text, and "Got it".
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(bubble);
        QVERIFY(read);
        const TipText text = tipText(Tip::relatedTickers);
        QCOMPARE(read->text(QAccessible::Name), text.title);
        QCOMPARE(read->text(QAccessible::Description), text.body);
        QVERIFY(!read->state().focusable);
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(bubble->gotItButton());
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Got it"));
        shoot(QStringLiteral("tip after the first add"));
        // One object tells a screen reader it has the keyboard: the field.
        QStringList focused;
        // Walks every widget in the window and lists those whose accessible state is focused.
        // Hidden widgets are marked, so a stale focus on a hidden widget also shows up.
        for (QWidget *w : page.window()->findChildren<QWidget *>())
            if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w); a && a->state().focused)
                focused << QStringLiteral("%1 (%2)%3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                                       w->isVisible() ? QString() : QStringLiteral(" hidden"));
        // Exactly one entry is allowed: the line edit of the ticker field.
        QVERIFY2(focused == QStringList{QStringLiteral("QLineEdit (%1)").arg(field->objectName())},
                 qPrintable(focused.join(QStringLiteral(", "))));

        // A second symbol typed into the same field, with the bubble still open, is added to the
        // selected list, and the focus stays in the field.
        QTest::keyClicks(field, "NVDA");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(h->store->list(*h->store->selection())->tickers.contains(QStringLiteral("NVDA")), 10000);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    void tipPulseAndHook()
    {
        start({StoreHarness::makeList("List", {"AAPL"}, 1)});
        // The tip automation value asks for the periods tip once the page has loaded.
        ComparisonView &page = show({.tip = QString("periods")});
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // The tip is not active at the moment the page reaches loaded, but only a little later.
        QVERIFY(!h->tips->active());
        QTRY_COMPARE_WITH_TIMEOUT(h->tips->active(), std::optional(Tip::periods), backgroundLimitMs);
        // Showing pulses the tip: the presets' ring lights, then goes dark.
        QList<TipPulse *> rings;
        // Only pulse rings whose parent is the period block's presets bar are counted; exactly one
        // must exist.
        for (TipPulse *ring : page.findChildren<TipPulse *>())
            if (ring->parent() == page.periodBlock()->findChild<PresetsBar *>())
                rings.append(ring);
        QCOMPARE(rings.size(), 1);
        // The ring is lit when the tip appears and goes dark on its own later.
        QVERIFY(rings[0]->lit());
        QTRY_VERIFY_WITH_TIMEOUT(!rings[0]->lit(), 10000);
    }

    void noBubbleWithoutItsControl()
    {
        start({StoreHarness::makeList("Mine", {"AAPL"}, 1)});
        // The page runs with a tip automation value and then switches to a curated collection,
        // where the related bar is hidden.
        ComparisonView &page = show({.tip = QString("Periods")});
        select(SidebarItem::featured("markup"));
        // The related tip has no control on a curated page, so no bubble appears, though the tip
        // itself is active.
        h->tips->show(Tip::relatedTickers, 60);
        QVERIFY(visible<TipBubbleView>(page).isEmpty());
        // The page's hooks have run (their runner goes once they have).
        QTRY_VERIFY_WITH_TIMEOUT(page.findChildren<PageAutomation *>().isEmpty(), 10000);
        // The related tip is still the active one, so no tip from the hook replaced it.
        QCOMPARE(h->tips->active(), std::optional(Tip::relatedTickers));  // no hook tip replaced it
    }

    // A flat button focused from the keyboard shows a ring; the style
    // draws it the same focused or not.
    void flatButtonShowsItsFocus()
    {
        // A plain window outside the page isolates the button's focus drawing.
        QWidget window;
        auto *button = new RingedButton(&window);
        button->setText(QStringLiteral("Open on 127.0.0.1"));
        button->resize(button->sizeHint());
        auto *other = new QPushButton(QStringLiteral("Other"), &window);
        other->move(0, 60);
        window.resize(300, 120);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A second button takes the focus first, so the "unfocused" grab really shows the button
        // without focus.
        other->setFocus(Qt::TabFocusReason);
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        int ring = 0;
        // Samples a row 2 logical pixels from the top, scaled by the device pixel ratio because
        // grabs are in device pixels.
        const int y = int(2 * focused.devicePixelRatio());
        for (int x = 0; x < focused.width(); ++x) {
            const QColor edge = focused.pixelColor(x, y);
            // A pixel counts as ring when it differs from the unfocused grab and is a saturated
            // brand hue: within 12 degrees of hue and saturation above 60.
            ring += edge != unfocused.pixelColor(x, y) && std::abs(edge.hsvHue() - Palette::brand().hsvHue()) <= 12
                    && edge.hsvSaturation() > 60;
        }
        // The ring must cover more than half of the sampled row, not just a few anti-aliased
        // pixels.
        QVERIFY2(ring > focused.width() / 2, qPrintable(QString::number(ring)));
    }

    void chartCardAndToolbar()
    {
        // The first list has no tickers and opens first, so the toolbar is checked with nothing
        // loaded.
        Store &store = start({StoreHarness::makeList("Empty", {}, 2), StoreHarness::makeList("List", {"AAPL"}, 1)});
        ComparisonView &page = show();
        // There is nothing to open on the web for an empty list, so the button is hidden, while
        // the refresh button exists once.
        QVERIFY(!page.toolbar()->findChild<QPushButton *>("openOnWeb")->isVisibleTo(page.toolbar()));
        QCOMPARE(page.toolbar()->findChildren<RefreshButton *>().size(), 1);

        select(SidebarItem::list(store.lists()[1].id));
        h->settle();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        auto *web = page.toolbar()->findChild<QPushButton *>("openOnWeb");
        QVERIFY(web && web->isVisibleTo(page.toolbar()));
        QCOMPARE(web->text(), "Open on 127.0.0.1");
        // The recorder catches URLs opened through http, so the click can be checked without
        // starting a browser.
        UrlRecorder browser("http");
        web->click();
        QCOMPARE(browser.urls, QList<QUrl>{*store.webURL(*page.list())});
        // The web address targets AAPL with the 1Y preset.
        QVERIFY(browser.urls[0].toString().endsWith("/t/AAPL?preset=1Y"));
        // It shows a ring from the keyboard, which a flat button's style
        // does not draw.
        QVERIFY(qobject_cast<RingedButton *>(web));

        auto *card = page.findChild<QWidget *>("chartCard");
        QVERIFY(card);
        // The card's height is 0.6 of the viewport height with a floor of 360. For example, a
        // 500-pixel viewport gives 300, so 360 applies, while a 1300-pixel one gives 780.
        QCOMPARE(card->height(), std::max(360, qRound(0.6 * page.scrollArea()->viewport()->height())));
        // A 1400-pixel-tall page makes 0.6 of the viewport larger than the floor, so the height
        // must follow the proportion alone.
        page.resize(900, 1400);
        QTRY_COMPARE_WITH_TIMEOUT(card->height(), qRound(0.6 * page.scrollArea()->viewport()->height()), 10000);

        // A reload of the same list keeps the card and dims it meanwhile: what
        // it shows keeps its place but loses contrast against the backdrop.
        auto *dim = qobject_cast<Card *>(card);
        QVERIFY(dim);
        // Sums each grey pixel's absolute distance from the mean grey over the card area. It is a
        // total, not an average, so only grabs of the same area are compared.
        const auto contrast = [&] {
            const QRect area(card->mapTo(&page, QPoint()), card->size());
            const QImage shot = page.grab(area).toImage();
            double mean = 0, spread = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    mean += qGray(shot.pixel(x, y));
            mean /= double(shot.width()) * shot.height();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    spread += std::abs(qGray(shot.pixel(x, y)) - mean);
            return spread;
        };
        auto *chart = card->findChild<ComparisonChart *>();
        QVERIFY(chart);
        QTRY_VERIFY_WITH_TIMEOUT(chart->hasLines(), backgroundLimitMs);
        // Delivers the posted layout events first, so the clear picture is taken at the page's new
        // size.
        QCoreApplication::sendPostedEvents(); // the page laid out at its new size
        const double clear = contrast();
        // The new prices are held back until the dimmed chart is looked at.
        h->market.failNext(FakeMarket::Fault::hold(), FakeMarket::pricesPath);
        store.refresh(true);
        // While reloading the same list, the card fades to 0.55 opacity instead of being replaced.
        QTRY_COMPARE_WITH_TIMEOUT(dim->opacity(), 0.55, 10000);
        const double dimmed = contrast();
        // Dimming must cut the contrast to between 40 % and 75 % of the clear picture, so that
        // what the card shows is fainter but still readable.
        QVERIFY2(dimmed > 0.4 * clear && dimmed < 0.75 * clear, qPrintable(QString::number(dimmed / clear)));
        QVERIFY(page.findChild<QWidget *>("chartCard") == card);
        // Waits until the held request has actually arrived before releasing it, or there would be
        // nothing to release.
        QTRY_COMPARE_WITH_TIMEOUT(h->market.heldCount(), qsizetype(1), backgroundLimitMs);
        h->market.releaseHeld();
        h->settle();
        // Once the prices arrive, the card returns to full opacity.
        QTRY_COMPARE_WITH_TIMEOUT(dim->opacity(), 1.0, backgroundLimitMs);
    }

    void scrollingAndSweep()
    {
        QStringList many{"AAPL", "MSFT", "NVDA", "AMZN", "META", "GOOGL", "TSLA", "AVGO"};
        start({StoreHarness::makeList("List", many, 1)});
        // The hover sweep is driven by the automation value; the test relies only on the order in
        // which tickers are hovered.
        ComparisonView &page = show({.hoverSweep = QString("1.1")});
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        QVERIFY(!page.focus().hovered());
        // The sweep hovers the list's tickers in order, AAPL and then MSFT, without pinning
        // anything.
        QTRY_COMPARE_WITH_TIMEOUT(page.focus().hovered(), std::optional<QString>("AAPL"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page.focus().hovered(), std::optional<QString>("MSFT"), 10000);
        QVERIFY(page.focus().pinned().isEmpty());
        // Scrolling drops the hover.
        QTRY_VERIFY_WITH_TIMEOUT(page.scrollArea()->verticalScrollBar()->maximum() > 0, 10000);
        // Moving the scroll bar marks the page as scrolling and drops the hover at once. The
        // scrolling flag clears later on its own.
        page.scrollArea()->verticalScrollBar()->setValue(40);
        QVERIFY(page.focus().isScrolling());
        QVERIFY(!page.focus().hovered());
        QTRY_VERIFY_WITH_TIMEOUT(!page.focus().isScrolling(), 10000);
    }

    void controlsOutliveListChanges()
    {
        Store &store = start({StoreHarness::makeList("One", {"AAPL", "MSFT"}, 2),
                              StoreHarness::makeList("Two", {"NVDA"}, 1)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // Gathers the visible instances of each control, with the toolbar's refresh buttons, in
        // one tuple so that a single comparison covers all of them.
        const auto one = [&page] {
            return std::tuple(visible<TickerInput>(page), visible<SummaryStrip>(page), visible<PeriodBar>(page),
                              visible<SectionJumpBar>(page), visible<RankingsTabs>(page),
                              page.toolbar()->findChildren<RefreshButton *>());
        };
        // Each control must exist exactly once before the switch.
        const auto before = one();
        QCOMPARE(std::get<0>(before).size(), 1);
        QCOMPARE(std::get<1>(before).size(), 1);
        QCOMPARE(std::get<2>(before).size(), 1);
        QCOMPARE(std::get<3>(before).size(), 1);
        QCOMPARE(std::get<4>(before).size(), 1);
        QCOMPARE(std::get<5>(before).size(), 1);

        select(SidebarItem::list(store.lists()[1].id));
        h->settle();
        QTRY_COMPARE_WITH_TIMEOUT(page.list()->name, "Two", 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // After the switch the tuple compares equal, element by element and pointer by pointer:
        // the same widget objects are reused, not rebuilt.
        QCOMPARE(one(), before);
        // The summary follows the new list by itself.
        QCOMPARE(std::get<1>(before)[0]->shown(), SummaryStrip::cards(*store.comparison(), "SPY"));
        // The list actions act on the list shown.
        const QList<ListActionsButton *> actions = visible<ListActionsButton>(page);
        QCOMPARE(actions.size(), 1);
        // The actions button refers to the list now on screen, not the one it was built for.
        QCOMPARE(actions[0]->list().id, page.list()->id);
        shoot("second list");

        // The jump bar's items reach the page's sections.
        const QList<PillButton *> items = std::get<3>(before)[0]->items();
        QVERIFY(items.size() >= 3);
        items[2]->click();
        QCOMPARE(page.rankingsTab(), RankingsTab::multiPeriod);
        QTRY_COMPARE_WITH_TIMEOUT(visible<MultiPeriodGrid>(page).size(), 1, 10000);
        // The same tabs widget is still the one visible, and its selection follows the page.
        QCOMPARE(visible<RankingsTabs>(page), std::get<4>(before));
        QCOMPARE(std::get<4>(before)[0]->selection(), RankingsTab::multiPeriod);
        items[1]->click();
        QCOMPARE(page.rankingsTab(), RankingsTab::metrics);
    }

    // Switching lists keeps the related bar's last pills on screen until the
    // new list's reply arrives: the ticker field below never moves.
    void relatedBarKeepsItsPlaceAcrossLists()
    {
        Store &store = start({StoreHarness::makeList("One", {"AAPL", "MSFT"}, 2),
                              StoreHarness::makeList("Two", {"KO", "PEP"}, 1)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        auto *bar = page.findChild<RelatedTickersBar *>();
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), backgroundLimitMs);
        // Captures the tickers on the pills before the switch, so the new list's reply can be
        // shown to change them.
        const QStringList first = [bar] {
            QStringList out;
            for (const RelatedTicker &e : bar->shown())
                out << e.ticker;
            return out;
        }();
        QWidget *field = page.findChild<TickerInput *>();
        const int fieldY = field->mapTo(&page, QPoint()).y();

        QSignalSpy answered(bar, &RelatedTickersBar::loadFinished);
        bool alwaysShown = true;
        int fieldMoves = 0;
        // A 5 ms timer samples, during the whole switch, whether the bar is visible and whether
        // the field has left its first y position.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            alwaysShown = alwaysShown && bar->isVisible();
            fieldMoves += field->mapTo(&page, QPoint()).y() != fieldY;
        });
        watch.start(5);
        select(SidebarItem::list(store.lists()[1].id));
        // loadFinished marks the new list's reply. Sampling stops once it arrives.
        QVERIFY(answered.wait(backgroundLimitMs));
        watch.stop();
        // The bar never disappeared and the field never moved while the new reply was on its way.
        QVERIFY(alwaysShown);
        QCOMPARE(fieldMoves, 0);
        QVERIFY(bar->isVisible());
        QStringList second;
        for (const RelatedTicker &e : bar->shown())
            second << e.ticker;
        // The pills changed, so the bar really shows the second list's reply and not the old
        // pills.
        QVERIFY(second != first);
    }

    // From an own list to a curated collection and back to a list of the
    // same tickers: the cached reply changes no pill, and the bar shows again.
    void relatedBarComesBackAfterACuratedList()
    {
        // Both lists hold the same two tickers in a different order, so they share one cached
        // related reply.
        Store &store = start({StoreHarness::makeList("One", {"AAPL", "MSFT"}, 3),
                              StoreHarness::makeList("Two", {"MSFT", "AAPL"}, 2)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        auto *bar = page.findChild<RelatedTickersBar *>();
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), backgroundLimitMs);
        const QList<RelatedTicker> pills = bar->shown();

        // Visits list Two and then list One, each after a detour through the curated markup
        // collection.
        for (const ComparisonList &back : {store.lists()[1], store.lists()[0]}) {
            select(SidebarItem::featured("markup"));
            QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
            // The related bar is hidden on a curated page. The target list must bring it back with
            // exactly the pills first shown.
            QVERIFY(!bar->isVisibleTo(&page));
            select(SidebarItem::list(back.id));
            QTRY_COMPARE_WITH_TIMEOUT(page.list()->id, back.id, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(bar->isVisibleTo(&page), backgroundLimitMs);
            QCOMPARE(bar->shown(), pills);
        }
    }

    // The page's views are built once and only shown, hidden and placed by
    // state: a re-render keeps them, and with them their own state.
    void viewsOutliveRenders()
    {
        Store &store = start({StoreHarness::makeList("One", {"AAPL", "MSFT"}, 2),
                              StoreHarness::makeList("Two", {"NVDA"}, 1)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        const auto views = [&page] {
            // Returns the single instance of T under the page, or nullptr when there are none or
            // several. The cast null pointer only selects T.
            const auto one = [&page]<class T>(T *) {
                const QList<T *> all = page.findChildren<T *>();
                return all.size() == 1 ? static_cast<QObject *>(all[0]) : nullptr;
            };
            return QList<QObject *>{one((ComparisonChart *)nullptr), one((RankingTable *)nullptr),
                                    one((MultiPeriodGrid *)nullptr), one((TickerLegend *)nullptr),
                                    one((MultiPeriodMenu *)nullptr), page.findChild<QWidget *>("chartCard"),
                                    page.findChild<QWidget *>("rankings"), page.findChild<QWidget *>("chart")};
        };
        const QList<QObject *> before = views();
        // Every view must exist exactly once before the changes begin.
        QVERIFY(!before.contains(nullptr));
        const auto chart = [&page] { return page.findChild<ComparisonChart *>(); };

        // Each change below, log scale, tab switch, rename, failed reload and list switch, must
        // leave the same objects in place.
        store.setLogScale(true);  // keeps the rankings table (and its sort)
        QCOMPARE(views(), before);
        QVERIFY(chart()->inputs()->logScale);
        // The tab switch shows and hides the two rankings views rather than creating one.
        page.setRankingsTab(RankingsTab::multiPeriod);
        QCOMPARE(views(), before);
        QVERIFY(!page.findChild<RankingTable *>()->isVisibleTo(&page));
        QVERIFY(page.findChild<MultiPeriodGrid *>()->isVisibleTo(&page));
        page.setRankingsTab(RankingsTab::metrics);
        store.rename(page.list()->id, "Renamed");
        QCOMPARE(views(), before);
        // Only the next price request fails, so the reload error shows while the views stay; the
        // later list switch loads normally.
        h->market.failNext(FakeMarket::Fault::error(500, "Down"), FakeMarket::pricesPath);
        store.refresh(true);
        h->settle();
        QVERIFY(store.loadError());
        QCOMPARE(views(), before);
        select(SidebarItem::list(store.lists()[1].id));
        h->settle();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        QCOMPARE(views(), before);
        // Back on metrics after the switch, the same table is the one visible again.
        QVERIFY(page.findChild<RankingTable *>()->isVisibleTo(&page));
    }

    // The header and what sits above the content stay put whatever the
    // content shows: loading, loaded, failed, and (the header) empty.
    void stableHeader()
    {
        // Stalls every price request before the store starts, so the first state seen is loading.
        h->market.failEvery(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
        const ComparisonList a = StoreHarness::makeList("A", {"AAPL", "MSFT"}, 1);
        const ComparisonList b = StoreHarness::makeList("B", {"NVDA"}, 1);
        const ComparisonList empty = StoreHarness::makeList("C", {}, 1);
        h->writeLists({a, b, empty});
        h->market.failEvery(FakeMarket::Fault::reply(HttpResponse::json(catalogue())), FakeMarket::catalogPath);
        Store &store = h->openAndStart();
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loading, backgroundLimitMs);
        // Records each part's top and height as a point, x for the top and y for the height.
        // Widths are left out because the scroll bar changes them.
        const auto geometry = [&page] {
            QCoreApplication::processEvents();
            // Activates the content layout right away, so the geometry reflects the current state
            // and not the previous one.
            page.scrollArea()->widget()->layout()->activate();
            const QWidget *host = page.scrollArea()->widget();
            // Heights and tops: the width changes as the scroll bar comes and goes.
            QList<QPoint> at;
            for (const QWidget *part : {page.findChild<QWidget *>("header"), page.findChild<QWidget *>("titleRow"),
                                        page.periodBlock()})
                at.append(QPoint(part->mapTo(host, QPoint()).y(), part->height()));
            return at;
        };
        // The loading layout is the reference for every later state.
        const QList<QPoint> loading = geometry();

        // Clearing the stall and forcing a reload takes the same list to loaded; the header, title
        // row and period block must not move.
        h->market.clearFaults();
        store.refresh(true);
        h->settle();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        QCOMPARE(geometry(), loading);

        // Failing every price request and switching lists gives a failed first load for list B,
        // with the same layout.
        h->market.failEvery(FakeMarket::Fault::error(503, "Down"), FakeMarket::pricesPath);
        select(SidebarItem::list(b.id));
        h->settle();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loadFailed, backgroundLimitMs);
        QCOMPARE(geometry(), loading);
        shoot("stable failed");

        // A list without tickers has no legend, so only the header compares.
        select(SidebarItem::list(empty.id));
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::emptyList, backgroundLimitMs);
        // The empty list is compared on its first two parts only, the header and the title row, as
        // its period block differs.
        QCOMPARE(geometry().mid(0, 2), loading.mid(0, 2));
        shoot("stable empty");
    }

    // The title keeps its room: a hidden jump bar or spinner takes none, and
    // the jump bar wraps before the title shows less than its first word and
    // 12 characters. Widths are the page's at the main window's minimum and
    // default sizes beside the ideal sidebar.
    void titleKeepsItsRoom_data()
    {
        // Each row gives a list name, whether it has tickers, whether the price load stalls and
        // the page width. whole says whether the full name must fit.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tickers");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("jumpRows"); // most rows of jump pills; 0: no jump bar
        // 759 and 1059 match the 1020 − sidebar − 1 formula of fitsItsViewport with a 260-pixel
        // sidebar, for windows 1020 and 1320 wide.
        QTest::newRow("empty list at 1020") << "Empty list" << false << false << 759 << true << 0;
        // Loading hides the jump bar, so even at the minimum width the whole name must fit.
        QTest::newRow("loading at 1020") << "Dividend Kings" << true << true << 759 << true << 0;
        // Once loaded, the jump bar shares the row and may wrap to two rows; the name may then be
        // shortened down to its kept form.
        QTest::newRow("loaded at 1020") << "Dividend Kings" << true << false << 759 << false << 2;
        QTest::newRow("loaded at 1320") << "Magnificent Seven" << true << false << 1059 << true << 1;
        QTest::newRow("long name at 1020") << "A list with a rather long name for a list" << true << false << 759
                                           << false << 2;
    }

    void titleKeepsItsRoom()
    {
        QFETCH(QString, name);
        QFETCH(bool, tickers);
        QFETCH(bool, stalled);
        QFETCH(int, width);
        QFETCH(bool, whole);
        // A stalled load writes the list and starts the store directly, because start would settle
        // and so wait for the stalled request.
        if (stalled) {
            h->market.failEvery(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
            h->writeLists({StoreHarness::makeList(name, {"AAPL", "MSFT"}, 1)});
            h->openAndStart();
        } else {
            start({StoreHarness::makeList(name, tickers ? QStringList{"AAPL", "MSFT", "NVDA"} : QStringList{}, 1)});
        }
        ComparisonView &page = show();
        page.resize(width, 640);
        // The expected state follows from the row: no tickers gives emptyList, otherwise stalled
        // gives loading and anything else loaded.
        QTRY_COMPARE_WITH_TIMEOUT(page.state(),
                     !tickers ? PageState::emptyList : stalled ? PageState::loading : PageState::loaded, backgroundLimitMs);
        QCoreApplication::processEvents();
        page.scrollArea()->widget()->layout()->activate();
        auto *title = page.findChild<ListTitle *>();
        QVERIFY(title && title->isVisible());
        const QFontMetricsF metrics(title->title()->font());
        // full is the name's width and kept the width of the shortened title, both measured in the
        // title's font.
        const qreal full = metrics.horizontalAdvance(name);
        const qreal kept = metrics.horizontalAdvance(ComparisonView::keptTitle(name));
        shoot(QStringLiteral("title ") + QTest::currentDataTag());
        const int shown = title->title()->contentsRect().width();
        // The label's width plus one pixel of rounding must reach the full name when whole is set,
        // and otherwise the smaller of full and kept.
        QVERIFY2(shown + 1 >= (whole ? full : std::min(full, kept)),
                 qPrintable(QStringLiteral("%1 of %2 (kept %3)").arg(shown).arg(full).arg(kept)));
        // Nothing of the header runs past the page.
        auto *row = page.findChild<QWidget *>("titleRow");
        // The title row's minimum width must fit the viewport less 56 pixels of page margins.
        QVERIFY(row->minimumSizeHint().width() <= page.scrollArea()->viewport()->width() - 56);

        // The jump pills wrap into as few rows as the room beside the title
        // holds, each whole inside the bar and the bar inside the title row.
        QFETCH(int, jumpRows);
        auto *bar = page.findChild<SectionJumpBar *>();
        // A jumpRows of 0 means the bar must be hidden, and then there are no pills to check.
        QCOMPARE(bar->isVisible(), jumpRows > 0);
        if (jumpRows == 0)
            return;
        const QRect inRow(bar->mapTo(row, QPoint()), bar->size());
        // The bar lies wholly inside the title row, and the message reports its placement when it
        // does not.
        QVERIFY2(row->rect().contains(inRow), qPrintable(QStringLiteral("bar %1,%2 %3×%4 in a row %5 high")
                                                             .arg(inRow.x()).arg(inRow.y()).arg(inRow.width())
                                                             .arg(inRow.height()).arg(row->height())));
        QSet<int> tops;
        const QList<PillButton *> items = bar->items();
        // Each pill lies inside the bar and overlaps no other pill. Distinct tops count the rows,
        // which must be at most jumpRows.
        for (qsizetype i = 0; i < items.size(); ++i) {
            QVERIFY(bar->rect().contains(items[i]->geometry()));
            for (qsizetype j = i + 1; j < items.size(); ++j)
                QVERIFY(!items[i]->geometry().intersects(items[j]->geometry()));
            tops.insert(items[i]->y());
        }
        QVERIFY2(tops.size() <= jumpRows, qPrintable(QString::number(tops.size())));
    }

    void keptTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept");
        // Names of up to 12 characters are kept whole; "Dividend Kin" is exactly 12.
        QTest::newRow("short") << "Tech" << "Tech";
        QTest::newRow("twelve") << "Dividend Kin" << "Dividend Kin";
        // Whole words fit within 12 characters: "A list with " is 12 characters, so "a" does not
        // fit, and the text ends with an ellipsis.
        QTest::newRow("first word shorter") << "A list with a long name" << "A list with…";
        // A first word longer than 12 characters is kept whole, followed by an ellipsis.
        QTest::newRow("first word longer") << "Extraordinarily good" << "Extraordinarily…";
    }

    void keptTitle()
    {
        QFETCH(QString, name);
        QFETCH(QString, kept);
        QCOMPARE(ComparisonView::keptTitle(name), kept);
    }

    // Jump items, rankings tabs, help buttons and Try Again are reached with
    // Tab, pressed with Return or Space, and show where the keyboard is.
    void keyboard()
    {
        Store &store = start({StoreHarness::makeList("List", {"AAPL", "MSFT"}, 1),
                              StoreHarness::makeList("Other", {"KO"}, 2)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // Presses Tab up to 400 times, on the focused widget or on the target's window when
        // nothing has the focus, until the target has it. It returns whether the target was
        // reached.
        const auto tabTo = [](QWidget *target) {
            for (int i = 0; i < 400 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target->window(),
                                Qt::Key_Tab);
            return QApplication::focusWidget() == target;
        };
        auto *bar = page.findChild<SectionJumpBar *>();
        // The third jump item opens the multi-period section. Its picture without focus is kept,
        // so the ring can be seen by comparison.
        PillButton *multi = bar->items()[2];
        const QImage plain = multi->grab().toImage();
        QVERIFY(tabTo(multi));
        // A different grab after tabbing shows that the focus is drawn.
        QVERIFY(multi->grab().toImage() != plain);  // the ring
        shoot("keyboard jump");
        // Return on the focused pill works like a click and switches the rankings tab.
        QTest::keyClick(multi, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(page.rankingsTab(), RankingsTab::multiPeriod, 10000);

        auto *tabs = page.findChild<RankingsTabs *>();
        QVERIFY(tabTo(tabs->tab(RankingsTab::metrics)));
        // Space on the focused metrics tab switches back.
        QTest::keyClick(tabs->tab(RankingsTab::metrics), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(page.rankingsTab(), RankingsTab::metrics, 10000);

        HelpButton *help = nullptr;
        // Of the visible help buttons, only the one for the rankings topic is wanted.
        for (HelpButton *button : visible<HelpButton>(page))
            if (button->topic() == HelpTopic::rankings)
                help = button;
        QVERIFY(help);
        QVERIFY(tabTo(help));
        shoot("keyboard help");
        // Return on it asks the store to show that help topic.
        QTest::keyClick(help, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(store.helpTopic(), std::optional(HelpTopic::rankings), 10000);

        // A failed first load: Try Again asks again.
        h->market.failEvery(FakeMarket::Fault::error(503, "Down"), FakeMarket::pricesPath);
        select(SidebarItem::list(store.lists()[1].id));
        h->settle();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loadFailed, backgroundLimitMs);
        QPushButton *again = button(page, "Try Again");
        QVERIFY(again);
        QVERIFY(tabTo(again));
        shoot("keyboard try again");
        // Counts price requests, so Return on Try Again can be shown to make a new one.
        const int asked = h->prices();
        QTest::keyClick(again, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(h->prices() > asked, backgroundLimitMs);
    }

    // At the main window's minimum size, with the sidebar anywhere in its
    // range and a long name, nothing of the page is cut off on the right.
    void fitsItsViewport_data()
    {
        // The page's width is 1020 minus the sidebar minus one pixel.
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<bool>("curated");
        // A narrow and a wide sidebar for an own list, and the wide one for a curated collection,
        // which has no ticker input.
        QTest::newRow("own, narrow sidebar") << 220 << false;
        QTest::newRow("own, wide sidebar") << 340 << false;
        QTest::newRow("curated, wide sidebar") << 340 << true;
    }

    void fitsItsViewport()
    {
        QFETCH(int, sidebar);
        QFETCH(bool, curated);
        // leftJustified pads with 'x' to 50 characters without cutting a longer name, and the
        // QCOMPARE fixes the length at 50.
        const QString name = QString("A list with a rather long name, fifty characters!").leftJustified(50, u'x');
        QCOMPARE(name.size(), 50);
        start({StoreHarness::makeList(name, {"AAPL", "MSFT", "NVDA", "AMZN", "META", "GOOGL"}, 1)});
        // The curated collection is selected before the view exists, so the page is built straight
        // on it.
        if (curated)
            select(SidebarItem::featured("markup"));
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // Only own lists show the related bar. Waiting for it means its row is in place before
        // widths are measured.
        if (!curated)
            QTRY_VERIFY_WITH_TIMEOUT(page.findChild<RelatedTickersBar *>()->isVisible(), backgroundLimitMs);
        h->store->setLogScale(false);
        // With a 220-pixel sidebar the page is 799 pixels wide; with 340 it is 679.
        page.resize(1020 - sidebar - 1, 640);
        QWidget *host = page.scrollArea()->widget();
        QCoreApplication::processEvents();
        // The content's width equals the viewport's, so nothing is scrolling sideways.
        QTRY_COMPARE_WITH_TIMEOUT(host->width(), page.scrollArea()->viewport()->width(), 10000);
        shoot(QStringLiteral("fit ") + QTest::currentDataTag());
        // The jump pills keep to as few rows as the width allows: the long
        // name gives way before they stand one a row.
        auto *jumps = page.findChild<SectionJumpBar *>();
        QVERIFY(jumps && jumps->isVisible());
        QSet<int> rows;
        // Only pills visible in the bar count. Distinct tops give the number of rows, which must
        // be at most two.
        for (const PillButton *item : jumps->items())
            if (item->isVisibleTo(jumps))
                rows.insert(item->y());
        QVERIFY2(rows.size() <= 2, qPrintable(QString::number(rows.size())));
        // The content's minimum width fits the viewport.
        QVERIFY2(host->minimumSizeHint().width() <= page.scrollArea()->viewport()->width(),
                 qPrintable(QString::number(host->minimumSizeHint().width())));
        // Checks every visible widget below the content's direct children for a right edge inside
        // the page.
        for (QWidget *widget : host->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(host) || widget->parentWidget() == host)
                continue;
            // What scrolls sideways inside its own scroller is meant to.
            bool scrolled = false;
            // Skips a widget that lies under a scroll area other than the page's, because such
            // widgets may run wide by design.
            for (QWidget *up = widget->parentWidget(); up && up != host; up = up->parentWidget())
                scrolled = scrolled || qobject_cast<QAbstractScrollArea *>(up->parentWidget());
            if (scrolled)
                continue;
            const QRect at(widget->mapTo(host, QPoint()), widget->size());
            // Each widget must end more than 27 pixels before the content's right edge, a margin
            // kept clear. Tip bubbles are exempt.
            QVERIFY2(at.right() < host->width() - 27 || widget->inherits("kv::TipBubbleView"),
                     qPrintable(QString("%1 %2 ends at %3 of %4")
                                    .arg(widget->metaObject()->className(), widget->objectName())
                                    .arg(at.right())
                                    .arg(host->width())));
        }
    }

    // A light/dark switch while the page is shown gives the page a fresh
    // one would have in that palette.
    void followsTheThemeAtRunTime()
    {
        // Three tickers give a full page whose dark and light pictures can be compared.
        start({StoreHarness::makeList("Themes", {"AAPL", "MSFT", "NVDA"}, 1)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page.findChild<RelatedTickersBar *>()->isVisible(), backgroundLimitMs);
        // The palette on entry is taken as light and restored at the end.
        const QPalette light = QApplication::palette();
        const auto picture = [](ComparisonView &view) {
            // Clears the focus, so that a focus ring on one page and not on the other does not
            // count as a difference.
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            // Fades and eases end, the new colours reach every part (some as
            // events) and what a paint sends to be drawn in the background
            // (the chart's lines) has come back: two pictures in a row agree.
            QImage last;
            const auto settled = [&view, &last] {
                QImage now = view.grab().toImage();
                // Two grabs in a row must be equal, with no animation running and no future
                // watcher left under the view, so that background drawing has finished.
                const bool same = now == last && !animationsRunning(&view)
                    && view.findChildren<QFutureWatcherBase *>().isEmpty();
                last = std::move(now);
                return same;
            };
            // On timeout an empty image is returned. differing then reports a size mismatch, 1.0,
            // and the test fails.
            if (!QTest::qWaitFor(settled, backgroundLimitMs))
                return QImage();
            // RGB32 makes each scan line an array of QRgb, which differing reads directly.
            return last.convertToFormat(QImage::Format_RGB32);
        };
        const auto fresh = [this, &picture]() -> QImage {
            // A second view on the same store, without automation values and at the same size,
            // shows what a page built in the new palette looks like.
            ComparisonView other(*h->store, ComparisonView::Services{.defaults = h->defaults.get(),
                                                                     .tips = h->tips.get(),
                                                                     .flags = flags.get(),
                                                                     .automation = {}});
            other.resize(view->size());
            other.show();
            if (!QTest::qWaitForWindowExposed(&other))
                return {};
            // The related bar answers from its cache.
            if (!QTest::qWaitFor([&other] { return other.findChild<RelatedTickersBar *>()->isVisible(); }, 10000))
                return {};
            return picture(other);
        };
        const auto differing = [](const QImage &a, const QImage &b) {
            // Images of different sizes count as entirely different.
            if (a.size() != b.size())
                return 1.0;
            qsizetype count = 0;
            for (int y = 0; y < a.height(); ++y) {
                const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
                const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
                // A pixel counts as different when its red, green and blue differences add up to
                // more than 60.
                for (int x = 0; x < a.width(); ++x)
                    if (std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x]))
                            + std::abs(qBlue(pa[x]) - qBlue(pb[x])) > 60)
                        ++count;
            }
            // Returns the fraction of differing pixels. At 900×700, that is 630,000 pixels, the
            // 0.002 limit allows up to 1,259 of them.
            return double(count) / (a.width() * a.height());
        };

        QApplication::setPalette(Appearance::darkPalette());
        const QImage switched = picture(page);
        const QImage built = fresh();
        // The two dark pictures are saved to the temporary folder so that a failure can be
        // inspected.
        switched.save(QDir::temp().filePath("kv-theme-switched-dark.png"));
        built.save(QDir::temp().filePath("kv-theme-fresh-dark.png"));
        const double dark = differing(switched, built);

        QApplication::setPalette(light);
        const QImage back = picture(page);
        const QImage builtLight = fresh();
        const double lightAgain = differing(back, builtLight);
        // Both checks come after both comparisons, so the light comparison still runs when the
        // dark one fails.
        QVERIFY2(dark < 0.002, qPrintable(QString::number(dark)));
        QVERIFY2(lightAgain < 0.002, qPrintable(QString::number(lightAgain)));
    }

    // A jump lands the section's title, tabs and header below the pinned
    // period bar, and takes the keyboard into the section.
    void sectionJumpsLand_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<ComparisonView::PageSection>("target");
        // Each of the three sections is tried at three window widths, nine rows in all.
        for (const int width : {1020, 1320, 1920}) {
            const QByteArray at = " at " + QByteArray::number(width);
            QTest::newRow("chart" + at) << width << ComparisonView::PageSection::chart;
            QTest::newRow("rankings" + at) << width << ComparisonView::PageSection::rankings;
            QTest::newRow("multi-period" + at) << width << ComparisonView::PageSection::multiPeriod;
        }
    }
    void sectionJumpsLand()
    {
        QFETCH(int, width);
        QFETCH(ComparisonView::PageSection, target);
        start({StoreHarness::makeList("List", {"AAPL", "MSFT", "NVDA", "TSLA"}, 1)});
        ComparisonView &page = show();
        page.resize(width, 640);
        // Activation is needed, because the jump is expected to move the keyboard focus into the
        // section.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // The related bar's answer moves every section down once: jump after it.
        QTRY_VERIFY_WITH_TIMEOUT(page.findChild<RelatedTickersBar *>()->isVisible(), backgroundLimitMs);
        QScrollBar *bar = page.scrollArea()->verticalScrollBar();
        page.jump(target);
        // The jump ends with the period bar pinned and the scroll animation stopped.
        QTRY_VERIFY_WITH_TIMEOUT(page.periodsPinned() && !animationsRunning(&page), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 10000);
        const QWidget *pinned = page.findChild<QWidget *>("pinnedPeriodBar");
        QVERIFY(pinned && pinned->isVisible());
        // covered is the bottom of the pinned bar in page coordinates, the first row that it does
        // not hide.
        const int covered = pinned->mapTo(&page, QPoint(0, pinned->height())).y();
        // What must show: the section's title row (and the tabs in it).
        QWidget *section = page.section(target);
        QVERIFY(section);
        const int sectionTop = section->mapTo(&page, QPoint(0, 0)).y();
        // The section's top must lie below the pinned bar, unless the scroll is already at its
        // maximum and cannot bring it higher.
        QVERIFY2(sectionTop >= covered || bar->value() == bar->maximum(),
                 qPrintable(QStringLiteral("section at %1 under the bar to %2").arg(sectionTop).arg(covered)));
        if (bar->value() < bar->maximum())
            QVERIFY2(sectionTop - covered < 40, qPrintable(QString::number(sectionTop - covered)));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // The focus lands inside the jumped-to section. For rankings and multi-period it is in the
        // content view itself; the chart section is exempt from that second check.
        QVERIFY2(section->isAncestorOf(focused), focused->metaObject()->className());
        QWidget *content = target == ComparisonView::PageSection::chart      ? static_cast<QWidget *>(page.findChild<ComparisonChart *>())
                           : target == ComparisonView::PageSection::rankings ? static_cast<QWidget *>(visible<RankingTable>(page).value(0))
                                                                              : static_cast<QWidget *>(visible<MultiPeriodGrid>(page).value(0));
        QVERIFY(content);
        QVERIFY2(focused == content || content->isAncestorOf(focused) || target == ComparisonView::PageSection::chart,
                 focused->metaObject()->className());
        const QPoint header = content->mapTo(&page, QPoint(0, 0));
        // The content's top, its header, must also lie below the pinned bar.
        QVERIFY2(header.y() >= covered, qPrintable(QString::number(header.y())));
        shoot(QStringLiteral("jump ") + QTest::currentDataTag());
        // The next Tab goes on from there, not back to the top of the page
        // (the multi-period grid is the page's last control: Tab wraps).
        if (target == ComparisonView::PageSection::multiPeriod)
            return;
        const int landed = bar->value();
        QTest::keyClick(focused, Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(!animationsRunning(&page), 10000);
        // The next Tab must not scroll back up: the value stays at or above where the jump landed.
        QVERIFY2(bar->value() >= landed, qPrintable(QString::number(bar->value())));
    }

    // With a ticker pinned, Escape pressed in the window goes first to the
    // control with the keyboard where it means something there: a query to
    // clear, a rename to give up, the table's keyboard item to put away.
    // Only where nothing takes it does it clear the pins.
    void escapeGoesFirstToTheControlThatUsesIt_data()
    {
        // control picks which widget holds the keyboard, and typed what is entered into it first.
        // used says whether Escape should be taken by that control rather than clear the pins.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("used");
        // The field keeps its text either way, with or without suggestions shown, so Escape clears
        // the query in both rows.
        QTest::newRow("ticker field with suggestions") << "ticker" << "msf" << true;
        QTest::newRow("ticker field without suggestions") << "ticker" << "msf qqqq" << true;
        // An empty field has nothing to clear, so Escape passes on and clears the pins.
        QTest::newRow("empty ticker field") << "ticker" << "" << false;
        QTest::newRow("title being renamed") << "title" << "XYZ" << true;
        QTest::newRow("table's keyboard item") << "table" << "" << true;
        QTest::newRow("tip's button") << "tip" << "" << true;
        // The legend takes no Escape of its own.
        QTest::newRow("legend") << "legend" << "" << false;
    }

    void escapeGoesFirstToTheControlThatUsesIt()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(bool, used);
        const ComparisonList list = StoreHarness::makeList("Tech", {"AAPL", "MSFT"}, 1);
        Store &store = start({list});
        ComparisonView &page = show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // The ticker universe must be loaded, or typing "msf" could not show suggestions.
        QVERIFY(!store.universe().isEmpty());
        page.focus().setPinned({"AAPL"});
        // What the settings file holds, as another start would read it.
        const auto saved = [this] {
            h->defaults->sync();
            return Defaults(h->defaults->fileName()).stringValue("highlights");
        };
        const QString pinned = saved();
        QVERIFY2(pinned.contains("AAPL"), qPrintable(pinned));

        auto *input = page.findChild<TickerInput *>();
        auto *title = page.findChild<ListTitle *>();
        auto *table = page.findChild<RankingTable *>();
        QWidget *keyboard = nullptr;
        if (control == "ticker") {
            keyboard = input->field();
            keyboard->setFocus(Qt::OtherFocusReason);
        } else if (control == "title") {
            // A double-click on the title starts a rename; its edit field then takes the keyboard.
            QTest::mouseDClick(title->title(), Qt::LeftButton);
            QVERIFY(title->editing());
            keyboard = title->field();
        } else if (control == "table") {
            keyboard = table;
            keyboard->setFocus(Qt::TabFocusReason);
        } else if (control == "tip") {
            h->tips->show(Tip::periods, 60);
            QCOMPARE(visible<TipBubbleView>(page).size(), 1);
            keyboard = visible<TipBubbleView>(page).first()->gotItButton();
            keyboard->setFocus(Qt::TabFocusReason);
        } else {
            keyboard = page.findChild<QWidget *>("TickerLegend");
            keyboard->setFocus(Qt::TabFocusReason);
        }
        QTRY_VERIFY_WITH_TIMEOUT(keyboard->hasFocus(), 10000);
        if (!typed.isEmpty()) {
            // Only the ticker and title rows type text, and both controls are line edits.
            // selectAll makes the typing replace any existing text.
            static_cast<QLineEdit *>(keyboard)->selectAll();
            QTest::keyClicks(keyboard, typed);
        }
        if (control == "ticker")
            QTRY_COMPARE_WITH_TIMEOUT(input->suggestionsShown(), typed == "msf", 10000);
        if (control == "table") {
            // From the header down to the first line under the benchmark's.
            QTest::keyClick(page.windowHandle(), Qt::Key_Down);
            QTest::keyClick(page.windowHandle(), Qt::Key_Down);
            QVERIFY(table->hoverIndex().has_value());
        }

        QTest::keyClick(page.windowHandle(), Qt::Key_Escape);
        // When the control does not take Escape, the pins are cleared both on the page and in the
        // saved file.
        if (!used) {
            QVERIFY(page.focus().pinned().isEmpty());
            QVERIFY2(!saved().contains("AAPL"), qPrintable(saved()));
            return;
        }
        // When it does, the pin stays and the saved file is unchanged.
        QCOMPARE(page.focus().pinned(), QSet<QString>{"AAPL"});
        QCOMPARE(saved(), pinned);
        if (control == "ticker") {
            QCOMPARE(input->query(), QString());
            QVERIFY(!input->suggestionsShown());
        } else if (control == "title") {
            QVERIFY(!title->editing());
            // A click elsewhere afterwards saves nothing.
            QTest::mouseClick(input->field(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(input->field()->hasFocus(), 10000);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(store.list(SidebarItem::list(list.id))->name, "Tech");
            QCOMPARE(title->title()->text(), "Tech");
        } else if (control == "tip") {
            // Put away for now, not for good.
            QCOMPARE(h->tips->active(), std::nullopt);
            QVERIFY(!h->tips->isDone(Tip::periods));
        } else {
            QVERIFY(!table->hoverIndex().has_value());
        }
        // With nothing left to put away there, the next Escape is the window's.
        if (control == "ticker" || control == "table") {
            QCOMPARE(QApplication::focusWidget(), keyboard);
            QTest::keyClick(page.windowHandle(), Qt::Key_Escape);
            QVERIFY(page.focus().pinned().isEmpty());
        }
    }

    void jumpsAndTabs()
    {
        start({StoreHarness::makeList("List", {"AAPL", "MSFT"}, 1)});
        ComparisonView &page = show();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), PageState::loaded, backgroundLimitMs);
        // The page starts on the metrics tab, so the multi-period grid is not visible.
        QVERIFY(visible<MultiPeriodGrid>(page).isEmpty());

        page.jump(ComparisonView::PageSection::multiPeriod);
        // Jumping to multi-period switches the tab and saves it under "rankingsTab" in the
        // defaults.
        QCOMPARE(h->defaults->stringValue("rankingsTab"), "multiPeriod");
        QCOMPARE(visible<MultiPeriodGrid>(page).size(), 1);
        QCOMPARE(visible<MultiPeriodMenu>(page).size(), 1);
        auto *subtitle = page.findChild<ElidedLabel *>("rankingsSubtitle");
        // Two tickers plus the benchmark make 3 tickers in the subtitle.
        QCOMPARE(subtitle->text(), "3 tickers · return over each period, coloured by rank");
        // At the window's minimum it gives way to the hint after it: elided, not cut.
        page.resize(759, 700);
        auto *rankingsHint = page.findChild<UsageHint *>("rankingsHint");
        // At 759 pixels the subtitle ends before the hint starts, elides its first line with an
        // ellipsis and fits that line within its contents width.
        QTRY_VERIFY_WITH_TIMEOUT(subtitle->geometry().right() < rankingsHint->geometry().left(), 10000);
        QVERIFY(subtitle->shownLines().first().endsWith(u'…'));
        QVERIFY(QFontMetricsF(subtitle->font()).horizontalAdvance(subtitle->shownLines().first())
                <= subtitle->contentsRect().width());
        page.resize(900, 700);
        QScrollBar *bar = page.scrollArea()->verticalScrollBar();
        // The earlier jump scrolled the page down, so the scroll value is above zero.
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 10000);

        page.jump(ComparisonView::PageSection::rankings);
        QCOMPARE(h->defaults->stringValue("rankingsTab"), "metrics");
        QCOMPARE(visible<RankingTable>(page).size(), 1);
        // On the metrics tab the subtitle names the period, here 1Y, instead of the colouring
        // rule.
        QCOMPARE(page.findChild<ElidedLabel *>("rankingsSubtitle")->text(), "3 tickers · 1Y");
        // The hint shows on both tabs, with its drawn symbol.
        auto *hint = page.findChild<UsageHint *>("rankingsHint");
        QVERIFY(hint && hint->isVisibleTo(&page));
        QCOMPARE(hint->symbol(), "cursorarrow.click");
        QCOMPARE(hint->text(), "Click a row to highlight it on the chart");

        // Space on the period chip: the presets come to the middle, then the tip.
        QAbstractButton *chip = page.findChild<PeriodBar *>()->periodButton();
        // The page is scrolled to the bottom first, so that bringing the presets to the middle
        // must scroll back up.
        bar->setValue(bar->maximum());
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, Qt::Key_Space);
        // Space on the period chip does not show the tip right away; the tip comes after the
        // scroll.
        QVERIFY(!h->tips->active());
        QTRY_COMPARE_WITH_TIMEOUT(h->tips->active(), std::optional(Tip::periods), backgroundLimitMs);
        const int middle = page.periodBlock()->mapTo(page.scrollArea()->viewport(), page.periodBlock()->rect().center()).y();
        const int wanted = page.scrollArea()->viewport()->height() / 2;
        QVERIFY(bar->value() < bar->maximum());
        // The period block's centre must be within one pixel of the viewport's middle, unless the
        // scroll has reached its minimum and cannot centre it.
        QVERIFY2(std::abs(middle - wanted) <= 1 || bar->value() == bar->minimum(), qPrintable(QString::number(middle)));
    }
};

// Creates the QApplication that widget tests need and runs every private slot, with init and
// cleanup around each.
QTEST_MAIN(ComparisonViewTest)
#include "tst_comparisonview.moc"
