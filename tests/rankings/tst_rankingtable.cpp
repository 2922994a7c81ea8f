#include "RankingsFixtures.h"

#include "model/ChartFocus.h"
#include "model/Contrast.h"
#include "model/Format.h"
#include "model/Palette.h"
#include "page/PageHarness.h"
#include "store/FeatureFlags.h"
#include "support/PaintedText.h"
#include "support/UrlRecorder.h"
#include "ui/common/Appearance.h"
#include "ui/common/HelpButton.h"
#include "ui/common/ListActions.h"
#include "ui/common/PageStyle.h"
#include "ui/common/MenuItems.h"
#include "ui/rankings/QuoteLink.h"
#include "ui/rankings/RankedLinesCanvas.h"
#include "ui/rankings/RankingRow.h"
#include "ui/rankings/RankingTable.h"
#include "ui/rankings/RankingsStyle.h"

#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using Column = RankingTableModel::Column;
using Sort = RankingTableModel::Sort;
using Layout = RankingTableModel::Layout;

Q_DECLARE_METATYPE(Column)

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

QList<RankRow> sortFixture()
{
    // In the comparison's order; CCC and DDD tie on return, EEE has none,
    // FFF and GGG start late, HHH's return is not a number.
    return {rankRow(u"AAA"_s, 0.10, 0.30), rankRow(u"CCC"_s, 0.20, std::nullopt), rankRow(u"DDD"_s, 0.20, 0.10),
            rankRow(u"EEE"_s, std::nullopt, 0.25), rankRow(u"FFF"_s, 0.90, 0.05, true),
            rankRow(u"GGG"_s, 0.50, 0.40, true), rankRow(u"BBB"_s, -0.05, 0.20), rankRow(u"HHH"_s, nan, nan)};
}


} // namespace

class TestRankingTable : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> m_page;
    QTemporaryDir m_dir;
    Defaults m_defaults{m_dir.filePath(u"flags.ini"_s)};
    FeatureFlags m_off{FeatureFlags::rowsFromText(u"key,access\n"_s), false, m_defaults, {}};
    FeatureFlags m_on{FeatureFlags::rowsFromText(u"key,access\nbenchmarkMultiple,free\n"_s), false, m_defaults, {}};

    FeatureFlags &flags(bool multiples) { return multiples ? m_on : m_off; }

    Store &store()
    {
        // Loaded before any test drives a view that follows it: a comparison
        // arriving mid-test would replace the lines the test set.
        if (!m_page) {
            m_page = std::make_unique<PageHarness>(QStringList{u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
            m_page->loaded();
        }
        return m_page->store();
    }

private slots:
    void initTestCase()
    {
        // West of New York: a day read at midnight UTC is still that day.
        qputenv("TZ", "America/Los_Angeles");
        tzset();
    }

    // --- Model ---------------------------------------------------------------

    void sorting_data()
    {
        QTest::addColumn<QList<Column>>("clicks");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("return, descending by default")
            << QList<Column>{} << QStringList{"DDD", "CCC", "AAA", "BBB", "HHH", "EEE", "FFF", "GGG"};
        QTest::newRow("volatility: lowest first, missing last")
            << QList<Column>{Column::volatility}
            << QStringList{"DDD", "BBB", "EEE", "AAA", "CCC", "HHH", "FFF", "GGG"};
        QTest::newRow("volatility twice: missing first")
            << QList<Column>{Column::volatility, Column::volatility}
            << QStringList{"HHH", "CCC", "AAA", "EEE", "BBB", "DDD", "GGG", "FFF"};
        QTest::newRow("return again: ascending, missing first")
            << QList<Column>{Column::netReturn}
            << QStringList{"EEE", "HHH", "BBB", "AAA", "CCC", "DDD", "GGG", "FFF"};
        QTest::newRow("ticker: A to Z") << QList<Column>{Column::ticker}
                                        << QStringList{"AAA", "BBB", "CCC", "DDD", "EEE", "HHH", "FFF", "GGG"};
        QTest::newRow("then price: highest first, ties reversed")
            << QList<Column>{Column::ticker, Column::price}
            << QStringList{"HHH", "BBB", "EEE", "DDD", "CCC", "AAA", "GGG", "FFF"};
    }
    void sorting()
    {
        QFETCH(QList<Column>, clicks);
        QFETCH(QStringList, order);
        Sort sort;
        for (Column c : clicks)
            sort.click(c);
        QCOMPARE(tickersOf(RankingTableModel::sorted(sortFixture(), sort)), order);
    }

    void headerClicks()
    {
        Sort sort;
        QCOMPARE(sort, (Sort{Column::netReturn, false}));
        sort.click(Column::volatility);
        QCOMPARE(sort, (Sort{Column::volatility, true}));
        sort.click(Column::volatility);
        QCOMPARE(sort, (Sort{Column::volatility, false}));
        sort.click(Column::ticker);
        QCOMPARE(sort, (Sort{Column::ticker, true}));
        sort.click(Column::marketCap);
        QCOMPARE(sort, (Sort{Column::marketCap, false}));
    }

    void allRows()
    {
        const QList<RankRow> rows = {rankRow(u"AAA"_s, 0.1), rankRow(u"SPY"_s, 0.05)};
        QCOMPARE(tickersOf(RankingTableModel::allRows(rows, std::nullopt)), (QStringList{"AAA", "SPY"}));
        QCOMPARE(tickersOf(RankingTableModel::allRows(rows, rankRow(u"SPY"_s, 0.05))), (QStringList{"AAA", "SPY"}));
        QCOMPARE(tickersOf(RankingTableModel::allRows(rows, rankRow(u"QQQ"_s, 0.2))),
                 (QStringList{"QQQ", "AAA", "SPY"}));
    }

    void ranks()
    {
        const RankingTableModel::ColumnRanks ranks(sortFixture());
        // Ties get consecutive ranks, the earlier row the better one.
        QCOMPARE(ranks.rankOf(Column::netReturn, u"CCC"_s), std::pair(1, 4));
        QCOMPARE(ranks.rankOf(Column::netReturn, u"DDD"_s), std::pair(2, 4));
        QCOMPARE(ranks.rankOf(Column::netReturn, u"BBB"_s), std::pair(4, 4));
        // Missing, not a number, incomplete: unranked and uncounted.
        for (const QString t : {u"EEE"_s, u"HHH"_s, u"FFF"_s, u"GGG"_s})
            QCOMPARE(ranks.rankOf(Column::netReturn, t), std::nullopt);
        // The lowest volatility ranks best.
        QCOMPARE(ranks.rankOf(Column::volatility, u"DDD"_s), std::pair(1, 4));
        QCOMPARE(ranks.rankOf(Column::volatility, u"BBB"_s), std::pair(2, 4));
        QCOMPARE(ranks.rankOf(Column::volatility, u"AAA"_s), std::pair(4, 4));
        QCOMPARE(ranks.rankOf(Column::price, u"AAA"_s), std::nullopt);
        QCOMPARE(ranks.totals.size(), 6);
        QVERIFY(!ranks.totals.contains(Column::price));

        // A lone value is 1 of 1 (grey); all incomplete leaves every total 0.
        const RankingTableModel::ColumnRanks lone({rankRow(u"AAA"_s, 0.1), rankRow(u"BBB"_s, std::nullopt)});
        QCOMPARE(lone.rankOf(Column::cagr, u"AAA"_s), std::pair(1, 1));
        QCOMPARE(Palette::rank(1, 1), QColor::fromRgbF(0.6f, 0.6f, 0.6f));
        const RankingTableModel::ColumnRanks none({rankRow(u"AAA"_s, 0.1, 0.2, true)});
        for (Column c : RankingTableModel::metrics)
            QCOMPARE(none.totals.value(c, -1), 0);
        // A ticker listed twice keeps its better rank.
        const RankingTableModel::ColumnRanks twice({rankRow(u"AAA"_s, 0.1), rankRow(u"AAA"_s, 0.3)});
        QCOMPARE(twice.rankOf(Column::netReturn, u"AAA"_s), std::pair(1, 2));
    }

    void layout_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("multiples");
        QTest::addColumn<qreal>("identity");
        QTest::addColumn<qreal>("metric");
        QTest::addColumn<qreal>("vsBenchmark");
        QTest::addColumn<qreal>("total");
        QTest::newRow("900") << 900.0 << false << 190.0 << 81.667 << 81.667 << 900.0;
        QTest::newRow("900 multiple") << 900.0 << true << 150.0 << 80.0 << 176.0 << 946.0;
        QTest::newRow("1000 multiple") << 1000.0 << true << 190.0 << 82.333 << 178.333 << 1000.0;
        QTest::newRow("1200") << 1200.0 << false << 228.8 << 125.2 << 125.2 << 1200.0;
        QTest::newRow("1400") << 1400.0 << false << 400.0 << 130.0 << 130.0 << 1400.0;
        QTest::newRow("1400 multiple") << 1400.0 << true << 304.0 << 130.0 << 226.0 << 1400.0;
        QTest::newRow("600") << 600.0 << false << 150.0 << 80.0 << 80.0 << 850.0;
    }
    void layout()
    {
        QFETCH(qreal, width);
        QFETCH(bool, multiples);
        QFETCH(qreal, identity);
        QFETCH(qreal, metric);
        QFETCH(qreal, vsBenchmark);
        QFETCH(qreal, total);
        const RankingTableModel::Layout l(width, multiples);
        const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.001; };
        QVERIFY2(near(l.identity, identity), qPrintable(QString::number(l.identity)));
        QVERIFY2(near(l.metric, metric), qPrintable(QString::number(l.metric)));
        QVERIFY2(near(l.vsBenchmark, vsBenchmark), qPrintable(QString::number(l.vsBenchmark)));
        QVERIFY(near(l.total(), total));
        QCOMPARE(l.price, 84);
        QCOMPARE(l.marketCap, 80);
    }

    // --- Quote links -----------------------------------------------------------

    void quoteLinks_data()
    {
        QTest::addColumn<int>("link");  // 0 yahoo, 1 google, 2 research
        QTest::addColumn<QString>("ticker");
        QTest::addColumn<QString>("exchange");  // "-" for none
        QTest::addColumn<QString>("address");
        QTest::newRow("yahoo, dot to hyphen") << 0 << u"BRK.B"_s << u"NYSE"_s
                                             << u"https://finance.yahoo.com/quote/BRK-B"_s;
        QTest::newRow("google with exchange") << 1 << u"BRK-B"_s << u"NYSE"_s
                                              << u"https://www.google.com/finance/quote/BRK.B:NYSE"_s;
        QTest::newRow("google, empty exchange") << 1 << u"AAPL"_s << QString() << u"https://www.google.com/finance/quote/AAPL:"_s;
        QTest::newRow("google search") << 1 << u"BRK-B"_s << u"-"_s
                                       << u"https://www.google.com/search?q=BRK-B%20stock"_s;
        QTest::newRow("research, lower case") << 2 << u"BRK.B"_s << u"-"_s << u"https://quillmarch.com/research/brk.b"_s;
        // Outside text stays inside its segment or value.
        QTest::newRow("yahoo, path climbing") << 0 << u"A/../x"_s << u"-"_s
                                              << u"https://finance.yahoo.com/quote/A%2F--%2Fx"_s;
        QTest::newRow("google, hostile exchange") << 1 << u"X"_s << u"a/b?c#d"_s
                                                  << u"https://www.google.com/finance/quote/X:a%2Fb%3Fc%23d"_s;
        QTest::newRow("search, form value") << 1 << u"X&y=1+2"_s << u"-"_s
                                            << u"https://www.google.com/search?q=X%26y%3D1%2B2%20stock"_s;
        QTest::newRow("research, path climbing") << 2 << u"A/../X"_s << u"-"_s
                                                 << u"https://quillmarch.com/research/a%2F..%2Fx"_s;
        QTest::newRow("index symbol") << 0 << u"^GSPC"_s << u"-"_s << u"https://finance.yahoo.com/quote/%5EGSPC"_s;
    }
    void quoteLinks()
    {
        QFETCH(int, link);
        QFETCH(QString, ticker);
        QFETCH(QString, exchange);
        QFETCH(QString, address);
        const std::optional<QString> ex = exchange == u"-" ? std::nullopt : std::optional(exchange);
        const std::optional<QUrl> url = link == 2 ? quotelink::researchUrl(ticker)
                                                  : quotelink::url(QuoteLink(link), ticker, ex);
        QVERIFY(url);
        QCOMPARE(QString::fromLatin1(url->toEncoded()), address);
        QCOMPARE(url->host(), QUrl(address).host());
    }

    // A quote link's title reads at 4.5 : 1 on its brand tint, at rest and
    // under the pointer, where the tint is stronger and the title brand blue.
    void quoteLinkTextReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("hovered");
        for (const bool dark : {false, true})
            for (const bool hovered : {false, true})
                QTest::addRow("%s%s", dark ? "dark" : "light", hovered ? " hovered" : "") << dark << hovered;
    }
    void quoteLinkTextReads()
    {
        QFETCH(bool, dark);
        QFETCH(bool, hovered);
        QuoteLinkButton button(QuoteLink::google);
        button.setPalette(dark ? Appearance::darkPalette() : QPalette());
        button.resize(56, 15);
        if (hovered) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&button, &enter);
        }
        const QImage image = button.grab().toImage();
        const PaintedText text = paintedText(image, button.rect().adjusted(3, 3, -3, -3));
        QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(text.describe()));
    }

    void invalidOriginOpensNothing()
    {
        const quotelink::Origins broken{u"not a url"_s, u"http://"_s, u""_s};
        QCOMPARE(quotelink::url(QuoteLink::yahoo, u"AAPL"_s, std::nullopt, broken), std::nullopt);
        QCOMPARE(quotelink::url(QuoteLink::google, u"AAPL"_s, std::nullopt, broken), std::nullopt);
        QCOMPARE(quotelink::researchUrl(u"AAPL"_s, broken), std::nullopt);
        // A segment of dots alone would climb the path whatever its encoding.
        QCOMPARE(quotelink::researchUrl(u".."_s), std::nullopt);
        QCOMPARE(quotelink::url(QuoteLink::google, u"-"_s, u".."_s), std::nullopt);
        QVERIFY(quotelink::url(QuoteLink::google, u".."_s, std::nullopt));  // a search value
        UrlRecorder opened(u"https"_s);
        quotelink::open(std::nullopt);
        QVERIFY(opened.urls.isEmpty());
    }

    // --- Row drawing -------------------------------------------------------------

    void identityLayout()
    {
        const QFont nameFont = rankingsstyle::nameFont();
        const QString longName = u"Vanguard Total International Stock Index Fund ETF Shares"_s;
        const IdentityLayout fitted(u"VXUS"_s, longName, 150, false);
        QVERIFY(fitted.name.endsWith(u'…'));
        QVERIFY(longName.startsWith(fitted.name.chopped(1)));
        QVERIFY(!fitted.name.chopped(1).endsWith(u' '));
        QVERIFY(IdentityLayout::measure(fitted.name, nameFont) <= 150 - 28);
        QCOMPARE(IdentityLayout(u"A"_s, u"Apple"_s, 400, false).name, u"Apple"_s);
        QCOMPARE(IdentityLayout(u"A"_s, QString(), 150, false).name, QString());
        // A narrow column still leaves 20 for the name; when not even one
        // character and "…" fit, the name is "…" alone.
        const QString wide = u"\u5168\u5168\u5168\u5168"_s;
        const bool oneFits = IdentityLayout::measure(wide.left(1) + u'…', nameFont) <= 20;
        QCOMPARE(IdentityLayout(u"A"_s, wide, 10, false).name, oneFits ? wide.left(1) + u'…' : u"…"_s);

        // Link boxes after the ticker; the flag moves them 18 further.
        const qreal ticker = IdentityLayout::measure(u"AAPL"_s, rankingsstyle::tickerFont());
        const IdentityLayout plain(u"AAPL"_s, u"Apple"_s, 190, false);
        const IdentityLayout flagged(u"AAPL"_s, u"Apple"_s, 190, true);
        QCOMPARE(plain.links.size(), 2);
        QCOMPARE(plain.links[0].left(), 18 + ticker + 10);
        QCOMPARE(plain.links[0].top(), 7.5);
        QCOMPARE(plain.links[0].height(), 15.0);
        QCOMPARE(plain.links[1].left(), plain.links[0].right() + 4);
        QCOMPARE(flagged.links[0].left(), plain.links[0].left() + 18);
    }

    void badgeWidths()
    {
        QCOMPARE(RankingRow::badgeWidth(7), 22.0);
        QCOMPARE(RankingRow::badgeWidth(12), 22.0);
        const qreal wide = IdentityLayout::measure(u"201"_s, kv::style::monoDigits(10, QFont::DemiBold));
        QCOMPARE(RankingRow::badgeWidth(201), wide <= 14 ? 22 : wide + 8);
        QCOMPARE(RankingRow::tintStrength(false), 0.1);
        QCOMPARE(RankingRow::tintStrength(true), 0.13);
    }

    // --- The view --------------------------------------------------------------

    void benchmarkLineAndPositions()
    {
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        // SPY is third by return.
        table.setInputs({rankRow(u"AAA"_s, 0.3), rankRow(u"BBB"_s, 0.2), rankRow(u"CCC"_s, 0.05),
                         rankRow(u"DDD"_s, -0.1)},
                        rankRow(u"SPY"_s, 0.1), {u"AAA"_s, u"BBB"_s, u"CCC"_s, u"DDD"_s}, u"SPY"_s, false);
        QVERIFY(table.benchmarkLine());
        QCOMPARE(table.benchmarkLine()->rank, 3);
        QList<int> positions;
        for (const auto &line : table.otherLines())
            positions.append(line.rank);
        QCOMPARE(positions, (QList<int>{1, 2, 4, 5}));
        // The benchmark takes part in the ranks.
        QCOMPARE(table.ranks().rankOf(Column::netReturn, u"SPY"_s), std::pair(3, 5));

        // Clicking the benchmark line pins it; hovering it sets no index.
        table.resize(900, table.sizeHint().height());
        const QPoint onBenchmark = table.benchmarkLineRect()->center().toPoint();
        hoverAt(&table, onBenchmark);
        QCOMPARE(table.hoverIndex(), std::nullopt);
        QTest::mouseClick(&table, Qt::LeftButton, {}, onBenchmark);
        QCOMPARE(focus.pinned(), QSet<QString>{u"SPY"_s});

        // No benchmark row and the benchmark not listed: no benchmark line.
        table.setInputs({rankRow(u"AAA"_s, 0.3)}, std::nullopt, {u"AAA"_s}, u"SPY"_s, false);
        QVERIFY(!table.benchmarkLine());
        QCOMPARE(table.otherLines().size(), 1);
    }

    void headerAlignsWithValues()
    {
        ChartFocus focus;
        RankingTable table(store(), focus, flags(true));
        table.setInputs(manyRows(5), std::nullopt, {}, u"SPY"_s, false);
        table.setMeasuredWidth(1000);
        table.resize(1000, table.sizeHint().height());
        QVERIFY(table.multiples());
        // The computed widths, wider where a column's values or title need
        // it, narrowed to fit no further than their floors.
        QCOMPARE(table.headerCellRect(Column::vsBenchmark).width(), table.layout().width(Column::vsBenchmark));
        QVERIFY(table.layout().width(Column::vsBenchmark) >= 80 + 96);
        QVERIFY(table.headerCellRect(Column::cagr).width() >= 80);
        // Each help button ends where the column's values end.
        const QList<HelpButton *> help = table.helpButtons();
        QCOMPARE(help.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const Column c = RankingTableModel::metrics[size_t(i)];
            const QRectF cell = table.headerCellRect(c);
            const qreal end = cell.right() - RankingTableModel::rightMargin(cell.width());
            QVERIFY(std::abs(help[i]->geometry().right() + 1 - end) <= 1);
        }
        // Header clicks sort and flip; "#" does nothing.
        QTest::mouseClick(&table, Qt::LeftButton, {}, table.headerCellRect(Column::volatility).topLeft().toPoint() + QPoint(4, 20));
        QCOMPARE(table.sort(), (Sort{Column::volatility, true}));
        QTest::mouseClick(&table, Qt::LeftButton, {}, table.headerCellRect(Column::volatility).topLeft().toPoint() + QPoint(4, 20));
        QCOMPARE(table.sort(), (Sort{Column::volatility, false}));
        QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(20, 24));
        QCOMPARE(table.sort(), (Sort{Column::volatility, false}));
    }

    void hoverBandButtonsAndClicks()
    {
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        QList<RankRow> rows = manyRows(12);
        table.setInputs(rows, std::nullopt, tickersOf(rows), u"SPY"_s, true);
        table.resize(900, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));

        // The third line: 88 to 132 in the stack.
        const qreal top = table.stackTop();
        hoverAt(&table, QPoint(300, int(top + 88)));
        QCOMPARE(table.hoverIndex(), std::optional(2));
        hoverAt(&table, QPoint(300, int(top + 131)));
        QCOMPARE(table.hoverIndex(), std::optional(2));
        hoverAt(&table, QPoint(300, int(top + 132)));
        QCOMPARE(table.hoverIndex(), std::optional(3));

        // The live buttons sit on the drawn boxes: 46 plus the box's x.
        const RankRow &row = table.otherLines().at(3).row;
        const IdentityLayout identity(row.ticker, row.name, table.layout().width(Column::ticker), false);
        for (int k = 0; k < 2; ++k) {
            QuoteLinkButton *button = table.linkButtons()[size_t(k)];
            QVERIFY(button->isVisible());
            QCOMPARE(button->ticker(), row.ticker);
            const QRectF box = identity.links[k].translated(46, table.lineRect(3).top());
            QCOMPARE(button->geometry(), box.toAlignedRect());
        }
        // The band is drawn over the hovered line only.
        const QImage image = table.grab().toImage();
        const QRectF hovered = table.lineRect(3), other = table.lineRect(5);
        const QPoint probe(int(RankingTableModel::Layout::inset) + 2, 0);
        QVERIFY(image.pixelColor(probe + QPoint(0, int(hovered.center().y())))
                != image.pixelColor(probe + QPoint(0, int(other.center().y()))));

        // A click pins, a second unpins; a link button opens without pinning.
        QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(300, int(top + 150)));
        QCOMPARE(focus.pinned(), QSet<QString>{row.ticker});
        QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(300, int(top + 150)));
        QVERIFY(focus.pinned().isEmpty());
        UrlRecorder opened(u"https"_s);
        QTest::mouseClick(table.linkButtons()[0], Qt::LeftButton);
        QCOMPARE(opened.urls, QList<QUrl>{*quotelink::url(QuoteLink::yahoo, row.ticker, std::nullopt)});
        QVERIFY(focus.pinned().isEmpty());

        // The bottom edge of the stack: an index without a line.
        hoverAt(&table, QPoint(300, int(top + 12 * 44)));
        QCOMPARE(table.hoverIndex(), std::optional(12));
        QCOMPARE(table.hoveredLine(), std::nullopt);
        QVERIFY(!table.linkButtons()[0]->isVisible());
    }

    void scrollingClearsTheHover()
    {
        ChartFocus focus;
        RankingTable *table = new RankingTable(store(), focus, flags(false));
        QList<RankRow> rows = manyRows(40);
        table->setInputs(rows, std::nullopt, tickersOf(rows), u"SPY"_s, false);
        QScrollArea page;
        page.setWidgetResizable(true);
        auto *inner = new QWidget;
        auto *column = new QVBoxLayout(inner);
        column->addWidget(new HorizontalScroller(table));
        page.setWidget(inner);
        page.resize(900, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        hoverAt(table, QPoint(300, int(table->stackTop() + 10)));
        QCOMPARE(table->hoverIndex(), std::optional(0));
        page.verticalScrollBar()->setValue(200);
        QCOMPARE(table->hoverIndex(), std::nullopt);
        // While the page scrolls, pointer moves set nothing.
        focus.setScrolling(true);
        hoverAt(table, QPoint(300, int(table->stackTop() + 300)));
        QCOMPARE(table->hoverIndex(), std::nullopt);
        focus.setScrolling(false);
    }

    // A table out of the window's sight measures new lines in a later
    // turn: what it then shows, or shows when scrolled into sight at once,
    // is what a table that measured them at once shows.
    void linesOutOfSightFitAsInSight_data()
    {
        QTest::addColumn<bool>("waits");
        QTest::newRow("measured in a later turn") << true;
        QTest::newRow("scrolled into sight at once") << false;
    }
    void linesOutOfSightFitAsInSight()
    {
        QFETCH(bool, waits);
        // The store's own comparison in first: the tables follow the store.
        store();
        m_page->loaded();
        const QList<RankRow> rows = manyRows(30);
        // Values that need wider columns and smaller sizes than before.
        QList<RankRow> wider = rows;
        wider[3].price = 123456.78;
        wider[5].marketCap = 3.2e12;
        wider[7].netReturn = 12345.67;
        wider[8].vsBenchmark = 9876.54;
        // A table on a page, below `above` pixels of other content.
        struct Page {
            ChartFocus focus;
            QScrollArea area;
            RankingTable *table = nullptr;
            HorizontalScroller *scroller = nullptr;
        };
        const auto makePage = [&](Page &page, int above, const QList<RankRow> &shown) {
            page.table = new RankingTable(store(), page.focus, flags(true));
            page.table->setInputs(shown, rankRow(u"SPY"_s, 0.1), tickersOf(shown), u"SPY"_s, false);
            page.area.setWidgetResizable(true);
            auto *inner = new QWidget;
            auto *column = new QVBoxLayout(inner);
            auto *spacer = new QWidget;
            spacer->setFixedHeight(above);
            column->addWidget(spacer);
            page.scroller = new HorizontalScroller(page.table);
            column->addWidget(page.scroller);
            page.area.setWidget(inner);
            page.area.resize(900, 500);
            page.area.show();
        };
        Page page;
        makePage(page, 2000, rows);
        QVERIFY(QTest::qWaitForWindowExposed(&page.area));
        RankingTable *table = page.table;
        QTRY_VERIFY_WITH_TIMEOUT(table->visibleRegion().isEmpty(), 10000);
        QSignalSpy changed(table, &RankedLinesCanvas::contentChanged);
        table->setInputs(wider, rankRow(u"SPY"_s, 0.1), tickersOf(wider), u"SPY"_s, false);
        if (waits)
            QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, 10000);
        page.area.verticalScrollBar()->setValue(page.area.verticalScrollBar()->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(!table->visibleRegion().isEmpty(), 10000);
        // Drawn alike over the same ground.
        const auto picture = [](QWidget *widget) {
            QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            widget->render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        const QImage shown = picture(table);

        Page fresh;
        makePage(fresh, 0, wider);
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.area));
        QTRY_COMPARE_WITH_TIMEOUT(fresh.table->size(), table->size(), 10000);
        QCOMPARE(table->layout(), fresh.table->layout());
        for (Column c : RankingTableModel::allColumns)
            QCOMPARE(table->textSize(c), fresh.table->textSize(c));
        // The benchmark's cells land a step or two apart on the two pages
        // however they are measured; columns fitted to other lines move
        // whole texts.
        const QImage expected = picture(fresh.table);
        QCOMPARE(shown.size(), expected.size());
        int most = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
            }
        QVERIFY2(most <= 2, qPrintable(QString::number(most)));
        // The scroller follows the fitted columns.
        QTRY_COMPARE_WITH_TIMEOUT(page.scroller->scrollBar()->maximum(), fresh.scroller->scrollBar()->maximum(), 10000);
    }

    void scrollsSidewaysUnderFrozenColumns()
    {
        // A page narrower than the columns: the rank and ticker columns stay,
        // the others scroll; the bar sits at the bottom of what the page shows.
        ChartFocus focus;
        auto *table = new RankingTable(store(), focus, flags(false));
        QList<RankRow> rows = manyRows(60);
        table->setInputs(rows, rankRow(u"SPY"_s, 0.1), tickersOf(rows), u"SPY"_s, false);
        QScrollArea page;
        page.setWidgetResizable(true);
        auto *inner = new QWidget;
        auto *column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        auto *scroller = new HorizontalScroller(table);
        column->addWidget(scroller);
        page.setWidget(inner);
        page.resize(700, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY_WITH_TIMEOUT(table->maxScrollX() > 0, 10000);
        QCOMPARE(table->width(), page.viewport()->width());
        QScrollBar *bar = scroller->scrollBar();
        QVERIFY(bar->isVisible());
        // At the bottom of the visible part, not under the last of 60 lines,
        // once the page has laid its column out.
        const auto viewportBottom = [&] {
            return scroller->mapFrom(page.viewport(), QPoint(0, page.viewport()->height())).y();
        };
        QTRY_COMPARE_WITH_TIMEOUT(bar->geometry().bottom() + 1, viewportBottom(), 10000);
        page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(bar->geometry().bottom() + 1, scroller->height(), 10000);
        QVERIFY(bar->geometry().top() >= int(table->lineRect(59).bottom()));
        page.verticalScrollBar()->setValue(0);
        QTRY_COMPARE_WITH_TIMEOUT(bar->geometry().bottom() + 1, viewportBottom(), 10000);

        // Shift+wheel and a sideways wheel scroll sideways and not the page;
        // a plain wheel goes on to the page.
        const QPointF over(400, table->stackTop() + 60);
        const auto wheel = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
            return wheelAt(table, over, angle, modifiers);
        };
        QVERIFY(wheel(QPoint(0, -120), Qt::ShiftModifier));
        QVERIFY(table->scrollX() > 0);
        const qreal afterShift = table->scrollX();
        QVERIFY(wheel(QPoint(-120, 0), Qt::NoModifier));
        QVERIFY(table->scrollX() > afterShift);
        QCOMPARE(bar->value(), int(table->scrollX()));
        // Left alone, so that the page scrolls.
        const qreal sideways = table->scrollX();
        QVERIFY(!wheel(QPoint(0, -120), Qt::NoModifier));
        QCOMPARE(table->scrollX(), sideways);

        // Scrolled to the end: the ticker column is still where it was, the
        // last column ends at the canvas's right edge, and the header's cells
        // lie over the same columns as the values.
        bar->setValue(bar->maximum());
        QCOMPARE(table->scrollX(), table->maxScrollX());
        const QRectF last = table->toCanvas(table->headerCellRect(Column::maxDrawdown));
        QVERIFY(std::abs(last.right() + RankingTableModel::Layout::inset - table->width()) <= 1);
        QCOMPARE(table->toCanvas(table->headerCellRect(Column::ticker)), table->headerCellRect(Column::ticker));
        // A click on a scrolled header cell sorts by its column.
        QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(int(last.center().x()), int(last.center().y())));
        QCOMPARE(table->sort().column, Column::maxDrawdown);
        // A help button whose column is under the frozen ones is hidden.
        for (HelpButton *help : table->helpButtons())
            QVERIFY(!help->isVisible() || help->geometry().left() >= int(table->frozenWidth()));
        // The ticker text is still painted at the left.
        const QImage image = PageHarness::snapshot(page, u"rankings-scrolled"_s);
        const QRectF line = table->lineRect(0);
        const QPoint inPage = table->mapTo(&page, QPoint(46 + 20, int(line.top() + 15)));
        int dark = 0;
        for (int x = 0; x < 30; ++x)
            dark += image.pixelColor(inPage + QPoint(x, 0)).lightness() < 128;
        QVERIFY(dark > 0);
    }

    // A table a little narrower than its columns' usual widths: columns with
    // room to spare, the ticker column too, narrow to what they show before
    // the table scrolls; their floors stay.
    void columnsNarrowBeforeScrolling_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fits");
        QTest::newRow("1320 window") << 1040 << true;
        // Metric columns a third of a point wide: their sum is not exact.
        QTest::newRow("columns in thirds") << 1021 << true;
        QTest::newRow("a little narrower") << 1000 << true;
        QTest::newRow("minimum window") << 700 << false;
    }
    void columnsNarrowBeforeScrolling()
    {
        QFETCH(int, width);
        QFETCH(bool, fits);
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        const QList<RankRow> rows = {rankRow(u"AAPL"_s, 0.263), rankRow(u"TSLA"_s, 1.11, 0.43),
                                     rankRow(u"MSFT"_s, 0.051), rankRow(u"NVDA"_s, -0.0004, 0.50)};
        table.setInputs(rows, rankRow(u"SPY"_s, 0.206), tickersOf(rows), u"SPY"_s, false);
        table.resize(width, table.sizeHint().height());
        table.setMeasuredWidth(width);
        const Layout &layout = table.layout();
        if (fits) {
            QVERIFY2(layout.total() <= width + 0.5, qPrintable(QString::number(layout.total())));
            // Nothing to scroll sideways, no bar under the table.
            QCOMPARE(table.maxScrollX(), 0.0);
            QCOMPARE(table.sizeHint().width(), width);
            // Every value at its usual size: nothing was squeezed to fit.
            for (Column c : RankingTableModel::metrics)
                QCOMPARE(table.textSize(c), qreal(qRound(RankingRow::usualTextSize(c))));
        }
        QVERIFY(layout.width(Column::ticker) >= 150);
        for (Column c : RankingTableModel::metrics)
            QVERIFY(layout.width(c) >= 80);
        // The ticker line keeps its ticker and boxes whole.
        for (const auto &line : table.otherLines()) {
            const IdentityLayout identity(line.row.ticker, line.row.name, layout.width(Column::ticker), false);
            QVERIFY(identity.links.last().right() <= layout.width(Column::ticker));
        }
    }

    // Scrolled sideways, a rule and a shade mark where the scrolled columns
    // pass under the frozen ones, from the header down; none at rest.
    void frozenColumnsShowTheirEdge()
    {
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        const QList<RankRow> rows = manyRows(6);
        table.setInputs(rows, rankRow(u"SPY"_s, 0.1), tickersOf(rows), u"SPY"_s, false);
        table.resize(700, int(table.sizeHint().height()));
        table.setMeasuredWidth(700);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QTRY_VERIFY_WITH_TIMEOUT(table.maxScrollX() > 0, 10000);
        const int edge = int(table.frozenWidth());
        const int y = int(table.headerCellRect(Column::ticker).top()) + 2;
        const auto step = [&](const QImage &image) {
            return std::abs(image.pixelColor(edge - 1, y).lightness() - image.pixelColor(edge - 6, y).lightness());
        };
        QVERIFY2(step(table.grab().toImage()) < 8, "no edge at rest");
        table.setScrollX(table.maxScrollX() / 2);
        const QImage scrolled = table.grab().toImage();
        QVERIFY2(step(scrolled) >= 20, qPrintable(QString::number(step(scrolled))));
        // The shade falls on the scrolled side.
        QVERIFY(scrolled.pixelColor(edge + 1, y).lightness() < scrolled.pixelColor(edge + 12, y).lightness());
        PageHarness::snapshot(table, u"rankings-frozen-edge"_s);
    }

    void rowMenu_data()
    {
        QTest::addColumn<QString>("ticker");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("curated") << u"MSFT"_s << false << false
                                 << QStringList{"Pin MSFT", "Open MSFT on Yahoo Finance", "Open MSFT on Google Finance",
                                                "Does MSFT beat SPY? (Quillmarch)"};
        QTest::newRow("own, pinned") << u"MSFT"_s << true << true
                                     << QStringList{"Unpin MSFT", "Open MSFT on Yahoo Finance",
                                                    "Open MSFT on Google Finance", "Does MSFT beat SPY? (Quillmarch)",
                                                    "Make MSFT the Benchmark", "", "Remove MSFT"};
        // "&" shows as itself: doubled in the item, no shortcut letter.
        QTest::newRow("ampersand") << u"A&B"_s << true << false
                                   << QStringList{"Pin A&&B", "Open A&&B on Yahoo Finance",
                                                  "Open A&&B on Google Finance", "Does A&&B beat SPY? (Quillmarch)",
                                                  "Make A&&B the Benchmark", "", "Remove A&&B"};
    }
    void rowMenu()
    {
        QFETCH(QString, ticker);
        QFETCH(bool, editable);
        QFETCH(bool, pinned);
        QFETCH(QStringList, items);
        ChartFocus focus;
        if (pinned)
            focus.toggle(ticker);
        RankingTable table(store(), focus, flags(false));
        table.setInputs({rankRow(ticker, 0.1)}, std::nullopt, {ticker}, u"QQQ"_s, editable);
        std::unique_ptr<QMenu> menu(table.menu(ticker));
        QStringList texts;
        for (QAction *action : menu->actions()) {
            texts.append(action->isSeparator() ? QString() : action->text());
            QVERIFY(QKeySequence::mnemonic(action->text()).isEmpty());
            // Remove alone is marked destructive.
            QCOMPARE(isDestructive(*action), editable && action == menu->actions().last());
        }
        QCOMPARE(texts, items);
    }

    // Remove is drawn in the negative colour, as the sidebar's Delete.
    void removeLooksDestructive()
    {
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        table.setInputs({rankRow(u"MSFT"_s, 0.1)}, std::nullopt, {u"MSFT"_s}, u"QQQ"_s, true);
        table.resize(600, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        std::unique_ptr<QMenu> menu(table.menu(u"MSFT"_s));
        menu->popup(table.mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        const QImage image = menu->grab().toImage();
        const auto negative = [&image](const QRect &r) {
            int count = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() > 180 && c.green() < 140 && c.blue() < 160;
                }
            return count;
        };
        QVERIFY(negative(menu->actionGeometry(menu->actions().last())) > 0);
        QCOMPARE(negative(menu->actionGeometry(menu->actions().first())), 0);
        menu->close();
    }

    // The items that delete or remove read at 4.5 : 1 in red on the menu,
    // and white on their red highlight, in both appearances: the table's
    // Remove and the list actions' Delete.
    void removeReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("item");
        for (const bool dark : {false, true})
            for (const QString &item : {u"Remove"_s, u"Delete"_s})
                QTest::addRow("%s, %s", qPrintable(item), dark ? "dark" : "light") << dark << item;
    }
    void removeReads()
    {
        QFETCH(bool, dark);
        QFETCH(QString, item);
        const QPalette light = QApplication::palette();
        QApplication::setPalette(dark ? Appearance::darkPalette() : light);
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        table.setInputs({rankRow(u"MSFT"_s, 0.1)}, std::nullopt, {u"MSFT"_s}, u"QQQ"_s, true);
        QVERIFY(!store().lists().isEmpty());
        std::unique_ptr<QMenu> menu(item == u"Remove"_s ? table.menu(u"MSFT"_s)
                                                        : ListActions::menu(store(), store().lists().first()));
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        menu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QAction *remove = menu->actions().last();
        QVERIFY2(remove->text().startsWith(item), qPrintable(remove->text()));
        QVERIFY(isDestructive(*remove));
        const QRect area = menu->actionGeometry(remove);
        const PaintedText plain = paintedText(sharpImage(*menu), area, Palette::negative());
        QVERIFY2(plain.ratio >= Contrast::smallText, qPrintable(plain.describe()));
        menu->setActiveAction(remove);
        const PaintedText highlighted = paintedText(sharpImage(*menu), area);
        QVERIFY2(highlighted.ink == QColor(Qt::white) && highlighted.ratio >= Contrast::smallText,
                 qPrintable(highlighted.describe()));
        qInfo().noquote() << item << plain.describe() << "| highlighted:" << highlighted.describe();
        menu->close();
    }

    // At narrow and wide widths: one text size per value column, never
    // below 9 points, each value within its cell; link boxes inside the
    // ticker column.
    void valuesFitTheirColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("multiples");
        QTest::newRow("minimum window") << 700 << false;
        QTest::newRow("minimum window, multiples") << 700 << true;
        QTest::newRow("wide") << 1350 << true;
    }
    void valuesFitTheirColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, multiples);
        ChartFocus focus;
        RankingTable table(store(), focus, flags(multiples));
        QList<RankRow> rows = manyRows(40);
        rows[2].netReturn = 225.45;       // +22,545%
        rows[2].price = 1141.84;
        rows[6].vsBenchmark = -0.98765;
        rows[9].price = 123456.78;
        rows[9].marketCap = 3.2e12;
        rows[1].ticker = u"T001"_s;  // none so long that SPY's flag fits in its room
        table.setInputs(rows, rankRow(u"SPY"_s, 0.2), tickersOf(rows), u"SPY"_s, true);
        table.setMeasuredWidth(width);
        const Layout &layout = table.layout();
        std::vector<RankingRow> lines;
        for (const auto &line : table.otherLines())
            lines.push_back(RankingRow{line.row, line.rank, false, table.ranks(), QColor(), false, false, layout,
                                       u"SPY"_s, multiples ? std::optional(0.2) : std::nullopt});
        QList<Column> columns{Column::price, Column::marketCap};
        for (Column c : RankingTableModel::metrics)
            columns.append(c);
        for (Column c : columns) {
            const qreal size = table.textSize(c);
            QVERIFY(size >= 9);
            QVERIFY(size >= RankingRow::usualTextSize(c) * 0.75);
            const qreal cell = layout.width(c);
            const qreal room = cell - RankingTableModel::rightMargin(cell) - 4;
            for (const RankingRow &line : lines) {
                const auto value = line.valueCell(c, &table);
                if (!value)
                    continue;
                const QFontMetricsF metrics(style::monoDigits(size, value->bold ? QFont::DemiBold : QFont::Normal));
                QVERIFY2(metrics.horizontalAdvance(value->text) + value->decorations <= room + 0.01,
                         qPrintable(line.row.ticker + u' ' + value->text));
            }
        }
        // The benchmark's flag and boxes fit beside its ticker too, leaving
        // its name whole.
        const RankRow &bench = table.benchmarkLine()->row;
        const IdentityLayout flagged(bench.ticker, bench.name, layout.width(Column::ticker), true);
        QCOMPARE(flagged.links.first().center().y(), IdentityLayout::tickerY);
        QCOMPARE(flagged.name, bench.name);
        for (const auto &line : table.otherLines()) {
            const IdentityLayout identity(line.row.ticker, line.row.name, layout.width(Column::ticker), false);
            QVERIFY(identity.links.last().right() <= layout.width(Column::ticker));
            // Boxes moved to the name line leave the name room before them.
            if (identity.links.first().center().y() == IdentityLayout::nameY)
                QVERIFY(18 + IdentityLayout::measure(identity.name, rankingsstyle::nameFont())
                        <= identity.links.first().left());
        }
        // The header titles fit at 9 points or more.
        for (Column c : RankingTableModel::metrics) {
            const qreal title = rankingsstyle::headerLabelWidth(RankingTableModel::title(c, u"SPY"_s), true)
                                * rankingsstyle::headerMinimumScale;
            QVERIFY(title + 20 + 2 * RankingTableModel::rightMargin(layout.width(c)) <= layout.width(c) + 0.5);
        }
    }

    void rowMenuActions()
    {
        Store &s = store();
        m_page->loaded();
        ChartFocus focus;
        RankingTable table(s, focus, flags(false));
        QVERIFY(table.editable());
        UrlRecorder opened(u"https"_s);
        std::unique_ptr<QMenu> menu(table.menu(u"BRK.B"_s));
        menu->actions()[1]->trigger();
        menu->actions()[3]->trigger();
        QCOMPARE(opened.urls, (QList<QUrl>{QUrl(u"https://finance.yahoo.com/quote/BRK-B"_s),
                                           QUrl(u"https://quillmarch.com/research/brk.b"_s)}));
        // Google: a search without a known exchange, the quote page with one.
        opened.urls.clear();
        std::unique_ptr<QMenu> known(table.menu(u"AAPL"_s));
        known->actions()[2]->trigger();
        const auto exchange = s.universe().value(u"AAPL"_s).exchange;
        QCOMPARE(opened.urls, QList<QUrl>{*quotelink::url(QuoteLink::google, u"AAPL"_s, exchange)});
        std::unique_ptr<QMenu> unknown(table.menu(u"ZZZZ"_s));
        unknown->actions()[2]->trigger();
        QCOMPARE(opened.urls.last(), QUrl(u"https://www.google.com/search?q=ZZZZ%20stock"_s));

        // Remove forgets the pin and the hover first, then removes.
        focus.toggle(u"MSFT"_s);
        focus.setHovered(u"MSFT"_s);
        bool forgottenFirst = false;
        connect(&s, &Store::listsChanged, this, [&] { forgottenFirst = !focus.pinned().contains(u"MSFT"_s); });
        std::unique_ptr<QMenu> own(table.menu(u"MSFT"_s));
        own->actions().last()->trigger();
        QVERIFY(forgottenFirst);
        QCOMPARE(focus.hovered(), std::nullopt);
        QVERIFY(!m_page->current().tickers.contains(u"MSFT"_s));
        m_page->h.settle();
        // Make the benchmark.
        std::unique_ptr<QMenu> again(table.menu(u"NVDA"_s));
        again->actions()[4]->trigger();
        QCOMPARE(m_page->current().benchmark, u"NVDA"_s);
        QVERIFY(!m_page->current().tickers.contains(u"NVDA"_s));
        m_page->h.settle();
        m_page.reset();
    }

    void lateStarterTooltip()
    {
        RankRow row = rankRow(u"NEWCO"_s, 0.1, 0.2, true);
        row.startDate = QDateTime(QDate(2021, 3, 5), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        QCOMPARE(RankingTable::help(row),
                 u"NEWCO's data starts on Mar 5, 2021, after this period begins, so its metrics show NA and it's listed last."_s);
        row.startDate.reset();
        QCOMPARE(RankingTable::help(row), QString());
        QCOMPARE(RankingTable::help(rankRow(u"OLD"_s, 0.1)), QString());
    }

private:
    // Six lines against SPY, shown in the active window.
    void showSixLines(RankingTable &table)
    {
        const QList<RankRow> rows = manyRows(6);
        table.setInputs(rows, rankRow(u"SPY"_s, 0.01), tickersOf(rows), u"SPY"_s, false);
        table.resize(900, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QApplication::setActiveWindow(&table);
    }

private slots:
    void keyboard()
    {
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        QList<RankRow> rows = manyRows(6);
        table.setInputs(rows, rankRow(u"SPY"_s, 0.01), tickersOf(rows), u"SPY"_s, false);
        table.resize(900, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QApplication::setActiveWindow(&table);
        table.setFocus(Qt::TabFocusReason);
        QVERIFY(table.hasFocus());
        QTest::keyClick(&table, Qt::Key_Up);  // the top: the first header cell
        // Header first: Right, Space sorts by price.
        QTest::keyClick(&table, Qt::Key_Right);
        QTest::keyClick(&table, Qt::Key_Space);
        QCOMPARE(table.sort(), (Sort{Column::price, false}));
        // Down: the benchmark line, then the first other line.
        QTest::keyClick(&table, Qt::Key_Down);
        QTest::keyClick(&table, Qt::Key_Space);
        QCOMPARE(focus.pinned(), QSet<QString>{u"SPY"_s});
        QTest::keyClick(&table, Qt::Key_Down);
        QTest::keyClick(&table, Qt::Key_Down);
        QCOMPARE(table.hoverIndex(), std::optional(1));
        QTest::keyClick(&table, Qt::Key_Return);
        QVERIFY(focus.pinned().contains(table.otherLines().at(1).row.ticker));
        // The ring shows where the keyboard is.
        const QImage ring = PageHarness::snapshot(table, u"rankings-keyboard"_s);
        const QPoint edge(1, int(table.lineRect(1).center().y()));
        QCOMPARE(ring.pixelColor(edge).rgb(), table.palette().color(QPalette::Highlight).rgb());
    }

    // A click on a line pins it and leaves the keyboard there: the reader
    // hears that line, and Down goes on to the next one.
    void clickLeavesTheKeyboardOnItsLine()
    {
        HeardFocus heard;
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        showSixLines(table);
        if (QTest::currentTestFailed())
            return;
        const auto keyboardRow = [&] {
            QAccessibleInterface *row = QAccessible::queryAccessibleInterface(&table)->focusChild();
            return row ? row->text(QAccessible::Name) : QString();
        };
        const RankRow clicked = table.otherLines().at(2).row;
        const RankRow next = table.otherLines().at(3).row;
        const QPoint onLine(300, int(table.lineRect(2).center().y()));
        hoverAt(&table, onLine);
        QTest::mouseClick(&table, Qt::LeftButton, {}, onLine);
        QCOMPARE(focus.pinned(), QSet<QString>{clicked.ticker});
        QVERIFY(table.hasFocus());
        QCOMPARE(keyboardRow(), clicked.ticker + u' ' + clicked.name);
        QTRY_VERIFY2_WITH_TIMEOUT(heard.names.contains(keyboardRow()), qPrintable(heard.names.join(u'\n')), 10000);
        QTest::keyClick(&table, Qt::Key_Down);
        QCOMPARE(keyboardRow(), next.ticker + u' ' + next.name);
    }

    // Space on a cell pins or unpins its line, and the cell that has the
    // keyboard says so: checked with the pin, unchecked without it.
    void pinFromACellIsHeard()
    {
        QList<std::pair<QString, bool>> told; // the object's name and whether it reads checked
        const a11y::Observer previous = a11y::observeAnnouncements([&](QAccessibleEvent *event) {
            if (event->type() == QAccessible::StateChanged
                && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked)
                told.append({event->accessibleInterface()->text(QAccessible::Name),
                             bool(event->accessibleInterface()->state().checked)});
        });
        const auto restore = qScopeGuard([&] { a11y::observeAnnouncements(previous); });
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        showSixLines(table);
        if (QTest::currentTestFailed())
            return;
        table.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&table, Qt::Key_Up); // the top: the first header cell
        QTest::keyClick(&table, Qt::Key_Down);
        QTest::keyClick(&table, Qt::Key_Down); // the first other line
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&table, Qt::Key_Right); // its return
        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(&table)->focusChild();
        QVERIFY(cell && cell->role() == QAccessible::Cell);
        const QString name = cell->text(QAccessible::Name);
        const QString ticker = table.otherLines().first().row.ticker;
        QVERIFY2(name.startsWith(ticker + u", Return, "_s), qPrintable(name));
        for (const bool pinned : {true, false}) {
            told.clear();
            QTest::keyClick(&table, Qt::Key_Space);
            QCOMPARE(focus.pinned().contains(ticker), pinned);
            QCOMPARE(bool(cell->state().checked), pinned);
            QVERIFY2(told.contains(std::pair(name, pinned)), qPrintable(QString::number(told.size())));
        }
    }

    // The keyboard on a cell stays on its ticker and column when the lines
    // change, and the reader is told where it is; when its ticker goes, it
    // takes the line now at its place, or the last line.
    void keyboardFollowsItsTicker_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("from");  // the keyboard's line
        QTest::addColumn<int>("shift"); // where the line it ends on was, from there
        QTest::newRow("new values reorder") << u"values"_s << 2 << 0;
        QTest::newRow("sort") << u"sort"_s << 2 << 0;
        QTest::newRow("ticker added") << u"added"_s << 2 << 0;
        QTest::newRow("its ticker removed") << u"removed"_s << 2 << 1;
        QTest::newRow("the last line removed") << u"removed"_s << 7 << -1;
    }

    void keyboardFollowsItsTicker()
    {
        QFETCH(QString, change);
        QFETCH(int, from);
        QFETCH(int, shift);
        HeardFocus heard;
        QStringList &focused = heard.names;
        // The store's own comparison in first: the tables follow the store.
        store();
        m_page->loaded();
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        QList<RankRow> rows = manyRows(8);
        const RankRow benchmark = rankRow(u"SPY"_s, 0.01);
        table.setInputs(rows, benchmark, tickersOf(rows), u"SPY"_s, true);
        table.resize(1300, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QApplication::setActiveWindow(&table);
        table.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&table, Qt::Key_Up); // the top: the first header cell
        for (int i = 0; i < from + 2; ++i)
            QTest::keyClick(&table, Qt::Key_Down);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&table, Qt::Key_Right); // its return
        const QString held = table.otherLines().at(from).row.ticker;
        const QString expected = table.otherLines().at(from + shift).row.ticker;
        // The keyboard's cell as the reader has it: its row, and its name.
        const auto keyboardCell = [&] {
            QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(&table)->focusChild();
            return cell ? cell->parent()->text(QAccessible::Name) + u" | "_s + cell->text(QAccessible::Name) : QString();
        };
        const auto onCell = [&](const QString &ticker) {
            return keyboardCell().startsWith(ticker + u' ') && keyboardCell().contains(u"Return, "_s);
        };
        QVERIFY2(onCell(held), qPrintable(keyboardCell()));

        const qsizetype at = std::ranges::find(rows, held, &RankRow::ticker) - rows.begin();
        if (change == u"values") {
            rows[at].netReturn = 9.0; // to the top
        } else if (change == u"added") {
            rows.append(rankRow(u"NEWCO"_s, 9.0));
        } else if (change == u"removed") {
            rows.removeAt(at);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!focused.isEmpty(), 10000);
        focused.clear();
        if (change == u"sort")
            table.clickHeader(Column::ticker);
        else
            table.setInputs(rows, benchmark, tickersOf(rows), u"SPY"_s, true);
        const QStringList listed = tickersOf(table.otherLines());
        QVERIFY2(listed.indexOf(expected) != from || change == u"removed", qPrintable(listed.join(u' ')));
        QVERIFY2(onCell(expected), qPrintable(keyboardCell()));
        QCOMPARE(table.hoverIndex(), std::optional(int(listed.indexOf(expected))));
        QTRY_VERIFY2_WITH_TIMEOUT(!focused.isEmpty() && focused.last().startsWith(expected + u", Return, "_s),
                                  qPrintable(focused.join(u'\n')), 10000);
        QTest::keyClick(&table, Qt::Key_Space);
        QCOMPARE(focus.pinned(), QSet<QString>{expected});
    }

    void tooltips()
    {
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        RankRow late = rankRow(u"NEWCO"_s, 0.1, 0.2, true);
        late.startDate = QDateTime(QDate(2021, 3, 5), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        table.setInputs({rankRow(u"A&B"_s, 0.2), late}, rankRow(u"SPY"_s, 0.1), {u"A&B"_s, u"NEWCO"_s}, u"SPY"_s, false);
        table.resize(900, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const auto tipAt = [&](QPointF point) {
            hoverAt(&table, point);
            QHelpEvent help(QEvent::ToolTip, point.toPoint(), table.mapToGlobal(point.toPoint()));
            QApplication::sendEvent(&table, &help);
            // An ignored event shows no tooltip.
            return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(table.benchmarkLineRect()->center()),
                 u"<qt>SPY is this list's benchmark. Click to highlight it on the chart.</qt>"_s);
        QCOMPARE(tipAt(table.lineRect(1).center()), u"<qt>"_s + RankingTable::help(late) + u"</qt>"_s);
        QCOMPARE(tipAt(table.lineRect(0).center()), QString());
        // Outside text in a button's tooltip is escaped.
        hoverAt(&table, table.lineRect(0).center());
        QCOMPARE(table.linkButtons()[1]->toolTip(), u"<qt>Open A&amp;B on Google Finance</qt>"_s);
        // The boxes show only the sites' short titles; screen readers hear what they do.
        QCOMPARE(table.linkButtons()[0]->accessibleName(), u"Open A&B on Yahoo Finance"_s);
        QCOMPARE(table.linkButtons()[1]->accessibleName(), u"Open A&B on Google Finance"_s);
    }

    // Lines are painted from pictures kept between paints: after each change
    // the table looks as a table made in that state does.
    void linesFollowWhatTheyShow_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"pin", "dark palette", "sort", "new values", "narrower"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    void linesFollowWhatTheyShow()
    {
        QFETCH(QString, change);
        // The store's own comparison in first: the tables follow the store.
        store();
        m_page->loaded();
        const QList<RankRow> rows = manyRows(12);
        QList<RankRow> changedRows = rows;
        changedRows[4].netReturn = 7.5;
        changedRows[4].price = 1234.5;
        const auto make = [&](ChartFocus &focus) {
            auto table = std::make_unique<RankingTable>(store(), focus, flags(true));
            table->setInputs(rows, rankRow(u"SPY"_s, 0.1), tickersOf(rows), u"SPY"_s, true);
            table->resize(1300, table->sizeHint().height());
            table->show();
            return table;
        };
        const auto apply = [&](RankingTable &table, ChartFocus &focus) {
            if (change == "pin"_L1)
                focus.toggle(rows[2].ticker);
            else if (change == "dark palette"_L1)
                table.setPalette(Appearance::darkPalette());
            else if (change == "sort"_L1)
                table.clickHeader(Column::price);
            else if (change == "new values"_L1)
                table.setInputs(changedRows, rankRow(u"SPY"_s, 0.1), tickersOf(rows), u"SPY"_s, true);
            else if (change == "narrower"_L1)
                table.resize(800, table.height());
        };
        ChartFocus focus;
        const std::unique_ptr<RankingTable> table = make(focus);
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        const QImage before = table->grab().toImage();
        apply(*table, focus);
        ChartFocus freshFocus;
        const std::unique_ptr<RankingTable> fresh = make(freshFocus);
        apply(*fresh, freshFocus);
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        const QImage after = table->grab().toImage();
        QVERIFY(after != before);
        QCOMPARE(after, fresh->grab().toImage());
    }

    // A line's texts read at 4.5 : 1 on what is painted under them: the
    // pinned line's tint (of a dark series colour in light, a bright one in
    // dark), the benchmark's, and the band over the line under the pointer.
    void textsReadOnLineTints_data() { lineTintRows(); }
    void textsReadOnLineTints()
    {
        QFETCH(bool, dark);
        QFETCH(bool, pinned);
        QFETCH(bool, benchmark);
        QFETCH(bool, hovered);
        // 004E89 and FFD166 among the series colours.
        const int chosen = dark ? 24 : 10;
        QList<RankRow> rows;
        for (int i = 0; i < 28; ++i)
            rows.append(rankRow(u"T%1"_s.arg(i, 2, 10, QLatin1Char('0')), i == chosen ? 0.9 : 0.05 * i - 0.5));
        // The store's own comparison, once in, replaces no inputs later.
        store();
        m_page->loaded();
        ChartFocus focus;
        RankingTable table(store(), focus, flags(false));
        table.setPalette(dark ? Appearance::darkPalette() : QPalette());
        table.setInputs(rows, rankRow(u"SPY"_s, 0.92), tickersOf(rows), u"SPY"_s, false);
        table.resize(1300, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const QString ticker = benchmark ? u"SPY"_s : rows.at(chosen).ticker;
        if (pinned)
            focus.toggle(ticker);
        // SPY leads; the chosen line is the first of the others.
        QCOMPARE(table.otherLines().first().row.ticker, rows.at(chosen).ticker);
        const QRectF line = benchmark ? *table.benchmarkLineRect() : table.lineRect(0);
        if (hovered)
            hoverAt(&table, line.center().toPoint());
        const QImage image = PageHarness::snapshot(table, u"rankings-tints-"_s + QString::fromLatin1(QTest::currentDataTag()));

        const RankRow &row = benchmark ? table.benchmarkLine()->row : table.otherLines().first().row;
        const qreal x0 = Layout::inset + Layout::rank;
        const IdentityLayout identity(row.ticker, row.name, table.layout().width(Column::ticker), benchmark);
        const QRectF name(x0 + IdentityLayout::textX, line.top() + IdentityLayout::nameY - 6,
                          IdentityLayout::measure(identity.name, rankingsstyle::nameFont()), 12);
        const QRectF cell = table.headerCellRect(Column::netReturn);
        const auto rank = table.ranks().rankOf(Column::netReturn, ticker);
        QVERIFY(rank);
        const qreal bw = RankingRow::badgeWidth(rank->first);
        const QRectF badge(cell.right() - RankingTableModel::rightMargin(cell.width()) - bw, line.center().y() - 8, bw, 16);
        const QRectF value(cell.left() + 4, line.center().y() - 7, badge.left() - 4 - cell.left() - 4, 14);
        QList<std::pair<const char *, QRectF>> texts{{"name", name},
                                                     {"return", value},
                                                     {"rank badge", badge.adjusted(3, 3, -3, -3)},
                                                     {"row number", QRectF(Layout::inset, line.center().y() - 7, Layout::rank, 14)}};
        // Inside the link boxes' outlines.
        for (const QRectF &link : identity.links)
            texts.append({"quote link", link.translated(x0, line.top()).adjusted(2, 2, -2, -2)});
        for (const auto &[what, area] : texts) {
            const PaintedText text = paintedText(image, area.toAlignedRect());
            QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(QString::fromLatin1(what) + u": "_s + text.describe()));
        }
    }

    void cellTextsRead_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("netReturn");
        QTest::addColumn<double>("benchmarkReturn");
        QTest::addColumn<bool>("incomplete");
        for (const bool dark : {false, true}) {
            const char *look = dark ? "dark" : "light";
            QTest::addRow("%s, ahead of the benchmark", look) << dark << 0.5 << 0.2 << false;
            QTest::addRow("%s, behind the benchmark", look) << dark << 0.1 << 0.2 << false;
            QTest::addRow("%s, losing less than the benchmark", look) << dark << -0.1 << -0.2 << false;
            QTest::addRow("%s, started late", look) << dark << 0.5 << 0.2 << true;
        }
    }
    // The benchmark multiple's chip and a late starter's "NA" read on what lies under them.
    void cellTextsRead()
    {
        QFETCH(bool, dark);
        QFETCH(double, netReturn);
        QFETCH(double, benchmarkReturn);
        QFETCH(bool, incomplete);
        // The store's own comparison, once in, replaces no inputs later.
        store();
        m_page->loaded();
        ChartFocus focus;
        RankingTable table(store(), focus, flags(true));
        table.setPalette(dark ? Appearance::darkPalette() : QPalette());
        const QList<RankRow> rows{rankRow(u"AAA"_s, netReturn, 0.2, incomplete), rankRow(u"BBB"_s, -0.9)};
        table.setInputs(rows, rankRow(u"SPY"_s, benchmarkReturn), tickersOf(rows), u"SPY"_s, false);
        table.resize(1300, table.sizeHint().height());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // A late starter sorts last.
        const int at = incomplete ? 1 : 0;
        QCOMPARE(table.otherLines().at(at).row.ticker, u"AAA"_s);
        const QImage image = PageHarness::snapshot(table, u"rankings-cells-"_s + QString::fromLatin1(QTest::currentDataTag()));
        const QRectF line = table.lineRect(at);
        const QRectF cell = table.headerCellRect(Column::vsBenchmark);
        QRectF area;
        if (incomplete) {
            area = QRectF(cell.left() + 4, line.center().y() - 8, cell.width() - 8, 16);
        } else {
            qreal t = cell.right() - RankingTableModel::rightMargin(cell.width());
            if (const auto rank = table.ranks().rankOf(Column::vsBenchmark, u"AAA"_s))
                t -= RankingRow::badgeWidth(rank->first) + 5;
            const auto multiple = Format::benchmarkMultiple(netReturn, benchmarkReturn, u"SPY"_s);
            QVERIFY(multiple);
            const qreal width = IdentityLayout::measure(multiple->text, style::monoDigits(10, QFont::Bold)) + 10;
            // Inside the capsule's round ends.
            area = QRectF(t - width + 6, line.center().y() - 6, width - 12, 12);
        }
        const PaintedText text = paintedText(image, area.toAlignedRect());
        QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(text.describe()));
    }

    void pictures()
    {
        ChartFocus focus;
        RankingTable *table = new RankingTable(store(), focus, flags(true));
        QList<RankRow> rows = manyRows(200);
        QStringList tickers = tickersOf(rows);
        table->setInputs(rows, rankRow(u"SPY"_s, 0.18), tickers, u"SPY"_s, true);
        QCOMPARE(table->otherLines().size() + 1, 201);
        focus.toggle(rows[3].ticker);
        HorizontalScroller scroller(table);
        scroller.resize(1300, 10);
        scroller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroller));
        QCOMPARE(scroller.height(), table->contentHeight());
        hoverAt(table, QPoint(400, int(table->stackTop() + 44 * 2 + 20)));
        const QImage light = PageHarness::snapshot(scroller, u"rankings-201-light"_s);
        // The tint is taken at paint time: the dark palette changes it.
        scroller.setPalette(Appearance::darkPalette());
        table->setPalette(Appearance::darkPalette());
        const QImage dark = PageHarness::snapshot(scroller, u"rankings-201-dark"_s);
        QVERIFY(light != dark);
        // At the window's minimum, the columns overflow and scroll sideways.
        scroller.setPalette(QPalette());
        table->setPalette(QPalette());
        scroller.resize(700, 10);
        QVERIFY(scroller.scrollBar()->maximum() > 0);
        QCOMPARE(scroller.height(), table->contentHeight() + scroller.scrollBar()->sizeHint().height());
        PageHarness::snapshot(scroller, u"rankings-narrow"_s);
    }

};

QTEST_MAIN(TestRankingTable)
#include "tst_rankingtable.moc"
