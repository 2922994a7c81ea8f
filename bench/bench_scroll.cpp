// Scrolling the loaded page: the whole application over the fake market
// with a 201-ticker 40-year list loaded, the rankings table or the grid in
// view, one wheel notch (60 px) at a time, down through the table and back
// up. A frame is the wheel event's handling and the repaint it asks for,
// through the offscreen platform's backing store. Reported per window size
// and tab: the median and 95th-percentile frame ("median_ms", "p95_ms"),
// the same of the process's CPU time in it ("cpu_median_ms", "cpu_p95_ms":
// on a busy machine the wall time also holds waits for a core) and of the
// GUI thread's alone ("gui_cpu_median_ms", "gui_cpu_p95_ms"), the GUI
// thread's largest CPU time between two notches, while the event loop runs
// as between a real wheel's notches ("between_cpu_max_ms"), the GUI
// thread's page faults per frame ("faults") and the pixels a notch moved
// ("step").
//
// BM_PeriodChange: the same page switched between two periods, the GUI
// thread's CPU time from the switch until the page shows the new period
// ("gui_cpu_median_ms"), with no screen reader (read 0) or with one that
// has read every line and cell of the rankings table and every legend chip
// (read 1), and the change events that reader was sent per switch ("told").
//
// BM_HoverMove: on the same page with one ticker pinned, the hover moved
// from ticker to ticker (as the pointer moves it along the chart's lines or
// the legend's chips), the GUI thread's CPU time per move with its posted
// events, with no screen reader or one that has read every line, cell and
// chip (read 0 or 1), the legend collapsed or showing all its chips (all 0
// or 1), and the change events sent per move ("told_per_move").
//
// Run with --pictures DIR [--window WxH] to save the window instead: the
// page's top, the rankings table and the grid, scrolled a few notches; for
// comparing how the page looks before and after a change (set
// KESTRELVIEW_APPEARANCE=dark for the dark look). Each picture is told with
// how far what scrolling left on screen differs from the window drawn afresh.
#include "EventLoop.h"
#include "Pictures.h"
#include "support/FakeMarket.h"
#include "model/ChartFocus.h"
#include "store/Store.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/chart/LegendView.h"
#include "ui/page/ComparisonView.h"
#include "ui/rankings/RankingTable.h"
#include "ui/rankings/RankedLinesCanvas.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QUuid>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

using namespace kv;

namespace {

void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The application with the long list shown, made once.
class Page {
public:
    // Made at first use; gone with forget(), before the application.
    static Page &shared()
    {
        if (!instance())
            instance().reset(new Page);
        return *instance();
    }
    static void forget() { instance().reset(); }

    bool ready() const { return m_view != nullptr; }
    MainWindow *window() const { return m_app->mainWindow(); }
    Store *store() const { return &m_app->store(); }
    ComparisonView *view() const { return m_view; }

    void show(QSize size, RankingsTab tab)
    {
        window()->resize(size);
        m_view->setRankingsTab(tab);
        settle(800);
        // On a busy machine the page may still be laying itself out.
        waitFor(
            [this] {
                const auto canvases = m_view->findChildren<RankedLinesCanvas *>();
                for (const RankedLinesCanvas *canvas : canvases)
                    if (canvas->isVisible() && canvas->height() == canvas->contentHeight())
                        return m_view->scrollArea()->verticalScrollBar()->maximum() > canvas->height() / 2;
                return false;
            },
            10000);
        settle(200);
    }

private:
    Page() : m_market(test::FakeMarket::Options{.now = QDateTime(QDate(2025, 6, 18), QTime(20, 0), QTimeZone::utc())})
    {
        if (!m_market.listen())
            return;
        QStringList tickers;
        for (const test::SampleTicker &t : m_market.data().universe())
            if (t.symbol != QLatin1String("SPY") && tickers.size() < 200)
                tickers.append(t.symbol);
        const QJsonObject list{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                               {QStringLiteral("name"), QStringLiteral("All")},
                               {QStringLiteral("tickers"), QJsonArray::fromStringList(tickers)},
                               {QStringLiteral("benchmark"), QStringLiteral("SPY")},
                               {QStringLiteral("preset"), QStringLiteral("40Y")},
                               {QStringLiteral("createdAt"), 1},
                               {QStringLiteral("lastModifiedAt"), 1},
                               {QStringLiteral("lastAccessedAt"), 1}};
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        QFile file(data + QStringLiteral("/lists.json"));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QJsonDocument(QJsonArray{list}).toJson());
        file.close();
        const QByteArray origin = m_market.origin().toString().toUtf8();
        qputenv("KESTRELVIEW_API", origin);
        qputenv("KESTRELVIEW_WEB", origin);
        qputenv("KESTRELVIEW_DATA_DIR", data.toUtf8());
        m_app = std::make_unique<AppDelegate>();
        m_app->applicationDidFinishLaunching();
        Store &store = m_app->store();
        const bool loaded = waitFor(
            [&] {
                return window() && store.comparison() && store.comparison()->series.size() >= 151 && !store.isLoading();
            },
            120000);
        if (!loaded) {
            std::fprintf(stderr, "the 201-ticker list did not load\n");
            return;
        }
        settle(1500);
        m_view = window()->findChild<ComparisonView *>();
    }

    static std::unique_ptr<Page> &instance()
    {
        static std::unique_ptr<Page> page;
        return page;
    }

    QTemporaryDir m_dir;
    test::FakeMarket m_market;
    std::unique_ptr<AppDelegate> m_app;
    ComparisonView *m_view = nullptr;
};

// The process's time on the CPU (every thread: the raster engine hands
// large fills to a pool), in nanoseconds.
qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The GUI thread's own time on the CPU, in nanoseconds: what a busy
// machine does not stretch.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The GUI thread's minor page faults so far: memory the system hands over
// anew, costly on some machines.
long threadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1))];
}

// A wheel notch at `global` over `widget`, passed on to its parents until
// one takes it, as the application passes on one from the window system.
void turnWheel(QWidget *widget, QPoint global, int notch)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        QWheelEvent wheel(QPointF(w->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        if (wheel.isAccepted() || w->isWindow())
            return;
    }
}

// The rankings canvas the tab shows.
RankedLinesCanvas *shownCanvas(const ComparisonView &view)
{
    for (RankedLinesCanvas *canvas : view.findChildren<RankedLinesCanvas *>())
        if (canvas->isVisible())
            return canvas;
    return nullptr;
}

void BM_ScrollStep(benchmark::State &state)
{
    Page &page = Page::shared();
    if (!page.ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    const QSize size(int(state.range(0)), int(state.range(1)));
    const auto tab = RankingsTab(state.range(2));
    page.show(size, tab);
    ComparisonView &view = *page.view();
    QScrollArea &area = *view.scrollArea();
    QWidget &viewport = *area.viewport();
    QScrollBar &bar = *area.verticalScrollBar();
    RankedLinesCanvas *canvas = shownCanvas(view);
    if (!canvas) {
        state.SkipWithError("no rankings view shown");
        return;
    }
    // From the table's top to where its last line shows.
    const int top = std::min(bar.maximum(), canvas->mapTo(area.widget(), QPoint()).y());
    const int bottom = std::clamp(canvas->mapTo(area.widget(), QPoint(0, canvas->height())).y() - viewport.height(),
                                  top, bar.maximum());
    bar.setValue(top);
    settle(300);
    PaintCounter counter;
    canvas->installEventFilter(&counter);
    std::vector<double> frames, cpu, guiCpu, idleCpu;
    const long faultsBefore = threadFaults();
    int notch = -120; // down
    int moved = 0;
    for (auto _ : state) {
        if (bar.value() >= bottom)
            notch = 120;
        else if (bar.value() <= top)
            notch = -120;
        // Over the table, as a wheel turned with the pointer on it.
        const QPoint at = viewport.rect().center();
        QWidget *target = viewport.childAt(at);
        if (!target)
            target = &viewport;
        const int before = bar.value();
        const int paints = counter.paints;
        const qint64 cpuBefore = processCpuNs();
        const qint64 guiBefore = threadCpuNs();
        QElapsedTimer clock;
        clock.start();
        turnWheel(target, viewport.mapToGlobal(at), notch);
        QCoreApplication::sendPostedEvents();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (bar.value() == before) {
            state.SkipWithError("a notch did not scroll the page");
            break;
        }
        cpu.push_back(double(processCpuNs() - cpuBefore) / 1e6);
        guiCpu.push_back(double(threadCpuNs() - guiBefore) / 1e6);
        if (counter.paints == paints && bar.value() != before) {
            // A repaint paced by a timer would not be timed here.
            state.SkipWithError("the step was not painted at once");
            break;
        }
        moved = std::abs(bar.value() - before);
        frames.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
        // Between notches the event loop runs, as it does between a real
        // wheel's notches (some 15 ms apart when spun fast); untimed, but
        // its GUI-thread CPU time is told.
        const qint64 idleBefore = threadCpuNs();
        settle(15);
        idleCpu.push_back(double(threadCpuNs() - idleBefore) / 1e6);
    }
    canvas->removeEventFilter(&counter);
    state.counters["median_ms"] = quantile(frames, 0.5);
    state.counters["p95_ms"] = quantile(frames, 0.95);
    state.counters["cpu_median_ms"] = quantile(cpu, 0.5);
    state.counters["cpu_p95_ms"] = quantile(cpu, 0.95);
    state.counters["gui_cpu_median_ms"] = quantile(guiCpu, 0.5);
    state.counters["gui_cpu_p95_ms"] = quantile(guiCpu, 0.95);
    state.counters["between_cpu_max_ms"] = quantile(idleCpu, 1.0);
    state.counters["step"] = moved;
    state.counters["faults"] = benchmark::Counter(double(threadFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = viewport.devicePixelRatioF();
}

void sizesAndTabs(benchmark::internal::Benchmark *b)
{
    for (const auto &[w, h] : {std::pair{1320, 860}, std::pair{1920, 1200}})
        for (RankingsTab tab : {RankingsTab::metrics, RankingsTab::multiPeriod})
            b->Args({w, h, int(tab)});
}
BENCHMARK(BM_ScrollStep)->Apply(sizesAndTabs)->ArgNames({"w", "h", "tab"})->Iterations(200)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Makes every item of `view` an object, as a reader that read them all.
void readAll(QWidget *view)
{
    auto *painted = dynamic_cast<a11y::PaintedViewAccessible *>(QAccessible::queryAccessibleInterface(view));
    if (!painted)
        return;
    for (int row = 0; row < painted->itemCount(); ++row) {
        painted->item({row});
        for (int cell = 0; cell < painted->cellCount(row); ++cell)
            painted->item({row, cell});
    }
}

void BM_PeriodChange(benchmark::State &state)
{
    Page &page = Page::shared();
    if (!page.ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    page.show(QSize(1320, 860), RankingsTab::metrics);
    Store &store = *page.store();
    int told = 0;
    const bool reader = state.range(0) != 0;
    if (reader)
        a11y::observeAnnouncements([&told](QAccessibleEvent *) { ++told; });
    std::vector<double> guiCpu;
    const std::array<Timeframe, 2> periods{Timeframe::twentyYear, Timeframe::fortyYear};
    size_t next = 0;
    for (auto _ : state) {
        if (reader) {
            readAll(page.view()->findChild<RankingTable *>());
            readAll(page.view()->findChild<TickerLegend *>());
        }
        told = 0;
        const QUuid before = store.comparison()->id;
        const qint64 guiBefore = threadCpuNs();
        QElapsedTimer clock;
        clock.start();
        store.setTimeframe(periods[next]);
        next = 1 - next;
        const bool shown = waitFor(
            [&] { return !store.isLoading() && store.comparison() && store.comparison()->id != before; }, 60000);
        QCoreApplication::sendPostedEvents();
        guiCpu.push_back(double(threadCpuNs() - guiBefore) / 1e6);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!shown) {
            state.SkipWithError("the period did not load");
            break;
        }
        settle(300);
    }
    a11y::observeAnnouncements({});
    state.counters["gui_cpu_median_ms"] = quantile(guiCpu, 0.5);
    state.counters["gui_cpu_p95_ms"] = quantile(guiCpu, 0.95);
    state.counters["told"] = told;
}
BENCHMARK(BM_PeriodChange)->ArgName("read")->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HoverMove(benchmark::State &state)
{
    Page &page = Page::shared();
    if (!page.ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    page.show(QSize(1320, 860), RankingsTab::metrics);
    ChartFocus &focus = page.view()->focus();
    auto *legend = page.view()->findChild<TickerLegend *>();
    const bool all = state.range(1) != 0;
    legend->setExpanded(all);
    QStringList tickers;
    for (const LegendEntry &entry : legend->entries())
        if (!entry.isBenchmark)
            tickers.append(entry.ticker);
    if (tickers.size() < 2) {
        state.SkipWithError("no chips");
        return;
    }
    focus.setPinned({tickers.first()});
    settle(300);
    int told = 0;
    const bool reader = state.range(0) != 0;
    if (reader) {
        readAll(page.view()->findChild<RankingTable *>());
        readAll(page.view()->findChild<TickerLegend *>());
        a11y::observeAnnouncements([&told](QAccessibleEvent *) { ++told; });
    }
    std::vector<double> guiCpu;
    qsizetype next = 1;
    for (auto _ : state) {
        const qint64 guiBefore = threadCpuNs();
        QElapsedTimer clock;
        clock.start();
        focus.setHovered(tickers.at(next));
        QCoreApplication::sendPostedEvents();
        guiCpu.push_back(double(threadCpuNs() - guiBefore) / 1e6);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        next = next + 1 < tickers.size() ? next + 1 : 1;
    }
    a11y::observeAnnouncements({});
    focus.reset();
    legend->setExpanded(false);
    settle(300);
    state.counters["gui_cpu_median_ms"] = quantile(guiCpu, 0.5);
    state.counters["gui_cpu_p95_ms"] = quantile(guiCpu, 0.95);
    state.counters["told_per_move"] = double(told) / double(std::max<size_t>(1, guiCpu.size()));
}
BENCHMARK(BM_HoverMove)
    ->ArgNames({"read", "all"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Saves the window at the page's top and in its rankings, a few notches apart.
int pictures(const QString &dir, QSize size)
{
    Page &page = Page::shared();
    if (!page.ready())
        return 1;
    QDir().mkpath(dir);
    const QString look = qEnvironmentVariable("KESTRELVIEW_APPEARANCE", QStringLiteral("light"));
    const QString prefix = QStringLiteral("%1/%2x%3-%4-").arg(dir).arg(size.width()).arg(size.height()).arg(look);
    for (RankingsTab tab : {RankingsTab::metrics, RankingsTab::multiPeriod}) {
        page.show(size, tab);
        QScrollArea &area = *page.view()->scrollArea();
        QScrollBar &bar = *area.verticalScrollBar();
        const RankedLinesCanvas *canvas = shownCanvas(*page.view());
        const int top = canvas ? std::min(bar.maximum(), canvas->mapTo(area.widget(), QPoint()).y()) : 0;
        const QString name = tab == RankingsTab::metrics ? QStringLiteral("table") : QStringLiteral("grid");
        const QList<std::pair<QString, int>> places{{QStringLiteral("top"), 0},
                                                    {name, top},
                                                    {name + QStringLiteral("-down"), top + 5 * 60}};
        for (const auto &[place, value] : places) {
            if (tab == RankingsTab::multiPeriod && place == QLatin1String("top"))
                continue;
            // Scrolled a notch at a time, as a wheel does, and painted as it goes.
            while (bar.value() != std::clamp(value, 0, bar.maximum())) {
                const int next = bar.value() < value ? std::min(value, bar.value() + 60) : std::max(value, bar.value() - 60);
                bar.setValue(next);
                QCoreApplication::sendPostedEvents();
                settle(20);
            }
            // What the steps left in the window's backing store, and the
            // window drawn afresh: a step that painted too little shows.
            QCoreApplication::sendPostedEvents();
            const QImage shown = page.window()->screen()->grabWindow(page.window()->winId()).toImage();
            const QImage fresh = page.window()->grab().toImage();
            settle(400);
            page.window()->grab().toImage().save(prefix + place + QStringLiteral(".png"));
            std::printf("%s: largest difference between the scrolled and the fresh picture %d\n",
                        qPrintable(prefix + place), largestDifference(shown, fresh));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A fresh home: the run never touches the user's defaults.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toUtf8());
    QApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--pictures") == 0) {
        QSize size(1320, 860);
        if (argc >= 5 && qstrcmp(argv[3], "--window") == 0) {
            const QList<QByteArray> parts = QByteArray(argv[4]).split('x');
            size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
        }
        const int result = pictures(QString::fromLocal8Bit(argv[2]), size);
        Page::forget();
        return result;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Page::forget();
    return 0;
}
