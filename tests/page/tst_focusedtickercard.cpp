// Which ticker the floating information card describes.
#include "page/PageHarness.h"
#include "model/Palette.h"
#include "ui/page/FocusedTickerCard.h"

#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestFocusedTickerCard : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> p;
    std::unique_ptr<ChartFocus> focus;

private slots:
    void init()
    {
        p = std::make_unique<PageHarness>(QStringList{u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        p->loaded();
        focus = std::make_unique<ChartFocus>();
    }
    void cleanup()
    {
        // The focus is released before the harness, the reverse of the order init made them in.
        focus.reset();
        p.reset();
    }

    void followsTheFocus()
    {
        FocusedTickerCard card(p->store(), *focus);
        card.resize(600, 300);
        card.show();
        QVERIFY(!card.shown());
        QVERIFY(!card.card()->isVisible());

        // Pinning NVDA and then MSFT leaves two pins, and the card takes the one pinned most
        // recently.
        focus->toggle(u"NVDA"_s);
        focus->toggle(u"MSFT"_s);
        QCOMPARE(card.shown()->ticker, u"MSFT"_s); // pinned last
        QVERIFY(card.card()->isVisible());
        focus->toggle(u"MSFT"_s);
        QCOMPARE(card.shown()->ticker, u"NVDA"_s);
        // Pinning and unpinning AAPL again leaves NVDA as the only pin, so the card stays on it.
        focus->toggle(u"AAPL"_s);
        focus->toggle(u"AAPL"_s);
        QCOMPARE(card.shown()->ticker, u"NVDA"_s); // the smallest remaining pin

        // A hover outranks the pins. AAPL is first in the harness's ticker list, so it wears
        // series colour 0, and every other field comes from the store for that ticker.
        focus->setHovered(u"AAPL"_s);
        QCOMPARE(card.shown()->ticker, u"AAPL"_s);
        QVERIFY(!card.shown()->isPinned);
        QCOMPARE(card.shown()->color, Palette::seriesColor(0));
        QCOMPARE(card.shown()->info->name, p->store().universe().value(u"AAPL"_s).name);
        QCOMPARE(card.shown()->row->ticker, u"AAPL"_s);
        QCOMPARE(card.shown()->benchmark, u"SPY"_s);
        QCOMPARE(card.shown()->benchmarkReturn, p->store().comparison()->benchmarkReturn);
        PageHarness::snapshot(card, u"focusedtickercard"_s);
        // Once the hover is cleared, the card falls back to the remaining pin and marks it as
        // pinned.
        focus->setHovered(std::nullopt);
        QCOMPARE(card.shown()->ticker, u"NVDA"_s);
        QVERIFY(card.shown()->isPinned);

        // While the chart itself is hovered, the card hides completely even though a pin exists.
        // It returns unchanged when the hover ends.
        focus->setChartHovering(true);
        QVERIFY(!card.shown());
        QVERIFY(!card.card()->isVisible());
        focus->setChartHovering(false);
        QCOMPARE(card.shown()->ticker, u"NVDA"_s);

        // The card lets mouse events pass through to the widgets beneath it.
        QVERIFY(card.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void tickersOutsideTheListAndUniverse()
    {
        focus->setHovered(u"SPY"_s); // the benchmark, not among the tickers
        // content() builds the card's data from the store and the focus alone, with no widget, so
        // these cases need no card on screen.
        auto c = FocusedTickerCard::content(p->store(), *focus);
        // SPY is not among the page's tickers, so it gets no series colour.
        QVERIFY(!c->color.isValid());
        QVERIFY(!c->row); // the separate benchmark row is not consulted
        // An unknown ticker still yields content under the name given, but with neither universe
        // info nor a row.
        focus->setHovered(u"NOPE"_s);
        c = FocusedTickerCard::content(p->store(), *focus);
        QCOMPARE(c->ticker, u"NOPE"_s);
        QVERIFY(!c->info);
        QVERIFY(!c->row);
    }
};

QTEST_MAIN(TestFocusedTickerCard)
#include "tst_focusedtickercard.moc"
