// The summary strip's four cards.
#include "page/PageHarness.h"
#include "ui/page/SummaryStrip.h"

#include <QFontMetricsF>
#include <QTest>
#include <QVariantAnimation>

#include <cmath>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

// Lets QList<RankRow> be a QTest data column.
Q_DECLARE_METATYPE(QList<kv::RankRow>)

namespace {

const std::optional<double> none;

// vs defaults to empty, for rows with no return against the benchmark.
RankRow row(const QString &ticker, std::optional<double> ret, std::optional<double> vs = {})
{
    return RankRow{.ticker = ticker, .netReturn = ret, .vsBenchmark = vs};
}

// "TITLE|ticker|value|tone" per card.
QStringList describe(const QList<SummaryStrip::Card> &cards)
{
    QStringList out;
    // Each card becomes "TITLE|ticker|value|tone". A missing ticker shows as "-"; tone is "+",
    // "-", or "0" for neutral.
    for (const auto &c : cards)
        out.append(u"%1|%2|%3|%4"_s.arg(c.title, c.ticker.value_or(u"-"_s), c.value)
                       .arg(c.tone == SummaryStrip::Tone::positive   ? u"+"_s
                            : c.tone == SummaryStrip::Tone::negative ? u"-"_s
                                                                     : u"0"_s));
    return out;
}

} // namespace

class TestSummaryStrip : public QObject {
    Q_OBJECT

    std::unique_ptr<SummaryStrip> strip;

    // A strip over the loaded comparison, shown.
    SummaryStrip &shown(PageHarness &p)
    {
        p.loaded();
        strip = std::make_unique<SummaryStrip>(p.store());
        strip->resize(900, strip->sizeHint().height());
        strip->show();
        return *strip;
    }

private slots:
    void cleanup() { strip.reset(); }

    void cards_data()
    {
        QTest::addColumn<QList<RankRow>>("rows");
        QTest::addColumn<std::optional<double>>("benchmarkReturn");
        QTest::addColumn<QStringList>("expected");
        // With no rows, Leader and Worst show "—" and no ticker. The benchmark return 0.1 is shown
        // as "+10.0%", and the count is "0 of 0" with neutral tone.
        QTest::newRow("no rows") << QList<RankRow>{} << std::optional(0.1)
                                 << QStringList{u"Leader|-|—|0"_s, u"Worst performer|-|—|0"_s,
                                                u"Benchmark|SPY|+10.0%|+"_s, u"Beating SPY|-|0 of 0|0"_s};
        // A single row both leads and trails. −0.045 shows with a Unicode minus as "−4.5%". It
        // does not beat SPY (vs −0.1), so "0 of 1" gets negative tone.
        QTest::newRow("one row") << QList<RankRow>{row(u"A"_s, -0.045, -0.1)} << none
                                 << QStringList{u"Leader|A|−4.5%|-"_s, u"Worst performer|A|−4.5%|-"_s,
                                                u"Benchmark|SPY|—|0"_s, u"Beating SPY|-|0 of 1|-"_s};
        // On a tie, the first row wins both cards. A zero benchmark return shows "0.0%" with no
        // sign and neutral tone.
        QTest::newRow("equal: first wins both")
            << QList<RankRow>{row(u"A"_s, 0.2, 0.1), row(u"B"_s, 0.2, 0.1)} << std::optional(0.0)
            << QStringList{u"Leader|A|+20.0%|+"_s, u"Worst performer|A|+20.0%|+"_s, u"Benchmark|SPY|0.0%|0"_s,
                           u"Beating SPY|-|2 of 2|+"_s};
        // B has no return, so it ranks last and shows "—". 1.5 shows as "+150%", with no decimal
        // at three digits. Only D (vs 0.2) beats the benchmark; C's 0.0 does not. 1 of 4 gives
        // negative tone.
        QTest::newRow("missing return is worst")
            << QList<RankRow>{row(u"A"_s, 0.0), row(u"B"_s, none), row(u"C"_s, 1.5, 0.0), row(u"D"_s, 0.3, 0.2)}
            << std::optional(0.123)
            << QStringList{u"Leader|C|+150%|+"_s, u"Worst performer|B|—|0"_s, u"Benchmark|SPY|+12.3%|+"_s,
                           u"Beating SPY|-|1 of 4|-"_s};
        // NaN does not count as beating, so A and B make "2 of 4". Exactly half gets positive
        // tone.
        QTest::newRow("half beats: positive")
            << QList<RankRow>{row(u"A"_s, 0.1, 0.01), row(u"B"_s, 0.2, 0.02), row(u"C"_s, -0.1, -0.1),
                              row(u"D"_s, 0.0, std::nan(""))}
            << none
            << QStringList{u"Leader|B|+20.0%|+"_s, u"Worst performer|C|−10.0%|-"_s, u"Benchmark|SPY|—|0"_s,
                           u"Beating SPY|-|2 of 4|+"_s};
        // With no returns at all, the first row fills both Leader and Worst.
        QTest::newRow("no returns at all: first leads")
            << QList<RankRow>{row(u"A"_s, none), row(u"B"_s, none)} << none
            << QStringList{u"Leader|A|—|0"_s, u"Worst performer|A|—|0"_s, u"Benchmark|SPY|—|0"_s,
                           u"Beating SPY|-|0 of 2|-"_s};
    }
    void cards()
    {
        QFETCH(QList<RankRow>, rows);
        QFETCH(std::optional<double>, benchmarkReturn);
        QFETCH(QStringList, expected);
        Comparison c;
        c.rows = rows;
        c.benchmarkReturn = benchmarkReturn;
        // The cards come from a plain Comparison and the benchmark ticker, so the expectations can
        // be checked without a page.
        QCOMPARE(describe(SummaryStrip::cards(c, u"SPY"_s)), expected);
    }

    // At the page's narrowest the values keep every character; the tickers
    // beside them give way.
    void valuesAreNeverCut_data()
    {
        QTest::addColumn<int>("width");
        // 703 is the strip width used for a 1020-wide window.
        QTest::newRow("1020 window") << 703;
        QTest::newRow("wide") << 1800;
    }
    void valuesAreNeverCut()
    {
        QFETCH(int, width);
        Comparison c;
        // 100.0 is shown as "+10,000%" with a thousands separator: the widest value the strip must
        // fit.
        c.rows = {row(u"GOOGL"_s, 100.0, 99.5), row(u"BRK.B"_s, -0.9876, -1.1), row(u"TSLA"_s, 0.112, 0.01)};
        c.benchmarkReturn = 10.1234;
        PageHarness p;
        SummaryStrip &s = shown(p);
        s.showCards(SummaryStrip::cards(c, u"SPY"_s));
        s.resize(width, s.sizeHint().height());
        // Waits until any roll has finished, so the final values are on screen.
        QTRY_VERIFY_WITH_TIMEOUT(!s.rolling(), 10000);
        // Painting once forces the layout that decides what is shown and what is elided.
        s.grab();  // laid out as it paints
        const QList<SummaryStrip::Card> cards = SummaryStrip::cards(c, u"SPY"_s);
        for (int i = 0; i < cards.size(); ++i) {
            QCOMPARE(s.shownValue(i), cards[i].value);
            // Tickers may be shortened at the narrow width, so they are compared only in the wide
            // row.
            if (cards[i].ticker && width > 1000)
                QCOMPARE(s.shownTicker(i), *cards[i].ticker);
        }
        QCOMPARE(s.shownValue(0), u"+10,000%"_s);
        PageHarness::snapshot(s, u"summarystrip-%1"_s.arg(width));
    }

    // Which characters roll: those the texts share in order stay put.
    void rollingCharacters_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("staying"); // the new text with rolling characters as '_'
        QTest::newRow("one digit") << u"+12.3%"_s << u"+12.8%"_s << u"+12._%"_s;
        // "+12.3%" → "+14.8%": "+1", "." and "%" appear in the same order in both texts and stay.
        // The changed digits roll.
        QTest::newRow("two digits") << u"+12.3%"_s << u"+14.8%"_s << u"+1_._%"_s;
        QTest::newRow("sign") << u"+4.5%"_s << u"−4.5%"_s << u"_4.5%"_s;
        // "+9.8%" → "+12.8%": "+" and ".8%" stay. "9" rolls out and "12" rolls in, hence "+__.8%".
        QTest::newRow("longer") << u"+9.8%"_s << u"+12.8%"_s << u"+__.8%"_s;
        // Only " of " is shared, so both numbers roll.
        QTest::newRow("shorter") << u"7 of 12"_s << u"3 of 9"_s << u"_ of _"_s;
        QTest::newRow("same") << u"—"_s << u"—"_s << u"—"_s;
    }
    void rollingCharacters()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, staying);
        const QFont font = QFont();
        const QFontMetricsF metrics(font);
        // The line height, 24 px, is the distance a glyph travels during a roll.
        const qreal line = 24;
        // Half-way: the rolling ones are off the baseline and half faded;
        // the old ones go up, the new ones come from below.
        QString shape;
        // At progress 0.5, incoming glyphs sit 12 px below the baseline at half opacity. Outgoing
        // glyphs sit 12 px above; their opacity is not checked.
        for (const auto &g : SummaryStrip::roll(from, to, font, line, 0.5)) {
            if (g.staying) {
                QCOMPARE(g.dy, 0.0);
                QCOMPARE(g.opacity, 1.0);
                shape += g.text;
            } else if (g.incoming) {
                QCOMPARE(g.dy, line / 2);
                QCOMPARE(g.opacity, 0.5);
                shape += u'_';
            } else {
                QCOMPARE(g.dy, -line / 2);
            }
        }
        QCOMPARE(shape, staying);
        // At the end the new text stands on the line where it is drawn
        // alone; at the start the old one does.
        const auto standing = [&](qreal progress, const QString &text) {
            QList<SummaryStrip::Glyph> seen;
            for (const auto &g : SummaryStrip::roll(from, to, font, line, progress))
                if (g.opacity > 0)
                    seen.append(g);
            std::sort(seen.begin(), seen.end(), [](const auto &a, const auto &b) { return a.x < b.x; });
            QString shown;
            for (const auto &g : seen) {
                QCOMPARE(g.dy, 0.0);
                // Each visible glyph starts at the advance of the text before it, so the roll's
                // end state matches the text drawn alone.
                QCOMPARE(g.x, metrics.horizontalAdvance(text.left(shown.size())));
                shown += g.text;
            }
            QCOMPARE(shown, text);
        };
        standing(1.0, to);
        standing(0.0, from);
    }

    // A new comparison rolls the values over, then shows the new ones.
    void rollsWhenTheComparisonChanges()
    {
        // A harness with four tickers and QQQ as the benchmark.
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"KO"_s}, u"QQQ"_s);
        SummaryStrip &strip = shown(p);
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QVERIFY(!strip.rolling());
        const QList<SummaryStrip::Card> before = strip.shown();
        // Held at its start while the new values arrive, then stepped by
        // hand: halfway, then to its end.
        auto *roll = strip.findChild<QVariantAnimation *>(u"summaryRoll"_s);
        QVERIFY(roll);
        // A one-hour duration holds the roll near its start until the test moves it.
        roll->setDuration(3600 * 1000);
        // A new timeframe loads a new comparison in the background, which starts the roll.
        p.store().setTimeframe(Timeframe::fiveYear);
        QTRY_VERIFY_WITH_TIMEOUT(strip.shown() != before, backgroundLimitMs);
        QVERIFY(strip.rolling());
        const QImage still = PageHarness::snapshot(strip, u"summarystrip-still"_s);
        roll->setCurrentTime(roll->duration() / 2);
        // A wide band allows for easing, so progress need not equal time exactly.
        QVERIFY(strip.rollProgress() > 0.2 && strip.rollProgress() < 0.8);
        QVERIFY(PageHarness::snapshot(strip, u"summarystrip-rolling"_s) != still);
        roll->setCurrentTime(roll->duration());
        QVERIFY(!strip.rolling());
        QCOMPARE(strip.rollProgress(), 1.0);
        // Once the roll ends, the strip shows exactly the cards computed from the store's
        // comparison.
        QCOMPARE(strip.shown(), SummaryStrip::cards(*p.store().comparison(), u"QQQ"_s));
        PageHarness::snapshot(strip, u"summarystrip-rolled"_s);
    }

    void followsTheStore()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"KO"_s}, u"QQQ"_s);
        SummaryStrip &strip = shown(p);
        QCOMPARE(strip.shown(), SummaryStrip::cards(*p.store().comparison(), u"QQQ"_s));
        // The last card's title carries the benchmark ticker.
        QCOMPARE(strip.shown().last().title, u"Beating QQQ"_s);
        const QImage whole = PageHarness::snapshot(strip, u"summarystrip"_s).convertToFormat(QImage::Format_ARGB32);
        // A repaint of a few pieces across the cards draws there what a
        // repaint of the whole strip draws.
        const QRegion pieces = QRegion(10, 5, 300, 30) + QRegion(200, 40, 500, 20) + QRegion(650, 0, 240, 70);
        QImage part(strip.size(), QImage::Format_ARGB32);
        // The image starts transparent, so any non-zero alpha comes from render.
        part.fill(Qt::transparent);
        // The target offset equals the region's bounding top-left, (10, 0). So each region pixel
        // lands at its own coordinates, for example (10, 5) at (10, 5), and can be compared
        // directly with the whole grab.
        strip.render(&part, pieces.boundingRect().topLeft(), pieces);
        int differing = 0, inked = 0;
        for (const QRect &r : pieces)
            for (int y = r.top(); y <= r.bottom() && y < strip.height(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    differing += part.pixel(x, y) != whole.pixel(x, y);
                    inked += qAlpha(part.pixel(x, y)) > 0;
                }
        // More than 1000 inked pixels, so the zero-difference check covers drawn content, not
        // empty space.
        QVERIFY(inked > 1000);
        QCOMPARE(differing, 0);
    }
};

QTEST_MAIN(TestSummaryStrip)
#include "tst_summarystrip.moc"
