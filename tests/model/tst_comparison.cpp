// The comparison records: the point in force at a time and the ticker count.
#include "model/Comparison.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {
// Milliseconds in a day: 24 × 60 × 60 × 1000.
constexpr qint64 day = 86400000;

// Builds a series for ticker A with one point per listed day, at day × this many milliseconds;
// values climb 0.1, 0.2, … so points sharing a date still compare unequal.
ChartSeries line(std::initializer_list<qint64> days)
{
    ChartSeries s{u"A"_s, {}, false};
    double value = 0;
    for (qint64 d : days)
        s.points.append(ChartPoint{d * day, value += 0.1, std::nullopt});
    return s;
}

// Only ticker and name are set; every other field keeps its default.
RankRow row(const QString &ticker) { return RankRow{.ticker = ticker, .name = ticker}; }
} // namespace

class TestComparison : public QObject {
    Q_OBJECT

private slots:
    void pointAt_data()
    {
        QTest::addColumn<ChartSeries>("series");
        QTest::addColumn<double>("atDay");
        QTest::addColumn<int>("expectedIndex");  // -1 for none

        const ChartSeries days125 = line({1, 2, 5});
        QTest::newRow("on the first point") << days125 << 1.0 << 0;
        QTest::newRow("between the first two") << days125 << 1.5 << 0;
        QTest::newRow("on the second") << days125 << 2.0 << 1;
        // The point in force is the last one at or before the time: day 4 lies between days 2 and
        // 5, so index 1.
        QTest::newRow("in the gap") << days125 << 4.0 << 1;
        QTest::newRow("on the last") << days125 << 5.0 << 2;
        QTest::newRow("after the last") << days125 << 900.0 << 2;
        QTest::newRow("before the first") << days125 << 0.999 << -1;
        QTest::newRow("one point, at it") << line({3}) << 3.0 << 0;
        QTest::newRow("one point, later") << line({3}) << 4.0 << 0;
        QTest::newRow("one point, before") << line({3}) << 2.0 << -1;
        QTest::newRow("empty") << line({}) << 3.0 << -1;
        QTest::newRow("repeated date gives the later point") << line({1, 2, 2, 3}) << 2.0 << 2;
        QTest::newRow("repeated last date") << line({1, 4, 4}) << 6.0 << 2;
    }

    void pointAt()
    {
        QFETCH(ChartSeries, series);
        QFETCH(double, atDay);
        QFETCH(int, expectedIndex);
        // Days are scaled to milliseconds as a double so fractional days work: 1.5 becomes
        // 129,600,000.
        const auto point = series.point(atDay * double(day));
        if (expectedIndex < 0) {
            QVERIFY(!point);
        } else {
            QVERIFY(point);
            QCOMPARE(*point, series.points[expectedIndex]);
        }
    }

    void tickerCount_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("benchmark");  // empty for no benchmark row
        QTest::addColumn<qsizetype>("count");
        // The count is the rows plus the benchmark when its ticker is not among them: A, B and SPY
        // give 3.
        QTest::newRow("benchmark not listed") << QStringList{u"A"_s, u"B"_s} << u"SPY"_s << qsizetype(3);
        QTest::newRow("benchmark listed") << QStringList{u"A"_s, u"SPY"_s} << u"SPY"_s << qsizetype(2);
        QTest::newRow("no benchmark row") << QStringList{u"A"_s, u"B"_s} << QString() << qsizetype(2);
        // Matching is case-sensitive: spy and SPY count as two.
        QTest::newRow("listed in another case") << QStringList{u"spy"_s} << u"SPY"_s << qsizetype(2);
        QTest::newRow("only the benchmark") << QStringList{} << u"SPY"_s << qsizetype(1);
    }

    void tickerCount()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, benchmark);
        QFETCH(qsizetype, count);
        Comparison c;
        for (const QString &t : rows)
            c.rows.append(row(t));
        // An empty benchmark column means no benchmarkRow at all.
        if (!benchmark.isEmpty())
            c.benchmarkRow = row(benchmark);
        QCOMPARE(c.tickerCount(), count);
    }

    void identities()
    {
        // Every comparison is a new one, even with the same contents.
        QVERIFY(Comparison().id != Comparison().id);

        RankRow a = row(u"A"_s);
        a.presetReturns.insert(u"1Y"_s, 0.1);
        RankRow b = a;
        QCOMPARE(qHash(a), qHash(b));
        b.presetReturns.insert(u"1Y"_s, 0.2);
        QVERIFY(a != b);
        // Equality covers presetReturns but id does not, so the two rows differ yet share an id.
        QCOMPARE(a.id(), b.id());
        b = a;
        // incomplete alone is enough to make rows unequal.
        b.incomplete = true;
        QVERIFY(a != b);
        // LateStarter compares its time as well as its ticker.
        QVERIFY((Comparison::LateStarter{u"A"_s, day} != Comparison::LateStarter{u"A"_s, 2 * day}));
    }
};

QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
