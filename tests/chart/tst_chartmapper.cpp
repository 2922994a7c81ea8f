// The chart's mapping of samples, its y domain and its y marks.
#include "ChartFixtures.h"
#include "ui/chart/ChartAxes.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

// Registering these types with the meta-type system lets QTest::addColumn and QFETCH carry them as
// data columns.
Q_DECLARE_METATYPE(kv::ValueDomain)
Q_DECLARE_METATYPE(QList<kv::ChartSeries>)

namespace {
// The plot spans x 10 to 210 and y 20 to 120, so y 120 is the bottom edge and each row's expected
// point is worked out from these bounds.
const QRectF plot(10, 20, 200, 100);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

// Each data-driven slot pairs with a _data slot whose rows QTest feeds one at a time through
// QFETCH.
class TestChartMapper : public QObject {
    Q_OBJECT

private slots:
    // For the first linear row, -0.5 is the domain's lower end, so it maps to the bottom edge, y
    // 120. For 0.5 in -0.5…1.5 the fraction is 0.5, giving y = 120 − 0.5 × 100 = 70. With the
    // fixture mapper, day 0 lands at x 10 and day 2 at x 210.
    void point_data()
    {
        QTest::addColumn<ValueDomain>("domain");
        QTest::addColumn<bool>("log");
        QTest::addColumn<int>("day");
        QTest::addColumn<double>("value");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("linear lower at bottom left") << ValueDomain{-0.5, 1.5} << false << 0 << -0.5 << QPointF(10, 120);
        QTest::newRow("linear upper at top right") << ValueDomain{-0.5, 1.5} << false << 2 << 1.5 << QPointF(210, 20);
        QTest::newRow("linear middle") << ValueDomain{-0.5, 1.5} << false << 1 << 0.5 << QPointF(110, 70);
        // Nothing is clamped: 1.5 in 0…1 is fraction 1.5, so y = 120 − 150 = −30, above the plot.
        QTest::newRow("above the domain is above the plot") << ValueDomain{0, 1} << false << 1 << 1.5 << QPointF(110, -30);
        QTest::newRow("empty linear domain: mid-height") << ValueDomain{0.2, 0.2} << false << 0 << 9.0 << QPointF(10, 70);
        // On a log scale a value v is placed by 1 + v. Here −0.5 becomes 0.5, the bottom, and 1.0
        // becomes 2, the top. The start value 0 becomes 1, the geometric middle of 0.5…2, so it
        // sits at y 70.
        QTest::newRow("log lower") << ValueDomain{0.5, 2} << true << 0 << -0.5 << QPointF(10, 120);
        QTest::newRow("log upper") << ValueDomain{0.5, 2} << true << 0 << 1.0 << QPointF(10, 20);
        QTest::newRow("log start in the middle") << ValueDomain{0.5, 2} << true << 0 << 0.0 << QPointF(10, 70);
        // A loss of 100% or more gives 1 + v ≤ 0, which is floored to 0.001 and so lands on the
        // bottom of a domain starting there.
        QTest::newRow("log total loss floors at 0.001") << ValueDomain{0.001, 1} << true << 0 << -1.0 << QPointF(10, 120);
        QTest::newRow("log beyond total loss") << ValueDomain{0.001, 1} << true << 0 << -5.0 << QPointF(10, 120);
        QTest::newRow("empty log domain: mid-height") << ValueDomain{2, 2} << true << 0 << 1.0 << QPointF(10, 70);
    }
    void point()
    {
        QFETCH(ValueDomain, domain);
        QFETCH(bool, log);
        QFETCH(int, day);
        QFETCH(double, value);
        QFETCH(QPointF, expected);
        // The x input is a millisecond timestamp, day0() plus whole days, passed as a double.
        const QPointF p = mapper(plot, domain, log).point(double(day0() + day * kDayMs), value);
        // Exact float comparison is avoided, and on failure the actual point is printed.
        QVERIFY2(std::abs(p.x() - expected.x()) < 1e-9 && std::abs(p.y() - expected.y()) < 1e-9,
                 qPrintable(u"%1,%2"_s.arg(p.x()).arg(p.y())));
    }

    void degenerateAxisAndPlot()
    {
        // An axis of span 0 puts everything on the left edge.
        const ChartMapper one{plot, std::make_shared<const TimeAxis>(), {0, 1}, false};
        // The default-constructed TimeAxis is the span-0 axis here, and a null axis on the next
        // lines takes the same left-edge path.
        QCOMPARE(one.point(double(day0() + 5 * kDayMs), 0.5).x(), 10.0);
        const ChartMapper none{plot, nullptr, {0, 1}, false};
        QCOMPARE(none.point(double(day0()), 0.5).x(), 10.0);
        // Zero width and zero height.
        const ChartMapper flat = mapper(QRectF(10, 20, 0, 0), {0, 1});
        // With no width and no height, every sample collapses onto the plot's top-left corner.
        QCOMPARE(flat.point(double(day0() + 2 * kDayMs), 0.9), QPointF(10, 20));
    }

    void valueAtInvertsTheMapping()
    {
        for (bool log : {false, true}) {
            // Both domains cover the probe values: linearly, and as 1 + v (0.75 to 1.8) on the log
            // scale.
            const ChartMapper m = mapper(plot, log ? ValueDomain{0.5, 4} : ValueDomain{-0.3, 0.9}, log);
            for (double v : {-0.25, 0.0, 0.4, 0.8})
                QVERIFY(std::abs(m.valueAt(m.yOf(v)) - v) < 1e-9);
        }
    }

    void pathLeavesOutNonFiniteValues()
    {
        const ChartMapper m = mapper(plot, {0, 1}, false, 4);
        const QPainterPath path = m.path(series(u"A"_s, {kNaN, 0.5, std::numeric_limits<double>::infinity(), 1.0}));
        // NaN at day 0 and infinity at day 2 are dropped, leaving a move to day 1 and one line to
        // day 3. The line joins across the gap rather than starting a new subpath.
        QCOMPARE(path.elementCount(), 2);
        QVERIFY(path.elementAt(0).isMoveTo());
        QCOMPARE(QPointF(path.elementAt(0)), m.point(double(day0() + kDayMs), 0.5));
        QCOMPARE(QPointF(path.elementAt(1)), m.point(double(day0() + 3 * kDayMs), 1.0));
        QVERIFY(m.path(series(u"B"_s, {})).isEmpty());
        const QPainterPath single = m.path(series(u"C"_s, {0.2}));
        // A single finite sample yields just the initial move, with no line.
        QCOMPARE(single.elementCount(), 1);
    }

    void plotClipIgnoresItsArgument()
    {
        const PlotClip clip{QRectF(0, 5, 300, 100)};
        // The clip's path is its own rectangle whatever rectangle is passed in.
        QCOMPARE(clip.path(QRectF(1, 1, 2, 2)).boundingRect(), QRectF(0, 5, 300, 100));
        // The label gutter and label height are pinned to fixed sizes here.
        QCOMPARE(ChartScale::labelGutter, 96.0);
        QCOMPARE(ChartScale::labelHeight, 14.0);
    }

    void yDomain_data()
    {
        QTest::addColumn<QList<ChartSeries>>("series");
        QTest::addColumn<QStringList>("zoom");
        QTest::addColumn<bool>("log");
        QTest::addColumn<ValueDomain>("expected");
        // With nothing to measure, the domain is the minimum pad of 0.005 on each side of 0. On a
        // log scale it is the factor 1.005 around 1.
        QTest::newRow("no series, linear") << QList<ChartSeries>{} << QStringList{} << false << ValueDomain{-0.005, 0.005};
        QTest::newRow("no series, log") << QList<ChartSeries>{} << QStringList{} << true << ValueDomain{1 / 1.005, 1.005};
        // The range runs from 0 to 0.5, with 0 included though no sample is 0. The 6% of the 0.5
        // spread is 0.03, giving −0.03…0.53.
        QTest::newRow("one series takes the start value")
            << QList<ChartSeries>{series(u"A"_s, {0.1, 0.5})} << QStringList{} << false
            << ValueDomain{-0.03, 0.53};
        // Here the range is 0…0.02, and 6% of the spread is 0.0012. That is below 0.005, so 0.005
        // is used on both sides.
        QTest::newRow("small spread gets the minimum pad")
            << QList<ChartSeries>{series(u"A"_s, {0.01, 0.02})} << QStringList{} << false
            << ValueDomain{-0.005, 0.025};
        QTest::newRow("zoom on one series")
            << QList<ChartSeries>{series(u"A"_s, {0.1, 0.5}), series(u"B"_s, {-0.9, 3.0})} << QStringList{u"A"_s}
            << false << ValueDomain{-0.03, 0.53};
        // An unmatched zoom set falls back to every series: −0.5…0.5 padded by 6% of 1.0 gives
        // −0.56…0.56.
        QTest::newRow("zoom on tickers that are not there")
            << QList<ChartSeries>{series(u"A"_s, {0.1, 0.5}), series(u"B"_s, {-0.5, 0.0})} << QStringList{u"Z"_s}
            << false << ValueDomain{-0.56, 0.56};
        // The zoom matches only an empty series, so the domain falls back to all series, here A
        // alone.
        QTest::newRow("zoom on a series without points does not collapse")
            << QList<ChartSeries>{series(u"A"_s, {0.1, 0.5}), series(u"E"_s, {})} << QStringList{u"E"_s} << false
            << ValueDomain{-0.03, 0.53};
        QTest::newRow("non-finite values are left out")
            << QList<ChartSeries>{series(u"A"_s, {0.1, kNaN, 0.5, std::numeric_limits<double>::infinity()})}
            << QStringList{} << false << ValueDomain{-0.03, 0.53};
        // The growth values are 0, floored to 0.001, and 1. Their ratio of 1000 gives the pad
        // factor f = 1000^0.04, applied by dividing the lower end and multiplying the upper end.
        QTest::newRow("log with a total loss reaches 0.001 / f")
            << QList<ChartSeries>{series(u"A"_s, {-1.0, 0.0})} << QStringList{} << true
            << ValueDomain{0.001 / std::pow(1000.0, 0.04), 1 * std::pow(1000.0, 0.04)};
        // The ratio 1.001 raised to 0.04 is far below 1.005, so the minimum factor 1.005 applies.
        QTest::newRow("log narrow range gets 1.005")
            << QList<ChartSeries>{series(u"A"_s, {0.0, 0.001})} << QStringList{} << true
            << ValueDomain{1 / 1.005, 1.001 * 1.005};
    }
    void yDomain()
    {
        QFETCH(QList<ChartSeries>, series);
        QFETCH(QStringList, zoom);
        QFETCH(bool, log);
        QFETCH(ValueDomain, expected);
        const ValueDomain d = ChartAxes::yDomain(series, QSet<QString>(zoom.begin(), zoom.end()), log);
        // The tolerance is tighter than for points, and failures print both ends with 17
        // significant digits.
        QVERIFY2(std::abs(d.lower - expected.lower) < 1e-12 && std::abs(d.upper - expected.upper) < 1e-12,
                 qPrintable(u"%1 … %2"_s.arg(d.lower, 0, 'g', 17).arg(d.upper, 0, 'g', 17)));
    }

    void logTicks_data()
    {
        QTest::addColumn<ValueDomain>("domain");
        QTest::addColumn<QList<double>>("expected");
        // Rows compare exact lists, so the thinned selection and its order are part of what is
        // checked.
        QTest::newRow("0.2 … 400, thinned twice") << ValueDomain{0.2, 400} << QList<double>{0.25, 1, 3, 50};
        QTest::newRow("0.9 … 1.3") << ValueDomain{0.9, 1.3} << QList<double>{1};
        QTest::newRow("0.05 … 2000") << ValueDomain{0.05, 2000} << QList<double>{0.1, 1, 5, 100};
        // Marks falling exactly on the domain ends are kept.
        QTest::newRow("ends inclusive") << ValueDomain{0.5, 2} << QList<double>{0.5, 0.75, 1, 1.5, 2};
        QTest::newRow("none inside") << ValueDomain{1.01, 1.02} << QList<double>{};
    }
    void logTicks()
    {
        QFETCH(ValueDomain, domain);
        QFETCH(QList<double>, expected);
        QCOMPARE(ChartAxes::logTicks(domain), expected);
    }

    void linearTicksAreAboutSixSimpleValues_data()
    {
        QTest::addColumn<ValueDomain>("domain");
        QTest::newRow("small") << ValueDomain{-0.005, 0.005};
        QTest::newRow("a year") << ValueDomain{-0.12, 0.47};
        QTest::newRow("forty years") << ValueDomain{-0.9, 85.3};
        QTest::newRow("all negative") << ValueDomain{-0.63, -0.02};
        QTest::newRow("between two steps") << ValueDomain{-0.45, 1.25};
    }
    void linearTicksAreAboutSixSimpleValues()
    {
        QFETCH(ValueDomain, domain);
        const QList<double> ticks = ChartAxes::linearTicks(domain);
        // Passing this check guarantees at least two ticks, so reading ticks.at(1) below is in
        // range.
        QVERIFY2(ticks.size() >= 4 && ticks.size() <= 8, qPrintable(QString::number(ticks.size())));
        const double step = ticks.at(1) - ticks.at(0);
        // The step is scaled into the range 1 to 10 to get its leading digits, for example 0.25
        // gives 2.5 and 0.2 gives 2.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        QVERIFY2(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 2.5) < 1e-6
                     || std::abs(mantissa - 5) < 1e-6,
                 qPrintable(QString::number(step)));
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            // Every tick lies inside the domain, with a 1e-9 slack, and neighbours differ by one
            // step.
            QVERIFY(ticks.at(i) >= domain.lower - 1e-9 && ticks.at(i) <= domain.upper + 1e-9);
            if (i > 0)
                QVERIFY(std::abs(ticks.at(i) - ticks.at(i - 1) - step) < step * 1e-6);
        }
        // An empty domain has no linear marks.
        QVERIFY(ChartAxes::linearTicks({1, 1}).isEmpty());
        // A low plot asks for fewer marks.
        QVERIFY(ChartAxes::yTicks(domain, false, 60).size() <= 4);
        // A tall plot of 300 gets exactly the marks linearTicks gives.
        QCOMPARE(ChartAxes::yTicks(domain, false, 300), ticks);
    }

    void yMarkLabel_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("log");
        QTest::addColumn<QString>("expected");
        // On a log scale the label shows growth minus one, so 2 reads 100% and 0.5 reads −50.0%.
        // Negative values use the Unicode minus sign rather than a hyphen.
        QTest::newRow("log 2 reads 100%") << 2.0 << true << u"100%"_s;
        QTest::newRow("log 0.5 reads −50.0%") << 0.5 << true << u"−50.0%"_s;
        QTest::newRow("log 1 reads 0.0%") << 1.0 << true << u"0.0%"_s;
        // Positive linear values get no plus sign.
        QTest::newRow("linear 0.25 unsigned") << 0.25 << false << u"25.0%"_s;
        QTest::newRow("linear −0.1") << -0.1 << false << u"−10.0%"_s;
        // NaN yields a null QString, so no mark label is drawn.
        QTest::newRow("not a number: no label") << kNaN << false << QString();
    }
    void yMarkLabel()
    {
        QFETCH(double, value);
        QFETCH(bool, log);
        QFETCH(QString, expected);
        QCOMPARE(ChartAxes::yMarkLabel(value, log), expected);
    }
};

// QTEST_MAIN supplies main(), creates the application object and runs every private slot in turn.
QTEST_MAIN(TestChartMapper)
#include "tst_chartmapper.moc"
