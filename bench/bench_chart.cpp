// The returns chart's costs over 201 lines:
// - a hover frame: what a pointer move repaints of the chart itself (its
//   cached picture; the lines are never stroked again), at the page size;
// - the work behind it when labels or pins change (axes, lines image and
//   labels composed again) and when the scene is evaluated;
// - the line image (201 × 600 and 201 × 10,000 points, and 30 lines as
//   wide as a short list's), stroked off the GUI thread;
// - the chart's data for 201 × 10,000 points (axis and ranges), also off it;
// - the floating widget's chart: a hover frame with 10 to 201 lines (run
//   with QT_SCALE_FACTOR=2 for pixel ratio 2);
// - the page's backdrop painted whole, while the window's size changes and
//   once it has settled (QT_SCALE_FACTOR=2 for ratio 2).
//
// Run with --line-pictures DIR [BARS] to save the line image beside its
// reference at ratio 1 and 2, of 201 and of 30 lines, with where they differ
// (600 bars unless told).
//
// Run with --probe PATH-OF-SAMPLE-MARKET [--chart-only | --store-only] [--switches N] [--market-cpus 2,3]
// [--window WxH] [--resize] [--launch-only]
// to measure, against tools/sample-market, the time from
// launch to the first frame with lines (a 10-ticker 1Y list, with the GUI
// thread's CPU time and page faults within it) and the longest
// stall of the GUI thread while a 201-ticker 40Y comparison loads and first
// draws: a 2 ms timer records how late it fires. With the whole page,
// --switches N then goes back to the short list and on to the long one N
// times, the long one's comparison already loaded, each switch probed.
// Each stall is told with the GUI thread's CPU time and page faults within
// it, and how many turns took over 16 ms. --market-cpus
// keeps the market on other cores, as a remote service would be. --window
// sizes the main window after launch; --resize then drags it from 1020 to
// 1920 wide with the long list loaded, each step probed on its own. With
// the whole page the resident memory is told after launch, with the long list, and back on the
// short one once the store has handed freed memory back. --launch-only stops at the first lines.
#include "EventLoop.h"
#include "Pictures.h"
#include "platform/Memory.h"
#include "ui/chart/ChartPainter.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/chart/LegendCanvas.h"
#include "ui/floating/WidgetChart.h"
#include "ui/page/PageBlocks.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/MainWindow.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kv;

namespace {

constexpr qint64 dayMs = 24 * 3600 * 1000LL;
constexpr qint64 start = 1420059600000LL + 21 * 3600 * 1000LL; // 1 January 2015, 21:00 UTC

// 200 tickers and a benchmark, each a random walk over `bars` weekdays.
Comparison comparison(int bars)
{
    QRandomGenerator random(11);
    Comparison c;
    c.interval = QStringLiteral("1D");
    std::vector<qint64> dates;
    for (qint64 t = start; int(dates.size()) < bars; t += dayMs)
        if (QDateTime::fromMSecsSinceEpoch(t, QTimeZone::utc()).date().dayOfWeek() <= 5)
            dates.push_back(t);
    for (int s = 0; s < 201; ++s) {
        ChartSeries line{s == 200 ? QStringLiteral("SPY") : QStringLiteral("T%1").arg(s), {}, s == 200};
        double value = 0;
        line.points.reserve(bars);
        for (qint64 d : dates) {
            value = (1 + value) * (1 + (random.generateDouble() - 0.49) * 0.03) - 1;
            line.points.append({d, value, 100 * (1 + value)});
        }
        c.series.append(std::move(line));
    }
    return c;
}

ChartInputs inputs(const Comparison &c)
{
    QStringList tickers;
    for (const ChartSeries &s : c.series)
        if (!s.isBenchmark)
            tickers.append(s.ticker);
    return {c, tickers, QStringLiteral("SPY"), false, false, false};
}

const ChartInk ink{Qt::black, QColor(0, 0, 0, 140), Qt::white};
const QSizeF pageChart(980, 420); // the chart on the page of a 1400 × 900 window

struct Scene {
    explicit Scene(int bars)
        : in(inputs(comparison(bars))),
          scene(ChartScene::build(in, ChartData::build(in.comparison), pageChart, {}, ink))
    {
    }
    ChartInputs in;
    ChartScene scene;
};

const Scene &scene600()
{
    static const Scene s(600);
    return s;
}

QImage target(qreal dpr)
{
    QImage image((pageChart * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    return image;
}

// What a pointer move costs the chart: its whole picture drawn again from
// the cache (a real move repaints less: only the rectangles that changed).
void BM_HoverFrame(benchmark::State &state)
{
    const qreal dpr = qreal(state.range(0));
    const ChartScene &s = scene600().scene;
    const QImage lines = ChartPainter::renderLines(ChartPainter::lineJob(s, ink, dpr));
    QImage base = target(dpr);
    base.fill(Qt::transparent);
    {
        QPainter p(&base);
        ChartPainter::paintChart(p, s, ink, &lines);
    }
    QImage screen = target(dpr);
    for (auto _ : state) {
        QPainter p(&screen);
        p.drawImage(QRectF(QPointF(0, 0), pageChart), base);
    }
}
BENCHMARK(BM_HoverFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Labels or pins changed: axes, the cached lines and the end labels composed again.
void BM_ComposeChart(benchmark::State &state)
{
    const qreal dpr = qreal(state.range(0));
    const ChartScene &s = scene600().scene;
    const QImage lines = ChartPainter::renderLines(ChartPainter::lineJob(s, ink, dpr));
    QImage base = target(dpr);
    for (auto _ : state) {
        base.fill(Qt::transparent);
        QPainter p(&base);
        ChartPainter::paintChart(p, s, ink, &lines);
    }
}
BENCHMARK(BM_ComposeChart)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One evaluation on the GUI thread: domain, marks, plot, colours, labels.
void BM_EvaluateScene(benchmark::State &state)
{
    const Scene &s = scene600();
    const ChartOptions options{{QStringLiteral("T3"), QStringLiteral("T77")}, 0, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(ChartScene::build(s.in, s.scene.data, pageChart, options, ink));
}
BENCHMARK(BM_EvaluateScene)->Unit(benchmark::kMillisecond);

// The line image as one painter strokes it: every series segment by segment
// with round caps (Qt fills them 16 at a time), the way the chart drew it
// before its bands and square caps; the figure the line image is measured
// against.
QImage referenceLines(const ChartPainter::LineJob &job)
{
    QImage image((job.size * job.devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(job.devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(job.clip);
    for (qsizetype i = 0; i < job.series.size(); ++i) {
        painter.setPen(ChartPainter::linePen(job.colors.at(i), job.width, job.dashed.at(i)));
        const QPolygonF points = ChartPainter::linePoints(job.series.at(i), job.mapper, job.devicePixelRatio);
        if (job.dashed.at(i)) {
            QPainterPath path;
            path.addPolygon(points);
            painter.drawPath(path);
            continue;
        }
        QList<QLineF> segments;
        for (qsizetype k = 1; k < points.size(); ++k)
            segments.append(QLineF(points.at(k - 1), points.at(k)));
        painter.drawLines(segments);
    }
    return image;
}

// The line image of 201 lines (0.9 pt wide), or of 30 of them (29 and the
// benchmark, 1.8 pt wide: wide enough for the own rasteriser at ratio 1).
const ChartPainter::LineJob &lineJobOf(int bars, qreal dpr, int lines = 201)
{
    static std::map<std::tuple<int, qreal, int>, ChartPainter::LineJob> jobs;
    static std::map<int, Scene> scenes;
    auto it = scenes.find(bars);
    if (it == scenes.end())
        it = scenes.emplace(bars, bars).first;
    auto job = jobs.find({bars, dpr, lines});
    if (job == jobs.end()) {
        ChartPainter::LineJob made = ChartPainter::lineJob(it->second.scene, ink, dpr);
        if (lines < made.series.size()) {
            // The benchmark is drawn last.
            const qsizetype drop = made.series.size() - lines;
            made.series.remove(lines - 1, drop);
            made.colors.remove(lines - 1, drop);
            made.dashed.remove(lines - 1, drop);
            made.width = ChartScene::lineWidthFor(lines);
        }
        job = jobs.emplace(std::tuple{bars, dpr, lines}, std::move(made)).first;
    }
    return job->second;
}

// The line image, off the GUI thread. "largest_difference" is the largest
// channel difference from the reference picture.
void lineImage(benchmark::State &state, int lines)
{
    const int bars = int(state.range(0));
    const qreal dpr = qreal(state.range(1));
    const ChartPainter::LineJob &job = lineJobOf(bars, dpr, lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChartPainter::renderLines(job));
    state.counters["points"] = double(lines) * bars;
    state.counters["largest_difference"] = largestDifference(ChartPainter::renderLines(job), referenceLines(job));
}
void BM_LineImage(benchmark::State &state) { lineImage(state, 201); }
void BM_LineImage30(benchmark::State &state) { lineImage(state, 30); }
// CPU is the whole process's: the bands run on the worker pool.
BENCHMARK(BM_LineImage)->Args({600, 1})->Args({600, 2})->Args({10000, 1})->Args({10000, 2})
    ->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineImage30)->Args({600, 1})->Args({600, 2})->Args({10000, 1})->Args({10000, 2})
    ->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// Saves the line image and its reference side by side, at ratio 1 and 2,
// on white and on the dark appearance's ground, with a picture of where they
// differ (each channel's difference times 8),
// and tells the largest difference and where it lies.
int linePictures(const QString &dir, int bars)
{
    QDir().mkpath(dir);
    for (const auto &[lines, dpr] : {std::pair{201, 1.0}, {201, 2.0}, {30, 1.0}, {30, 2.0}}) {
        const ChartPainter::LineJob &job = lineJobOf(bars, dpr, lines);
        const QImage own = ChartPainter::renderLines(job), reference = referenceLines(job);
        if (own.size() != reference.size())
            return std::fprintf(stderr, "the pictures' sizes differ\n"), 1;
        QImage difference(own.size(), QImage::Format_RGB32);
        int largest = 0, over2 = 0, over4 = 0, over8 = 0;
        QPoint at;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb a = own.pixel(x, y), b = reference.pixel(x, y);
                const int d[4] = {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))};
                const int most = *std::max_element(d, d + 4);
                if (most > largest)
                    largest = most, at = {x, y};
                over2 += most > 2;
                over4 += most > 4;
                over8 += most > 8;
                difference.setPixel(x, y, qRgb(std::min(255, 8 * d[0]), std::min(255, 8 * d[1]), std::min(255, 8 * d[2])));
            }
        const auto onWhite = [](const QImage &lines, QColor ground = Qt::white) {
            QImage image(lines.size(), QImage::Format_RGB32);
            image.fill(ground);
            QImage pixels = lines.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            pixels.setDevicePixelRatio(1);
            QPainter(&image).drawImage(QPoint(), pixels);
            return image;
        };
        QImage side(own.width() * 2, own.height(), QImage::Format_RGB32);
        {
            QPainter p(&side);
            QImage left = onWhite(own), right = onWhite(reference);
            left.setDevicePixelRatio(1);
            right.setDevicePixelRatio(1);
            p.drawImage(0, 0, left);
            p.drawImage(own.width(), 0, right);
        }
        const QString name = QStringLiteral("%1/lines%2-%3x").arg(dir).arg(lines).arg(int(dpr));
        side.save(name + QStringLiteral("-own-reference.png"));
        {
            QPainter p(&side);
            QImage left = onWhite(own, QColor(0x1e, 0x1e, 0x20)), right = onWhite(reference, QColor(0x1e, 0x1e, 0x20));
            left.setDevicePixelRatio(1);
            right.setDevicePixelRatio(1);
            p.drawImage(0, 0, left);
            p.drawImage(own.width(), 0, right);
        }
        side.save(name + QStringLiteral("-own-reference-dark.png"));
        // Around the largest difference, eight times as large: own, reference, difference.
        const QRect around(at - QPoint(24, 16), QSize(48, 32));
        QImage zoom(around.width() * 3, around.height(), QImage::Format_RGB32);
        {
            QPainter p(&zoom);
            QImage left = onWhite(own), right = onWhite(reference);
            left.setDevicePixelRatio(1);
            right.setDevicePixelRatio(1);
            p.drawImage(0, 0, left.copy(around));
            p.drawImage(around.width(), 0, right.copy(around));
            p.drawImage(2 * around.width(), 0, difference.copy(around));
        }
        zoom.scaled(zoom.size() * 8).save(name + QStringLiteral("-largest.png"));
        difference.save(name + QStringLiteral("-difference.png"));
        std::printf("%d lines, ratio %d: largest difference %d at (%d, %d), own %08x, reference %08x; %d pixels "
                    "differ by more than 2, %d by more than 4, %d by more than 8\n",
                    lines, int(dpr), largest, at.x(), at.y(), own.pixel(at), reference.pixel(at), over2, over4, over8);
    }
    return 0;
}

void lineImageReference(benchmark::State &state, int lines)
{
    const ChartPainter::LineJob &job = lineJobOf(int(state.range(0)), qreal(state.range(1)), lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(referenceLines(job));
}
void BM_LineImageReference(benchmark::State &state) { lineImageReference(state, 201); }
void BM_LineImage30Reference(benchmark::State &state) { lineImageReference(state, 30); }
BENCHMARK(BM_LineImageReference)->Args({600, 1})->Args({600, 2})->Args({10000, 1})->Args({10000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineImage30Reference)->Args({600, 1})->Args({600, 2})->Args({10000, 1})->Args({10000, 2})
    ->Unit(benchmark::kMillisecond);

// The floating widget's chart, timing its paints.
class TimedWidgetChart : public WidgetChart {
public:
    using WidgetChart::WidgetChart;
    int paints = 0;
    double paintSeconds = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QElapsedTimer clock;
        clock.start();
        WidgetChart::paintEvent(event);
        paintSeconds += double(clock.nsecsElapsed()) / 1e9;
        ++paints;
    }
};

// A pointer move over the floating widget's chart (at the panel's first
// size, one year of daily bars) to the next bar: the move's handling and
// the paint it asks for (not the wait for the window's next frame).
void BM_WidgetHoverFrame(benchmark::State &state)
{
    const int lines = int(state.range(0));
    static const Comparison c = comparison(252);
    QList<ChartSeries> series = c.series.mid(0, lines - 1);
    series.append(c.series.last()); // the benchmark
    QHash<QString, QColor> colors;
    for (qsizetype i = 0; i < series.size(); ++i)
        colors.insert(series.at(i).ticker, QColor::fromHsv(int(i * 37 % 360), 200, 200));
    TimedWidgetChart chart(nullptr, std::nullopt);
    chart.resize(356, 190);
    chart.setData(series, colors, QStringLiteral("1D"), false);
    chart.show();
    waitFor([&] { return chart.paints > 0; }, 10000);
    const QRectF plot = WidgetChart::plotRect(QSizeF(chart.size()));
    const double step = plot.width() / 252;
    int at = 0;
    int paints = 0;
    for (auto _ : state) {
        at = (at + 1) % 200;
        const QPointF position(plot.left() + 20 + at * step, plot.center().y());
        QMouseEvent move(QEvent::MouseMove, position, chart.mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        const int before = chart.paints;
        const double painted = chart.paintSeconds;
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(&chart, &move);
        const double moved = double(clock.nsecsElapsed()) / 1e9;
        waitFor([&] { return chart.paints != before; }, 2000);
        paints += chart.paints - before;
        state.SetIterationTime(moved + chart.paintSeconds - painted);
    }
    state.counters["ratio"] = chart.devicePixelRatioF();
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WidgetHoverFrame)->Arg(10)->Arg(51)->Arg(201)->UseManualTime()->Unit(benchmark::kMillisecond);

// The page's backdrop painted whole into a window-sized image at the
// screen's pixel ratio, after it has settled once: while the window's size
// changes (a new size at every frame, from the corners' tints) and once it
// has settled.
void BM_BackdropPaint(benchmark::State &state)
{
    const bool settled = state.range(0) != 0;
    BackdropGradient backdrop;
    backdrop.resize(1920, 860);
    const qreal ratio = backdrop.devicePixelRatioF();
    QImage target((QSizeF(1920, 862) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    // Settled once, as after launch: the glows are built for the ratio.
    {
        QPainter p(&target);
        backdrop.paintArea(p, QRegion(backdrop.rect()));
    }
    waitFor([&] { return backdrop.tintReady(); }, 10000);
    int height = 860;
    if (!settled) {
        // The first new size has the corners' tints built, as a drag's first step does.
        backdrop.resize(1920, height = 862);
        QPainter p(&target);
        backdrop.paintArea(p, QRegion(backdrop.rect()));
        waitFor([&] { return backdrop.cornersReady(); }, 10000);
    }
    for (auto _ : state) {
        if (!settled)
            backdrop.resize(1920, height = height == 860 ? 862 : 860);
        QPainter p(&target);
        backdrop.paintArea(p, QRegion(backdrop.rect()));
        if (settled && !backdrop.tintReady()) {
            state.PauseTiming();
            waitFor([&] { return backdrop.tintReady(); }, 10000);
            state.ResumeTiming();
        }
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_BackdropPaint)->ArgName("settled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The chart's data: the trading-time axis and every series' range.
void BM_ChartData(benchmark::State &state)
{
    static const Comparison c = comparison(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ChartData::build(c));
}
BENCHMARK(BM_ChartData)->Arg(10000)->Unit(benchmark::kMillisecond);

// --- The probe ---------------------------------------------------------------

// The GUI thread's time on the CPU, in nanoseconds.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double monotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The longest turn, and how much of it the GUI thread spent on the CPU: the
// rest it waited for a core (other threads or processes ran).
struct Stall {
    double wall = 0;
    double cpu = 0;
    long faults = 0; // pages the system handed over within it
    int over16 = 0;  // turns of more than 16 ms, of any length
    // The turn with the most time on the CPU (what a busy machine does not
    // stretch): its CPU time, and when it ended on the monotonic clock.
    double mostCpu = 0;
    double mostCpuAt = 0;
    int cpuOver16 = 0; // turns of more than 16 ms on the CPU
    QString text() const
    {
        return QStringLiteral("%1 ms (%2 on the CPU, %3 page faults); %4 turns over 16 ms; most on the CPU in one "
                              "turn %5 ms (ending at %6 s), %7 turns over 16 ms on the CPU")
            .arg(wall, 0, 'f', 1)
            .arg(cpu, 0, 'f', 1)
            .arg(faults)
            .arg(over16)
            .arg(mostCpu, 0, 'f', 1)
            .arg(mostCpuAt, 0, 'f', 3)
            .arg(cpuOver16);
    }
};

// The GUI thread's minor page faults so far.
long threadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// How late a 2 ms timer fires: the GUI thread's stalls.
class StallProbe : public QObject {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            const long faults = threadFaults();
            const double late = double(now - m_last) / 1e6 - 2.0;
            const double onCpu = std::min(late, double(cpu - m_lastCpu) / 1e6);
            if (late > m_worst.wall) {
                m_worst.wall = late;
                m_worst.cpu = onCpu;
                m_worst.faults = faults - m_lastFaults;
            }
            if (late > 16)
                ++m_worst.over16;
            if (onCpu > m_worst.mostCpu) {
                m_worst.mostCpu = onCpu;
                m_worst.mostCpuAt = monotonicSeconds();
            }
            if (onCpu > 16)
                ++m_worst.cpuOver16;
            m_last = now;
            m_lastCpu = cpu;
            m_lastFaults = faults;
        });
    }
    void start()
    {
        m_worst = {};
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_lastFaults = threadFaults();
        m_timer.start();
    }
    Stall stop()
    {
        m_timer.stop();
        return m_worst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    long m_lastFaults = 0;
    Stall m_worst;
};

// Milliseconds since the process started (from /proc, in clock ticks).
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double started = fields.value(21).toDouble() / double(sysconf(_SC_CLK_TCK));
    return (double(boot.tv_sec) + double(boot.tv_nsec) / 1e9 - started) * 1000;
}

// The process's resident and peak resident memory, in MB.
std::pair<double, double> residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {-1, -1};
    double rss = -1, peak = -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "VmRSS:")
            rss = fields[1].toDouble() / 1024;
        else if (fields.size() >= 2 && fields[0] == "VmHWM:")
            peak = fields[1].toDouble() / 1024;
    }
    return {rss, peak};
}

// Resident and peak memory, and of glibc's heap what is in use and what is
// free within it (resident or handed back).
QString memoryText()
{
    const auto [rss, peak] = residentMb();
    QString text = QStringLiteral("resident %1 MB (peak %2 MB)").arg(rss, 0, 'f', 0).arg(peak, 0, 'f', 0);
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    text += QStringLiteral("; heap in use %1 MB, free within it %2 MB")
                .arg(double(heap.uordblks + heap.hblkhd) / (1 << 20), 0, 'f', 0)
                .arg(double(heap.fordblks) / (1 << 20), 0, 'f', 0);
#endif
    return text;
}

QJsonObject listJson(const QString &name, const QStringList &tickers, const QString &preset, double accessed)
{
    return {{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("name"), name},
            {QStringLiteral("tickers"), QJsonArray::fromStringList(tickers)},
            {QStringLiteral("benchmark"), QStringLiteral("SPY")},
            {QStringLiteral("preset"), preset},
            {QStringLiteral("createdAt"), accessed},
            {QStringLiteral("lastModifiedAt"), accessed},
            {QStringLiteral("lastAccessedAt"), accessed}};
}

// What the probe runs: the whole application, a store and the chart alone,
// or a store alone (the load without any view).
enum class Probed { page, chart, store };

// What the probe does after the load, besides switching lists.
struct After {
    int switches = 0;
    bool resize = false;   // drag the window from 1020 to 1920 wide
    bool launchOnly = false; // stop at the first lines
    QSize window;          // the main window's size; none for the application's own
};

int probe(const QString &sampleMarket, const QTemporaryDir &dir, Probed probed, const After &after,
          const QList<int> &marketCpus)
{
    const int switches = after.switches;
    QProcess market;
    if (!marketCpus.isEmpty()) {
        // The service runs elsewhere in real use: kept off the application's cores.
        market.setChildProcessModifier([marketCpus] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int cpu : marketCpus)
                CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        });
    }
    const QString portFile = dir.filePath(QStringLiteral("port"));
    market.start(sampleMarket, {QStringLiteral("--port-file"), portFile, QStringLiteral("--now"),
                                QStringLiteral("2025-06-18T20:00:00Z")});
    if (!waitFor([&] { return QFile(portFile).size() > 0; }, 10000))
        return std::fprintf(stderr, "sample market did not start\n"), 1;
    QFile port(portFile);
    port.open(QIODevice::ReadOnly);
    const QString origin = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(port.readAll().trimmed()));

    // The universe, for a 201-ticker list.
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(origin + QStringLiteral("tickers"))));
    waitFor([&] { return reply->isFinished(); }, 10000);
    QStringList universe;
    for (const QJsonValue &v : QJsonDocument::fromJson(reply->readAll())[QStringLiteral("tickers")][QStringLiteral("tickers")].toArray())
        if (v.toString() != QLatin1String("SPY"))
            universe.append(v.toString());
    reply->deleteLater();
    const QStringList ten{QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA"),
                          QStringLiteral("AMZN"), QStringLiteral("GOOGL"), QStringLiteral("META"),
                          QStringLiteral("TSLA"), QStringLiteral("KO"), QStringLiteral("JPM"), QStringLiteral("XOM")};
    const QJsonArray lists{listJson(QStringLiteral("Ten"), ten, QStringLiteral("1Y"), 2),
                           listJson(QStringLiteral("All"), universe.mid(0, 200), QStringLiteral("40Y"), 1)};
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    QFile file(data + QStringLiteral("/lists.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(lists).toJson());
    file.close();
    qputenv("KESTRELVIEW_API", origin.toUtf8());
    qputenv("KESTRELVIEW_WEB", origin.toUtf8());
    qputenv("KESTRELVIEW_DATA_DIR", data.toUtf8());

    // Launch: the application as main() makes it (or, with --chart-only, a
    // store and the chart alone, to tell the chart's share), to the first
    // line image.
    QElapsedTimer launch;
    launch.start();
    const double beforeSetup = sinceProcessStart();
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<Store> bareStore;
    std::unique_ptr<ChartFocus> bareFocus;
    std::unique_ptr<ComparisonChart> bareChart;
    std::optional<QCoro::Task<void>> starting;
    const bool bare = probed != Probed::page;
    const char *const what = probed == Probed::page ? "whole page" : probed == Probed::chart ? "chart alone" : "store alone";
    if (bare) {
        bareStore = std::make_unique<Store>(Store::Setup::fromProcess());
        starting.emplace(bareStore->start());
    }
    if (probed == Probed::chart) {
        bareFocus = std::make_unique<ChartFocus>();
        bareChart = std::make_unique<ComparisonChart>(*bareStore, *bareFocus, FeatureFlags::shared());
        bareChart->resize(pageChart.toSize());
        bareChart->show();
    } else if (!bare) {
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
    }
    Store &store = bare ? *bareStore : app->store();
    ComparisonChart *chart = nullptr;
    // Shown: the chart's first lines, or for the store alone its comparison.
    const auto shown = [&](const std::optional<QUuid> &other, qsizetype atLeast) {
        if (probed == Probed::store)
            return store.comparison() && store.comparison()->id != other && store.comparison()->series.size() >= atLeast
                   && !store.isLoading();
        chart = bare ? bareChart.get() : app->mainWindow() ? app->mainWindow()->findChild<ComparisonChart *>() : nullptr;
        return chart && chart->isVisible() && chart->inputs() && chart->inputs()->comparison.id != other
               && chart->inputs()->comparison.series.size() >= atLeast && chart->hasLines();
    };
    const qint64 setUpCpu = threadCpuNs();
    const long setUpFaults = threadFaults();
    const bool drawn = waitFor([&] { return shown(std::nullopt, 1); }, 20000);
    const double launchMs = double(launch.nsecsElapsed()) / 1e6;
    const char *const goal = probed == Probed::store ? "its comparison" : "first lines";
    // The GUI thread's own share, which a busy machine does not stretch.
    std::printf("%s: set up to %s %s%.0f ms (%.0f ms after the process started; process start to set-up "
                "%.0f ms); the GUI thread %.0f ms on the CPU and %ld page faults from set-up to then (%.0f ms on "
                "the CPU before set-up, the market's start included)\n",
                bare ? what : "application", goal, drawn ? "" : "(NOT DRAWN) ", launchMs,
                beforeSetup + launchMs, beforeSetup, double(threadCpuNs() - setUpCpu) / 1e6,
                threadFaults() - setUpFaults, double(setUpCpu) / 1e6);
    if (!drawn || after.launchOnly) {
        market.kill();
        market.waitForFinished();
        return drawn ? 0 : 1;
    }
    waitFor([] { return false; }, 1500); // let the rest of the start settle
    if (!bare && after.window.isValid() && app->mainWindow()) {
        app->mainWindow()->resize(after.window);
        waitFor([] { return false; }, 500);
    }
    std::printf("after launch: %s\n", qPrintable(memoryText()));

    // The 201-ticker 40Y list: load and first draw, probed.
    StallProbe probe;
    QElapsedTimer load;
    const auto listNamed = [&store](QLatin1String name) {
        std::optional<SidebarItem> item;
        for (const ComparisonList &list : store.lists())
            if (list.name == name)
                item = SidebarItem::list(list.id);
        return item;
    };
    const std::optional<SidebarItem> all = listNamed(QLatin1String("All"));
    const Comparison before = probed == Probed::store ? *store.comparison() : chart->inputs()->comparison;
    probe.start();
    load.start();
    // Picked as a click picks it: from an event, back to the event loop after.
    QMetaObject::invokeMethod(
        &store,
        [&] {
            store.setSelection(all);
            if (bare) // the main window asks for the refresh on a new selection
                store.refresh(false);
        },
        Qt::QueuedConnection);
    const bool loaded = waitFor([&] { return shown(before.id, 151); }, 120000);
    const double loadMs = double(load.nsecsElapsed()) / 1e6;
    waitFor([] { return false; }, 300);
    const Stall stall = probe.stop();
    qsizetype points = 0;
    const Comparison &shownComparison = probed == Probed::store ? *store.comparison() : chart->inputs()->comparison;
    for (const ChartSeries &s : shownComparison.series)
        points = std::max(points, s.points.size());
    std::printf("%s, %lld lines of up to %lld points (201 × 10,079 bars served): selection to %s %s%.0f ms; "
                "longest GUI-thread stall %s\n",
                what, (long long)shownComparison.series.size(),
                (long long)points, goal, loaded ? "" : "(NOT DRAWN) ", loadMs, qPrintable(stall.text()));
    std::printf("201 tickers loaded: %s\n", qPrintable(memoryText()));

    if (loaded && !bare && after.resize && app->mainWindow()) {
        // A drag of the window's edge: a new width about every frame.
        MainWindow *window = app->mainWindow();
        const int height = window->height();
        window->resize(1020, height);
        waitFor([] { return false; }, 1000);
        QElapsedTimer drag;
        drag.start();
        const double dragFrom = monotonicSeconds();
        // Each step probed on its own: its longest turn, and the faults and
        // CPU time of the whole step.
        std::vector<Stall> steps;
        LegendCanvas *legendCanvas = window->findChild<LegendCanvas *>();
        const int legendRenders = legendCanvas ? legendCanvas->renders() : 0;
        ComparisonChart *dragged = window->findChild<ComparisonChart *>();
        const int composedAhead = dragged ? dragged->composedAhead() : 0;
        for (int width = 1020; width <= 1920; width += 12) {
            const long faults = threadFaults();
            const qint64 cpu = threadCpuNs();
            probe.start();
            window->resize(width, height);
            waitFor([] { return false; }, 16);
            Stall step = probe.stop();
            step.faults = threadFaults() - faults;
            step.cpu = double(threadCpuNs() - cpu) / 1e6;
            steps.push_back(step);
        }
        const double dragMs = double(drag.nsecsElapsed()) / 1e6;
        if (legendCanvas)
            std::printf("the legend was drawn %d times in the drag\n", legendCanvas->renders() - legendRenders);
        if (dragged)
            std::printf("the chart's picture was drawn off the GUI thread %d times in the drag\n",
                        dragged->composedAhead() - composedAhead);
        // For a profile of the drag alone (perf record -k mono, perf report --time).
        std::printf("the drag ran from %.3f to %.3f s on the monotonic clock\n", dragFrom, monotonicSeconds());
        const auto median = [&](auto field) {
            std::vector<double> values;
            for (const Stall &s : steps)
                values.push_back(double(field(s)));
            std::sort(values.begin(), values.end());
            return values.empty() ? 0.0 : values[values.size() / 2];
        };
        const auto worst = std::max_element(steps.begin(), steps.end(),
                                            [](const Stall &a, const Stall &b) { return a.wall < b.wall; });
        const qsizetype over16 = std::count_if(steps.begin(), steps.end(), [](const Stall &s) { return s.wall > 16; });
        const qsizetype cpuOver16 = std::count_if(steps.begin(), steps.end(), [](const Stall &s) { return s.mostCpu > 16; });
        const double mostCpu = std::max_element(steps.begin(), steps.end(), [](const Stall &a, const Stall &b) {
                                   return a.mostCpu < b.mostCpu;
                               })->mostCpu;
        std::printf("window dragged from 1020 to 1920 wide at %d high in %zu steps (%.0f ms): longest GUI-thread "
                    "stall %.1f ms (its step %.1f ms on the CPU, %ld page faults); per step a longest stall of "
                    "%.1f ms, %.1f ms on the CPU and %.0f page faults (medians); %lld steps stalled over 16 ms\n",
                    height, steps.size(), dragMs, worst->wall, worst->cpu, worst->faults,
                    median([](const Stall &s) { return s.wall; }), median([](const Stall &s) { return s.cpu; }),
                    median([](const Stall &s) { return s.faults; }), (long long)over16);
        std::printf("during the drag the most on the CPU in one turn %.1f ms (median per step %.1f ms); %lld steps "
                    "had a turn over 16 ms on the CPU\n",
                    mostCpu, median([](const Stall &s) { return s.mostCpu; }), (long long)cpuOver16);
        // Which steps, for a profile of those turns alone.
        QStringList heavy;
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].mostCpu > 16)
                heavy.append(QStringLiteral("%1 wide %2 ms (ending at %3 s)")
                                 .arg(1020 + 12 * int(i))
                                 .arg(steps[i].mostCpu, 0, 'f', 1)
                                 .arg(steps[i].mostCpuAt, 0, 'f', 3));
        if (!heavy.isEmpty())
            std::printf("those turns: %s\n", qPrintable(heavy.join(QStringLiteral(", "))));
    }

    if (loaded && probed == Probed::page && switches > 0) {
        const std::optional<SidebarItem> ten = listNamed(QLatin1String("Ten"));
        QStringList stalls;
        for (int i = 0; i < switches; ++i) {
            const QUuid longId = chart->inputs()->comparison.id;
            store.setSelection(ten);
            waitFor([&] { return shown(longId, 5); }, 60000);
            waitFor([] { return false; }, 300);
            const QUuid shortId = chart->inputs()->comparison.id;
            probe.start();
            QMetaObject::invokeMethod(&store, [&] { store.setSelection(all); }, Qt::QueuedConnection);
            waitFor([&] { return shown(shortId, 151); }, 60000);
            waitFor([] { return false; }, 300);
            stalls.append(probe.stop().text());
        }
        std::printf("switching to the loaded 201-ticker list, longest GUI-thread stall per switch: %s\n",
                    qPrintable(stalls.join(QStringLiteral(", "))));
    }
    if (loaded && probed == Probed::page) {
        // Back to the short list: what stays resident.
        const QUuid longId = chart->inputs()->comparison.id;
        store.setSelection(listNamed(QLatin1String("Ten")));
        waitFor([&] { return shown(longId, 5); }, 60000);
        // Past the store's hand-back of freed memory, two seconds after the change.
        waitFor([] { return false; }, 3500);
        std::printf("back on the 10-ticker list: %s\n", qPrintable(memoryText()));
    }
    market.kill();
    market.waitForFinished();
    return loaded ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool probing = argc >= 3 && qstrcmp(argv[1], "--probe") == 0;
    Probed probed = Probed::page;
    After after;
    QList<int> marketCpus;
    for (int i = 3; probing && i < argc; ++i) {
        if (qstrcmp(argv[i], "--chart-only") == 0)
            probed = Probed::chart;
        else if (qstrcmp(argv[i], "--store-only") == 0)
            probed = Probed::store;
        else if (qstrcmp(argv[i], "--switches") == 0 && i + 1 < argc)
            after.switches = std::atoi(argv[++i]);
        else if (qstrcmp(argv[i], "--resize") == 0)
            after.resize = true;
        else if (qstrcmp(argv[i], "--launch-only") == 0)
            after.launchOnly = true;
        else if (qstrcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            const QList<QByteArray> size = QByteArray(argv[++i]).split('x');
            after.window = QSize(size.value(0).toInt(), size.value(1).toInt());
        }
        else if (qstrcmp(argv[i], "--market-cpus") == 0 && i + 1 < argc)
            for (const QByteArray &cpu : QByteArray(argv[++i]).split(','))
                marketCpus.append(cpu.toInt());
    }
    // The heap as the application's main() sets it.
    if (probing)
        keepLargeBlocks();
    QTemporaryDir dir;
    if (probing) {
        // A fresh home: the probe's defaults never touch the user's.
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/share")).toUtf8());
    }
    QApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--line-pictures") == 0)
        return linePictures(QString::fromLocal8Bit(argv[2]), argc >= 4 ? std::max(2, atoi(argv[3])) : 600);
    if (probing)
        return probe(QString::fromLocal8Bit(argv[2]), dir, probed, after, marketCpus);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
