// The related-tickers bar against the fake market over 127.0.0.1 and a real
// store with a temporary data folder.
#include "model/RelatedCache.h"
#include "model/RelatedStrip.h"
#include "store/StoreHarness.h"
#include "ui/page/MorePill.h"
#include "ui/page/RelatedCard.h"
#include "ui/page/RelatedPill.h"
#include "ui/page/RelatedTickersBar.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

const QString relatedPath = FakeMarket::relatedPath;

// A reply relating `tickers`, each as a peer.
QByteArray reply(const QStringList &tickers, const QString &label = {})
{
    QByteArray out = "{";
    if (!label.isEmpty())
        out += "\"label\":\"" + label.toUtf8() + "\",";
    out += "\"related\":[";
    for (qsizetype i = 0; i < tickers.size(); ++i)
        out += QByteArray(i ? "," : "") + "{\"ticker\":\"" + tickers[i].toUtf8()
               + "\",\"kind\":\"peer\",\"reason\":\"Peer\",\"name\":\"" + tickers[i].toUtf8() + " Inc.\"}";
    return out + "]}";
}

QStringList tickersOf(const QList<RelatedTicker> &entries)
{
    QStringList out;
    for (const RelatedTicker &e : entries)
        out << e.ticker;
    return out;
}

QStringList visiblePills(const RelatedTickersBar &bar)
{
    QStringList out;
    for (RelatedPill *pill : bar.pills())
        if (pill->isVisible())
            out << pill->item().ticker;
    return out;
}

// The bar's delays, checked by their state instead of by waiting.
QTimer *loadDelay(const RelatedTickersBar *bar) { return bar->findChild<QTimer *>(u"relatedLoadDelay"_s); }
QTimer *tipDelay(const RelatedTickersBar *bar) { return bar->findChild<QTimer *>(u"relatedTipDelay"_s); }

// The window of a page: the bar above a field, the bar following the
// selected list as the page does.
struct Page {
    QWidget window;
    RelatedTickersBar *bar;
    QLineEdit *field;
    // From the bar's start: a load may end while the window is still being shown.
    std::unique_ptr<QSignalSpy> finished;
    qsizetype awaited = 0;

    Page(Store &store, Tips &tips, const ComparisonList &list, int width = 700)
    {
        window.resize(width, 420);
        auto *layout = new QVBoxLayout(&window);
        bar = new RelatedTickersBar(store, tips, list, &window);
        finished = std::make_unique<QSignalSpy>(bar, &RelatedTickersBar::loadFinished);
        // The first load's delay starts again once the window is up: a slow
        // show does not run it out before the test looks.
        QTimer *delay = loadDelay(bar);
        const bool delayed = delay->isActive();
        delay->stop();
        layout->addWidget(bar);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addStretch(1);
        const auto follow = [&store, bar = bar] {
            if (const auto item = store.selection())
                if (const auto shown = store.list(*item))
                    bar->setList(*shown);
        };
        QObject::connect(&store, &Store::listsChanged, bar, follow);
        QObject::connect(&store, &Store::selectionChanged, bar, follow);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (delayed)
            delay->start();
    }

    // Waits for the next load to end.
    bool loaded(int timeoutMs = backgroundLimitMs)
    {
        if (finished->size() == awaited && !finished->wait(timeoutMs))
            return false;
        ++awaited;
        return true;
    }

    QPoint centre(QWidget *w) const { return w->mapTo(&window, w->rect().center()); }
};

ComparisonList edited(ComparisonList list, const QStringList &tickers)
{
    list.tickers = tickers;
    return list;
}

const QString outDir = QDir::temp().filePath(u"kv-related-bar"_s);

const QStringList tenRelated{u"MSFT"_s, u"NVDA"_s, u"GOOGL"_s, u"AMZN"_s, u"META"_s,
                             u"TSLA"_s, u"AVGO"_s, u"ORCL"_s, u"CRM"_s, u"ADBE"_s};

} // namespace

Q_DECLARE_METATYPE(kv::test::FakeMarket::Fault)

class TestRelatedBar : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreHarness> h;
    std::unique_ptr<ScopedEnv> api;  // the bar's own client reads the origin from here
    ComparisonList list;

    // Every related request gets this reply from now on.
    void serve(const QByteArray &body)
    {
        h->market.clearFaults();
        h->market.failEvery(FakeMarket::Fault::reply(HttpResponse::json(body)), relatedPath);
    }
    int requests() const { return h->market.requestCount(relatedPath); }

    // A store whose selected own list is `list`.
    Store &openWith(const QStringList &tickers, const QString &benchmark = u"SPY"_s)
    {
        list = StoreHarness::makeList(u"Mine"_s, tickers, 0, benchmark);
        h->writeLists({list});
        Store &store = h->open();
        store.setSelection(SidebarItem::list(list.id));
        list = *store.list(*store.selection());
        return store;
    }

private slots:
    void initTestCase() { QDir().mkpath(outDir); }

    void init()
    {
        // The cache outlives a bar by design; every case starts from none.
        RelatedCache::responses().clear();
        h = std::make_unique<StoreHarness>();
        api = std::make_unique<ScopedEnv>("KESTRELVIEW_API", h->market.origin().toString().toUtf8());
    }

    void cleanup()
    {
        api.reset();
        h.reset();
    }

    void requestAndCache_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::newRow("plain") << QStringList{u"MSFT"_s, u"AAPL"_s};
        QTest::newRow("symbols that need encoding")
            << QStringList{u"BRK.B"_s, u"R&D"_s, u"A+B"_s, u"X#Y=1"_s, u"50%"_s, u"Ü ß"_s};
        QTest::newRow("no tickers") << QStringList{};
    }

    // The first load waits 0.25 s and asks for 15 relations of the tickers as
    // they are, in list order; a reply with relations is cached and shown at
    // once by the next bar of the same set, in any order, without a request.
    void requestAndCache()
    {
        QFETCH(QStringList, tickers);
        Store &store = openWith({});
        serve(reply({u"NVDA"_s, u"GOOGL"_s}, u"Related to them"_s));
        const ComparisonList own = edited(list, tickers);
        {
            Page page(store, *h->tips, own);
            QCOMPARE(requests(), 0);
            QVERIFY(loadDelay(page.bar)->isActive());  // waiting out the delay
            QCOMPARE(loadDelay(page.bar)->interval(), 250);
            QVERIFY(page.loaded());
            QCOMPARE(requests(), 1);
            const HttpRequest sent = h->market.requests(relatedPath).first();
            QCOMPARE(sent.queryValue(u"limit"_s), u"15"_s);
            QCOMPARE(sent.query.hasQueryItem(u"tickers"_s), !tickers.isEmpty());
            QCOMPARE(sent.queryValue(u"tickers"_s), tickers.join(u','));
            QCOMPARE(tickersOf(page.bar->shown()), (QStringList{u"NVDA"_s, u"GOOGL"_s}));
            QWidget *title = page.bar->findChild<QWidget *>(u"relatedTitle"_s);
            QCOMPARE(title->accessibleName(), u"RELATED TO THEM"_s);
            // A drawn caption, read as a label rather than an empty container.
            QCOMPARE(QAccessible::queryAccessibleInterface(title)->role(), QAccessible::StaticText);
            QVERIFY(page.bar->isVisible());
        }
        QStringList reversed = tickers;
        std::reverse(reversed.begin(), reversed.end());
        Page again(store, *h->tips, edited(list, reversed));
        QCOMPARE(tickersOf(again.bar->shown()), (QStringList{u"NVDA"_s, u"GOOGL"_s}));
        QVERIFY(again.bar->isVisible());
        // Made without a parent, it shows once a layout takes it in.
        auto *late = new RelatedTickersBar(store, *h->tips, own);
        QVERIFY(!late->isVisible());
        static_cast<QBoxLayout *>(again.window.layout())->insertWidget(1, late);
        QVERIFY(late->isVisible());
        QVERIFY(!loadDelay(again.bar)->isActive() && !loadDelay(late)->isActive());  // nothing to ask
        QCOMPARE(requests(), 1);
    }

    // A burst of edits sends one request, for the last ticker set; reordering
    // or another benchmark loads nothing; an edit while a request is in
    // flight drops that request's answer.
    void debounceAndSupersede()
    {
        Store &store = openWith({u"AAPL"_s});
        serve(reply({u"NVDA"_s, u"GOOGL"_s}));
        Page page(store, *h->tips, list);
        QVERIFY(loadDelay(page.bar)->isActive());
        page.bar->setList(edited(list, {u"AAPL"_s, u"MSFT"_s}));
        QVERIFY(loadDelay(page.bar)->isActive());
        page.bar->setList(edited(list, {u"AAPL"_s, u"MSFT"_s, u"META"_s}));
        QCOMPARE(requests(), 0);
        QVERIFY(page.loaded());
        QCOMPARE(requests(), 1);
        QCOMPARE(h->market.requests(relatedPath).last().queryValue(u"tickers"_s), u"AAPL,MSFT,META"_s);

        ComparisonList reordered = edited(list, {u"META"_s, u"AAPL"_s, u"MSFT"_s});
        reordered.benchmark = u"QQQ"_s;
        page.bar->setList(reordered);
        QVERIFY(!loadDelay(page.bar)->isActive());  // nothing to ask
        QCOMPARE(requests(), 1);
        QCOMPARE(tickersOf(page.bar->shown()), (QStringList{u"NVDA"_s, u"GOOGL"_s}));

        // The next request hangs; an edit cancels it, and its cancelled end
        // leaves the reply shown alone until the new one arrives.
        serve(reply({u"AMZN"_s}));
        h->market.failNext(FakeMarket::Fault::stall(), relatedPath);
        page.bar->setList(edited(list, {u"AAPL"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(requests(), 2, backgroundLimitMs);
        page.bar->setList(edited(list, {u"TSLA"_s, u"AAPL"_s}));
        // The next request held back until the cancelled one has ended.
        QTimer *delay = loadDelay(page.bar);
        QVERIFY(delay->isActive());
        delay->stop();
        QTRY_VERIFY_WITH_TIMEOUT(requestsInFlight().isEmpty(), backgroundLimitMs);
        QCOMPARE(tickersOf(page.bar->shown()), (QStringList{u"NVDA"_s, u"GOOGL"_s}));
        delay->start();
        QVERIFY(page.loaded());
        QCOMPARE(requests(), 3);
        QCOMPARE(tickersOf(page.bar->shown()), QStringList{u"AMZN"_s});
    }

    void failures_data()
    {
        QTest::addColumn<FakeMarket::Fault>("fault");
        QTest::newRow("status") << FakeMarket::Fault::error(503, u"Maintenance"_s);
        QTest::newRow("html error page") << FakeMarket::Fault::errorPage(404);
        QTest::newRow("not JSON") << FakeMarket::Fault::malformed();
        QTest::newRow("an entry without reason")
            << FakeMarket::Fault::reply(HttpResponse::json(R"({"related":[{"ticker":"NVDA","kind":"peer","reason":"r"},
                                                                         {"ticker":"AMD","kind":"peer"}]})"));
        QTest::newRow("empty reply") << FakeMarket::Fault::reply(HttpResponse::json(R"({"related":[]})"));
    }

    // A failed or empty load leaves the bar empty and hidden, says nothing,
    // caches nothing, and the same set is asked again when it comes back.
    void failures()
    {
        QFETCH(FakeMarket::Fault, fault);
        Store &store = openWith({u"AAPL"_s});
        serve(reply({u"NVDA"_s}));
        Page page(store, *h->tips, list);
        QVERIFY(page.loaded());
        QVERIFY(page.bar->isVisible());

        h->market.clearFaults();
        h->market.failEvery(fault, relatedPath);
        const ComparisonList failing = edited(list, {u"AAPL"_s, u"MSFT"_s});
        page.bar->setList(failing);
        QVERIFY(page.loaded());
        QVERIFY(!page.bar->isVisible());
        QVERIFY(page.bar->shown().isEmpty());
        QVERIFY(!RelatedCache::responses().contains(RelatedCache::key(failing.tickers)));

        page.bar->setList(list);  // cached: at once
        QVERIFY(page.bar->isVisible());
        QCOMPARE(page.bar->findChild<QWidget *>(u"relatedTitle"_s)->accessibleName(), u"RELATED"_s);
        page.bar->setList(failing);
        QVERIFY(page.loaded());
        QCOMPARE(requests(), 3);
    }

    // Another list keeps the pills shown, even those now in the new list,
    // until its own reply arrives; the field below never moves.
    void switchKeepsThePillsUntilTheReply()
    {
        Store &store = openWith({u"AAPL"_s});
        serve(reply({u"MSFT"_s, u"NVDA"_s}));
        Page page(store, *h->tips, list);
        QVERIFY(page.loaded());
        const int fieldY = page.field->y();
        QCOMPARE(page.bar->pills().size(), 2);
        const QPointer<RelatedPill> first = page.bar->pills().first();
        const QPointer<RelatedPill> spare = page.bar->pills().last();
        ComparisonList other = StoreHarness::makeList(u"Other"_s, {u"MSFT"_s, u"NVDA"_s});
        serve(reply({u"GOOGL"_s}));
        page.bar->setList(other);
        QVERIFY(page.bar->isVisible());
        QCOMPARE(tickersOf(page.bar->shown()), (QStringList{u"MSFT"_s, u"NVDA"_s}));
        QCOMPARE(page.field->y(), fieldY);
        QVERIFY(page.loaded());
        QCOMPARE(tickersOf(page.bar->shown()), QStringList{u"GOOGL"_s});
        QCOMPARE(page.field->y(), fieldY);
        // The line keeps its pills, which take the new tickers; the spare one goes.
        QCOMPARE(page.bar->pills().size(), 1);
        QCOMPARE(page.bar->pills().first(), first.data());
        QCOMPARE(visiblePills(*page.bar), QStringList{u"GOOGL"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!spare, 10000);
        // Its hover tells of what it shows now.
        QTest::mouseMove(&page.window, page.centre(first));
        QTRY_VERIFY_WITH_TIMEOUT(page.bar->hovered(), 10000);
        QCOMPARE(page.bar->hovered()->ticker, u"GOOGL"_s);

        // An edit of the same list shows its effect at once.
        page.bar->setList(edited(other, {u"MSFT"_s, u"NVDA"_s, u"GOOGL"_s}));
        QVERIFY(page.bar->shown().isEmpty());
    }

    // The list's tickers and benchmark are left out and, once the universe is
    // loaded, symbols it lacks; with nothing left the bar takes no space.
    void shownPills()
    {
        Store &store = openWith({u"AAPL"_s}, u"SPY"_s);
        serve(reply({u"AAPL"_s, u"SPY"_s, u"ZZZZ9"_s, u"MSFT"_s, u"nvda"_s, u"NVDA"_s}));
        Page page(store, *h->tips, list);
        QVERIFY(page.loaded());
        QCOMPARE(tickersOf(page.bar->shown()), (QStringList{u"ZZZZ9"_s, u"MSFT"_s, u"nvda"_s, u"NVDA"_s}));
        QVERIFY(await(store.start()));
        QVERIFY(!store.universe().isEmpty());
        QCOMPARE(tickersOf(page.bar->shown()), (QStringList{u"MSFT"_s, u"NVDA"_s}));
        QCOMPARE(visiblePills(*page.bar), (QStringList{u"MSFT"_s, u"NVDA"_s}));

        page.bar->setList(edited(list, {u"AAPL"_s, u"MSFT"_s, u"NVDA"_s}));
        QVERIFY(page.bar->shown().isEmpty());  // at once, before the new load
        QVERIFY(page.loaded());
        QVERIFY(page.bar->shown().isEmpty());
        QVERIFY(!page.bar->isVisible());
        QCOMPARE(page.field->y(), page.window.layout()->contentsMargins().top());
    }

    void collapsedLine_data()
    {
        // The bar's width: `slack` beyond what the title, four pills and "+6
        // more" take, or `absolute` when that is set.
        QTest::addColumn<int>("slack");
        QTest::addColumn<int>("absolute");
        QTest::addColumn<int>("fitting");
        QTest::newRow("four fit exactly") << 0 << 0 << 4;
        QTest::newRow("one point short") << -1 << 0 << 3;
        QTest::newRow("everything") << 2000 << 0 << 10;
        QTest::newRow("not even the title and the counter") << 0 << 60 << 0;
    }

    // The line holds the most pills that fit and a pill counting the rest.
    void collapsedLine()
    {
        QFETCH(int, slack);
        QFETCH(int, absolute);
        QFETCH(int, fitting);
        Store &store = openWith({u"AAPL"_s});
        serve(reply(tenRelated));
        Page page(store, *h->tips, list, 2000);
        QVERIFY(page.loaded());
        RelatedTickersBar &bar = *page.bar;
        QCOMPARE(visiblePills(bar), tenRelated);
        QVERIFY(bar.morePill()->isHidden());

        // The pills and the title at their natural widths, 6 apart.
        const QList<QWidget *> items = bar.pills().first()->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        int width = bar.pills()[3]->geometry().right() + 1;
        width += 6 + bar.morePill()->widthFor(u"+6 more"_s);
        const QMargins margins = page.window.layout()->contentsMargins();
        const int target = absolute ? absolute : width + slack;
        page.window.resize(margins.left() + target + margins.right(), 420);
        QTRY_COMPARE_WITH_TIMEOUT(bar.width(), target, 10000);

        QCOMPARE(visiblePills(bar), tenRelated.first(fitting));
        MorePill *more = bar.morePill();
        QCOMPARE(more->isVisible(), fitting < 10);
        if (fitting < 10)
            QCOMPARE(more->text(), u"+%1 more"_s.arg(10 - fitting));
        QCOMPARE(bar.height(), 24);
        for (QWidget *item : items)
            if (item->isVisible())
                QCOMPARE(item->y() * 2 + item->height(), 24);  // centred
        if (fitting > 0 && fitting < 10)
            QVERIFY(more->geometry().right() < bar.width());
    }

    // The counter opens every pill on several lines ending with "Show
    // fewer", which closes them again.
    void expandAndCollapse()
    {
        Store &store = openWith({u"AAPL"_s});
        serve(reply(tenRelated));
        Page page(store, *h->tips, list, 360);
        QVERIFY(page.loaded());
        RelatedTickersBar &bar = *page.bar;
        QVERIFY(visiblePills(bar).size() < 10);
        QTest::mouseClick(bar.morePill(), Qt::LeftButton, {}, bar.morePill()->rect().center());
        QVERIFY(bar.isExpanded());
        QCOMPARE(visiblePills(bar), tenRelated);
        MorePill *fewer = bar.morePill();
        QCOMPARE(fewer->text(), u"Show fewer"_s);
        QCOMPARE(fewer->symbol(), MorePill::Symbol::chevronUp);
        const QRect last = bar.pills().last()->geometry();
        QVERIFY(fewer->y() > last.y() || (fewer->y() == last.y() && fewer->x() > last.x()));
        const int expandedHeight = fewer->geometry().bottom() + 1;
        QVERIFY(expandedHeight > 24 * 2);
        QTRY_COMPARE_WITH_TIMEOUT(bar.height(), expandedHeight, 10000);  // after the spring
        grabTo(page.window, u"expanded.png"_s);

        QTest::mouseClick(fewer, Qt::LeftButton, {}, fewer->rect().center());
        QVERIFY(!bar.isExpanded());
        QTRY_COMPARE_WITH_TIMEOUT(bar.height(), 24, 10000);
        QCOMPARE(bar.morePill()->symbol(), MorePill::Symbol::chevronDown);

        // Another list with the same tickers collapses the bar and closes the
        // card, and loads nothing.
        RelatedPill *pill = bar.pills().first();
        QTest::mouseMove(&page.window, page.centre(pill));
        QTRY_VERIFY_WITH_TIMEOUT(pill->card() && pill->card()->isVisible(), 10000);
        bar.setList(StoreHarness::makeList(u"Other"_s, {u"AAPL"_s}));
        QVERIFY(!bar.hovered());
        QTRY_VERIFY_WITH_TIMEOUT(pill->card()->isHidden(), 10000);
        bar.setExpanded(true);
        bar.setList(list);
        QVERIFY(!bar.isExpanded());
        QVERIFY(!loadDelay(&bar)->isActive());  // the same ticker set: nothing to ask
        QCOMPARE(requests(), 1);
    }

    // Hovering opens a pill's card below it; moving straight to the next
    // pill shows that pill's card; the card lets the pointer through to what
    // lies under it.
    void hoverCards()
    {
        Store &store = openWith({u"AAPL"_s});
        const QStringList related{u"MSFT"_s, u"NVDA"_s, u"GOOGL"_s, u"AMZN"_s, u"META"_s, u"TSLA"_s};
        serve(reply(related));
        Page page(store, *h->tips, list, 300);
        QVERIFY(page.loaded());
        RelatedTickersBar &bar = *page.bar;
        bar.setExpanded(true);
        QTRY_COMPARE_WITH_TIMEOUT(bar.height(), bar.morePill()->geometry().bottom() + 1, 10000);  // the spring has settled
        QVERIFY(bar.height() > 24 * 2);
        RelatedPill *first = bar.pills()[0];
        RelatedPill *second = bar.pills()[1];

        QTest::mouseMove(&page.window, page.centre(first));
        QTRY_VERIFY_WITH_TIMEOUT(bar.hovered(), 10000);
        QCOMPARE(bar.hovered()->ticker, first->item().ticker);
        QVERIFY(first->card() && first->card()->isVisible());
        QVERIFY(first->hovering());

        QTest::mouseMove(&page.window, page.centre(second));
        QTRY_COMPARE_WITH_TIMEOUT(bar.hovered() ? bar.hovered()->ticker : QString(), second->item().ticker, 10000);
        QVERIFY(!first->hovering());
        QVERIFY(second->card()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(first->card()->isHidden(), 10000);

        QTest::mouseMove(&page.window, page.centre(first));
        QTRY_VERIFY_WITH_TIMEOUT(first->card() && first->card()->isVisible(), 10000);
        const QRect card(first->card()->mapTo(&page.window, first->card()->cardOrigin()),
                         first->card()->frame()->size());
        // A pill of a lower line that the card covers.
        RelatedPill *below = nullptr;
        for (RelatedPill *p : bar.pills())
            if (p->y() > first->y() && card.contains(page.centre(p)))
                below = p;
        QVERIFY(below);
        QTRY_VERIFY_WITH_TIMEOUT(!animationsRunning(&page.window) && !animationsRunning(first->card()), 10000);
        grabTo(page.window, u"hover.png"_s);
        QCOMPARE(page.window.childAt(page.centre(below)), below);
        QTest::mouseMove(&page.window, page.centre(below));
        QTRY_COMPARE_WITH_TIMEOUT(bar.hovered() ? bar.hovered()->ticker : QString(), below->item().ticker, 10000);

        QTest::mouseMove(&page.window, QPoint(page.window.width() - 2, page.window.height() - 2));
        QTRY_VERIFY_WITH_TIMEOUT(!bar.hovered(), 10000);
    }

    // The card of a pill at the window's right edge moves in, so all of it
    // stays inside the window.
    void cardStaysInsideTheWindow()
    {
        Store &store = openWith({u"AAPL"_s});
        serve(reply({u"MSFT"_s, u"NVDA"_s, u"GOOGL"_s, u"AMZN"_s, u"META"_s, u"TSLA"_s}));
        Page page(store, *h->tips, list, 420);
        QVERIFY(page.loaded());
        page.bar->setExpanded(true);
        QTRY_COMPARE_WITH_TIMEOUT(page.bar->height(), page.bar->morePill()->geometry().bottom() + 1, 10000);
        RelatedPill *rightmost = page.bar->pills().first();
        for (RelatedPill *pill : page.bar->pills())
            if (pill->geometry().right() > rightmost->geometry().right())
                rightmost = pill;
        QVERIFY(page.centre(rightmost).x() + RelatedCard::cardWidth > page.window.width());
        const auto cardOf = [&page](RelatedPill *pill) {
            return QRect(pill->card()->mapTo(&page.window, pill->card()->cardOrigin()), pill->card()->frame()->size());
        };
        QTest::mouseMove(&page.window, page.centre(rightmost));
        QTRY_VERIFY_WITH_TIMEOUT(rightmost->card() && rightmost->card()->isVisible(), 10000);
        const QRect right = cardOf(rightmost);
        QVERIFY2(page.window.rect().contains(right), qPrintable(u"%1..%2"_s.arg(right.left()).arg(right.right())));
        QCOMPARE(right.right(), page.window.width() - 1 - RelatedPill::edgeMargin);
        QCOMPARE(right.top(), rightmost->mapTo(&page.window, QPoint(0, RelatedPill::cardOffset)).y());
        QTRY_VERIFY_WITH_TIMEOUT(!animationsRunning(&page.window) && !animationsRunning(rightmost->card()), 10000);
        grabTo(page.window, u"hover-right-edge.png"_s);

        // With room to spare the card hangs right below its pill.
        page.window.resize(900, page.window.height());
        RelatedPill *first = page.bar->pills().first();
        QTRY_COMPARE_WITH_TIMEOUT(page.bar->width(), 900 - page.window.layout()->contentsMargins().left()
                                            - page.window.layout()->contentsMargins().right(), 10000);
        QTest::mouseMove(&page.window, page.centre(first));
        QTRY_VERIFY_WITH_TIMEOUT(first->card() && first->card()->isVisible(), 10000);
        QCOMPARE(cardOf(first).topLeft(), first->mapTo(&page.window, QPoint(0, RelatedPill::cardOffset)));
    }

    // Tab reaches the pills and the more-pill; Space and Return press them.
    void pillsFromTheKeyboard()
    {
        Store &store = openWith({u"AAPL"_s});
        QVERIFY(await(store.start()));
        serve(reply(tenRelated));
        Page page(store, *h->tips, list, 420);
        QVERIFY(page.loaded());
        MorePill *more = page.bar->morePill();
        QVERIFY(more->isVisible());
        RelatedPill *pill = page.bar->pills().first();
        pill->setFocus(Qt::TabFocusReason);
        QWidget *next = pill;
        while (next && next != more && next != page.field) {
            QTest::keyClick(next, Qt::Key_Tab);
            next = QApplication::focusWidget();
        }
        QCOMPARE(next, more);
        QTest::keyClick(more, Qt::Key_Space);
        QVERIFY(page.bar->isExpanded());
        page.bar->morePill()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.bar->morePill(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!page.bar->isExpanded(), 10000);

        const QString ticker = page.bar->pills().first()->item().ticker;
        page.bar->pills().first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.bar->pills().first(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(store.list(*store.selection())->tickers.contains(ticker), 10000);
    }

    // A click adds the ticker through the store: its pill goes at once, the
    // card closes and the new ticker set is loaded after the delay.
    void clickAdds()
    {
        Store &store = openWith({u"AAPL"_s});
        QVERIFY(await(store.start()));
        serve(reply({u"MSFT"_s, u"NVDA"_s}));
        Page page(store, *h->tips, list);
        QVERIFY(page.loaded());
        QPointer<RelatedPill> msft = page.bar->pills().first();
        QTest::mouseMove(&page.window, page.centre(msft));
        QTRY_VERIFY_WITH_TIMEOUT(page.bar->hovered(), 10000);
        QTest::mouseClick(msft, Qt::LeftButton, {}, msft->rect().center());
        QCOMPARE(store.list(*store.selection())->tickers, (QStringList{u"AAPL"_s, u"MSFT"_s}));
        QCOMPARE(page.bar->list().tickers, (QStringList{u"AAPL"_s, u"MSFT"_s}));
        QCOMPARE(tickersOf(page.bar->shown()), QStringList{u"NVDA"_s});
        // The card is closed (the pill now under the pointer may open its own).
        QVERIFY(!msft || !msft->card() || !msft->card()->isVisible());
        QVERIFY(!page.bar->hovered() || page.bar->hovered()->ticker != u"MSFT"_s);
        QCOMPARE(requests(), 1);
        QVERIFY(page.loaded());
        QCOMPARE(requests(), 2);
        QCOMPARE(h->market.requests(relatedPath).last().queryValue(u"tickers"_s), u"AAPL,MSFT"_s);
    }

    void tip_data()
    {
        QTest::addColumn<bool>("sameList");
        QTest::addColumn<QString>("before");  // what happened to the tips first
        QTest::addColumn<int>("pulses");
        QTest::addColumn<bool>("shows");
        QTest::newRow("edit of the list") << true << QString() << 1 << true;
        QTest::newRow("another list") << false << QString() << 0 << false;
        QTest::newRow("shown since launch") << true << u"shown"_s << 1 << false;
        QTest::newRow("another tip showing") << true << u"other"_s << 1 << false;
        QTest::newRow("done") << true << u"done"_s << 1 << false;
    }

    // After an edit of the same list, a change of the pills pulses the tip
    // once, 0.7 s after the last change, and shows it when it may.
    void tip()
    {
        QFETCH(bool, sameList);
        QFETCH(QString, before);
        QFETCH(int, pulses);
        QFETCH(bool, shows);
        Tips &tips = *h->tips;
        if (before == u"shown") {
            tips.show(Tip::relatedTickers, 12);
            tips.dismiss(Tip::relatedTickers, false);
        } else if (before == u"other") {
            tips.show(Tip::periods, std::numeric_limits<double>::infinity());
        } else if (before == u"done") {
            tips.dismiss(Tip::relatedTickers, true);
        }
        const int pulsedBefore = tips.pulseCount(Tip::relatedTickers);
        const auto active = tips.active();

        Store &store = openWith({u"AAPL"_s});
        serve(reply({u"NVDA"_s, u"GOOGL"_s, u"MSFT"_s, u"META"_s}));
        Page page(store, tips, list);
        QVERIFY(page.loaded());
        QVERIFY(!tipDelay(page.bar)->isActive());  // the first reply is no edit
        QCOMPARE(tips.pulseCount(Tip::relatedTickers), pulsedBefore);

        if (sameList) {
            // Two edits within the tip's delay, each taking a pill away: one pulse.
            page.bar->setList(edited(list, {u"AAPL"_s, u"MSFT"_s}));
            page.bar->setList(edited(list, {u"AAPL"_s, u"MSFT"_s, u"META"_s}));
        } else {
            page.bar->setList(StoreHarness::makeList(u"Other"_s, {u"AAPL"_s, u"MSFT"_s, u"META"_s}));
        }
        QCOMPARE(page.bar->isEdited(), sameList);
        // Another list keeps the pills shown until its reply.
        QCOMPARE(tickersOf(page.bar->shown()),
                 sameList ? (QStringList{u"NVDA"_s, u"GOOGL"_s}) : (QStringList{u"NVDA"_s, u"GOOGL"_s, u"MSFT"_s, u"META"_s}));
        QVERIFY(page.loaded());
        QCOMPARE(tickersOf(page.bar->shown()), (QStringList{u"NVDA"_s, u"GOOGL"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!tipDelay(page.bar)->isActive(), 10000);
        // Showing pulses too.
        QCOMPARE(tips.pulseCount(Tip::relatedTickers) - pulsedBefore, pulses + (shows ? 1 : 0));
        QCOMPARE(tips.active(), shows ? std::optional(Tip::relatedTickers) : active);
    }

    // Looked at by eye: the collapsed strip over the field.
    void render()
    {
        Store &store = openWith({u"AAPL"_s});
        serve(reply({u"MSFT"_s, u"NVDA"_s, u"GOOGL"_s, u"AMZN"_s, u"META"_s, u"TSLA"_s, u"AVGO"_s, u"ORCL"_s},
                    u"Related to AAPL"_s));
        Page page(store, *h->tips, list, 560);
        QVERIFY(page.loaded());
        grabTo(page.window, u"collapsed.png"_s);
        QVERIFY(page.bar->morePill()->isVisible());
    }

private:
    static void grabTo(QWidget &window, const QString &name)
    {
        QVERIFY(window.grab().save(QDir(outDir).filePath(name)));
    }
};

QTEST_MAIN(TestRelatedBar)
#include "tst_relatedbar.moc"
