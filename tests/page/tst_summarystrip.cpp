// The summary strip's four cards.
#include "page/PageHarness.h"
#include "ui/page/SummaryStrip.h"

#include <QTest>

#include <cmath>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<kv::RankRow>)

namespace {

const std::optional<double> none;

RankRow row(const QString &ticker, std::optional<double> ret, std::optional<double> vs = {})
{
    return RankRow{.ticker = ticker, .netReturn = ret, .vsBenchmark = vs};
}

// "TITLE|ticker|value|tone" per card.
QStringList describe(const QList<SummaryStrip::Card> &cards)
{
    QStringList out;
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

private slots:
    void cards_data()
    {
        QTest::addColumn<QList<RankRow>>("rows");
        QTest::addColumn<std::optional<double>>("benchmarkReturn");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no rows") << QList<RankRow>{} << std::optional(0.1)
                                 << QStringList{u"Leader|-|—|0"_s, u"Worst performer|-|—|0"_s,
                                                u"Benchmark|SPY|+10.0%|+"_s, u"Beating SPY|-|0 of 0|0"_s};
        QTest::newRow("one row") << QList<RankRow>{row(u"A"_s, -0.045, -0.1)} << none
                                 << QStringList{u"Leader|A|−4.5%|-"_s, u"Worst performer|A|−4.5%|-"_s,
                                                u"Benchmark|SPY|—|0"_s, u"Beating SPY|-|0 of 1|-"_s};
        QTest::newRow("equal: first wins both")
            << QList<RankRow>{row(u"A"_s, 0.2, 0.1), row(u"B"_s, 0.2, 0.1)} << std::optional(0.0)
            << QStringList{u"Leader|A|+20.0%|+"_s, u"Worst performer|A|+20.0%|+"_s, u"Benchmark|SPY|0.0%|0"_s,
                           u"Beating SPY|-|2 of 2|+"_s};
        QTest::newRow("missing return is worst")
            << QList<RankRow>{row(u"A"_s, 0.0), row(u"B"_s, none), row(u"C"_s, 1.5, 0.0), row(u"D"_s, 0.3, 0.2)}
            << std::optional(0.123)
            << QStringList{u"Leader|C|+150%|+"_s, u"Worst performer|B|—|0"_s, u"Benchmark|SPY|+12.3%|+"_s,
                           u"Beating SPY|-|1 of 4|-"_s};
        QTest::newRow("half beats: positive")
            << QList<RankRow>{row(u"A"_s, 0.1, 0.01), row(u"B"_s, 0.2, 0.02), row(u"C"_s, -0.1, -0.1),
                              row(u"D"_s, 0.0, std::nan(""))}
            << none
            << QStringList{u"Leader|B|+20.0%|+"_s, u"Worst performer|C|−10.0%|-"_s, u"Benchmark|SPY|—|0"_s,
                           u"Beating SPY|-|2 of 4|+"_s};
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
        QCOMPARE(describe(SummaryStrip::cards(c, u"SPY"_s)), expected);
    }

    void followsTheStore()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"KO"_s}, u"QQQ"_s);
        p.loaded();
        SummaryStrip strip(p.store());
        strip.resize(900, strip.sizeHint().height());
        strip.show();
        QCOMPARE(strip.shown(), SummaryStrip::cards(*p.store().comparison(), u"QQQ"_s));
        QCOMPARE(strip.shown().last().title, u"Beating QQQ"_s);
        PageHarness::snapshot(strip, u"summarystrip"_s);
    }
};

QTEST_MAIN(TestSummaryStrip)
#include "tst_summarystrip.moc"
