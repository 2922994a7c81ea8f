/*
 * Tests screenshot mode in two layers: parsing of snapshot options from environment variables and
 * short strings, and end-to-end runs where a ScreenshotMode picks a window from a WindowRegistry,
 * may resize and scroll it, waits on its timers, writes a PNG and reports an exit code and error
 * through a callback. Each run goes through the run helper, which builds and schedules the mode.
 * The test then polls the Outcome that the callback fills, while the Qt test loop spins the event
 * loop. Output files land in one temporary directory shared by all test functions.
 */
#include "ui/common/WindowRegistry.h"
#include "ui/shell/ScreenshotMode.h"

#include "support/TestSupport.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// exitCode stays empty until the mode's callback fires, so tests poll it to know the run has
// ended.
struct Outcome {
    std::optional<int> exitCode;
    QString error;
};

// A window of solid colour with a label, so a capture is plainly not blank.
std::unique_ptr<QWidget> makeWindow(const QString &title, QSize size)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    // Without auto-fill the palette's Window colour is not painted, and the capture could come out
    // as one flat colour.
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, QColor(0x20, 0x60, 0xC0));
    window->setPalette(p);
    // The layout is parented to the window, so the label added next becomes the window's child.
    // addScrollArea relies on this layout existing.
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(title));
    window->resize(size);
    return window;
}

// Windows registered in order, owned here; the registry outlives them.
struct Windows {
    // Declared before owned; members are destroyed in reverse order, so the windows go first.
    WindowRegistry registry;
    std::vector<std::unique_ptr<QWidget>> owned;

    // Registration order matters because the mode picks the first visible window of a kind.
    // Passing shown as false lets a test keep a window hidden or add children before showing it.
    QWidget *add(const QString &title, QSize size, WindowKind kind = WindowKind::main, bool shown = true)
    {
        owned.push_back(makeWindow(title, size));
        QWidget *window = owned.back().get();
        registry.add(window, kind);
        if (shown)
            window->show();
        return window;
    }
};

// A scroll area showing a column `height` points tall.
QScrollArea *addScrollArea(QWidget &parent, int height)
{
    // The area's size is fixed and the content has a fixed height, so the vertical range is
    // predictable: its maximum is height minus the viewport height.
    auto *area = new QScrollArea(&parent);
    auto *content = new QWidget;
    content->setFixedSize(200, height);
    area->setWidget(content);
    area->setFixedSize(240, 200);
    parent.layout()->addWidget(area);
    return area;
}

// Samples every third pixel in both directions against the top-left pixel; one differing sample
// means the capture has content.
bool isBlank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

// The temporary directory lives as long as the test object, so files written by one test function
// stay visible to later ones.
class TestScreenshotMode : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The second timing field is the capture wait and the third the scroll-settle wait, as the
    // timer intervals checked below show. The mode is parented to the test object, so it is not
    // deleted when a test function returns. The returned pointer lets tests find its child timers.
    ScreenshotMode *run(SnapshotOptions options, WindowRegistry &registry, Outcome &outcome,
                        ScreenshotMode::Timing timing = {0, 20, 20})
    {
        auto *mode = new ScreenshotMode(
            std::move(options), registry, timing,
            [&outcome](int code, const QString &error) {
                outcome.exitCode = code;
                outcome.error = error;
            },
            this);
        mode->schedule();
        return mode;
    }

private slots:
    // With no snapshot variable there are no options. The variable being present, even empty,
    // enables the mode, with window defaulting to "main" and no size or scroll.
    void readsTheEnvironment()
    {
        QProcessEnvironment env;
        QVERIFY(!SnapshotOptions::fromEnvironment(env));

        env.insert(u"KESTRELVIEW_SNAPSHOT"_s, QString());
        auto options = SnapshotOptions::fromEnvironment(env);
        QVERIFY(options);
        QCOMPARE(options->path, QString());
        QCOMPARE(options->window, u"main"_s);
        QVERIFY(!options->size && !options->scroll);

        env.insert(u"KESTRELVIEW_SNAPSHOT"_s, u"/tmp/a.png"_s);
        env.insert(u"KESTRELVIEW_SNAPSHOT_SIZE"_s, u"1400x900"_s);
        env.insert(u"KESTRELVIEW_SNAPSHOT_WINDOW"_s, u"tour"_s);
        env.insert(u"KESTRELVIEW_SNAPSHOT_SCROLL"_s, u"bottom"_s);
        options = SnapshotOptions::fromEnvironment(env);
        QCOMPARE(options->path, u"/tmp/a.png"_s);
        QCOMPARE(options->size, QSize(1400, 900));
        QCOMPARE(options->window, u"tour"_s);
        QCOMPARE(options->scroll, SnapshotScroll{.toBottom = true});
    }

    // Rows pin the rules: the text splits on lowercase x, empty and word pieces are dropped, and
    // exactly two numbers must remain. Fractions round to nearest, so 800.4 becomes 800 and 600.6
    // becomes 601. Zero, negative, non-finite and 1e9 are rejected, while 16384 is accepted.
    void parsesSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QSize>>("size");
        const std::optional<QSize> none;
        QTest::newRow("pair") << u"1400x900"_s << std::optional(QSize(1400, 900));
        QTest::newRow("empty pieces dropped") << u"1400xx900"_s << std::optional(QSize(1400, 900));
        QTest::newRow("leading and trailing x") << u"x1400x900x"_s << std::optional(QSize(1400, 900));
        QTest::newRow("fractions rounded") << u"800.4x600.6"_s << std::optional(QSize(800, 601));
        QTest::newRow("word pieces dropped") << u"1400xbigx900"_s << std::optional(QSize(1400, 900));
        QTest::newRow("one number") << u"1400"_s << none;
        QTest::newRow("three numbers") << u"1400x900x2"_s << none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("blank around a number") << u" 1400x900"_s << none;
        QTest::newRow("trailing letters") << u"1400pxx900"_s << none;
        QTest::newRow("not a number") << u"nanx900"_s << none;
        QTest::newRow("infinite") << u"infx900"_s << none;
        QTest::newRow("zero") << u"0x900"_s << none;
        QTest::newRow("negative") << u"-1400x900"_s << none;
        QTest::newRow("huge") << u"1e9x900"_s << none;
        QTest::newRow("upper bound") << u"16384x16384"_s << std::optional(QSize(16384, 16384));
        QTest::newRow("capital X is not a separator") << u"1400X900"_s << none;
    }
    void parsesSizes()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QSize>, size);
        QCOMPARE(SnapshotOptions::parseSize(text), size);
    }

    // Only lowercase "bottom" sets toBottom. Otherwise a finite, non-negative number with no
    // blanks becomes the offset, and anything else yields offset 0 with toBottom false.
    void parsesScrolls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<double>("offset");
        QTest::newRow("bottom") << u"bottom"_s << true << 0.0;
        QTest::newRow("points") << u"400"_s << false << 400.0;
        QTest::newRow("fraction") << u"12.5"_s << false << 12.5;
        QTest::newRow("word") << u"down"_s << false << 0.0;
        QTest::newRow("Bottom is a word") << u"Bottom"_s << false << 0.0;
        QTest::newRow("not a number") << u"nan"_s << false << 0.0;
        QTest::newRow("infinite") << u"inf"_s << false << 0.0;
        QTest::newRow("negative") << u"-50"_s << false << 0.0;
        QTest::newRow("trailing blank") << u"400 "_s << false << 0.0;
    }
    void parsesScrolls()
    {
        QFETCH(QString, text);
        QFETCH(bool, bottom);
        QFETCH(double, offset);
        // SnapshotScroll's aggregate order is toBottom, then offset.
        QCOMPARE(SnapshotOptions::parseScroll(text), (SnapshotScroll{bottom, offset}));
    }

    // The hidden main window is registered first, so "main" must skip it and capture the 420x260
    // one. Both runs share one registry, one after the other.
    void capturesTheFirstVisibleWindowOfTheKindAndEnds()
    {
        Windows windows;
        windows.add(u"hidden main"_s, {300, 200}, WindowKind::main, false);
        windows.add(u"main"_s, {420, 260});
        windows.add(u"tour"_s, {500, 300}, WindowKind::tour);

        for (const auto &[kind, expected] : {std::pair(u"main"_s, QSize(420, 260)), std::pair(u"tour"_s, QSize(500, 300))}) {
            const QString path = m_dir.filePath(kind + u".png"_s);
            Outcome outcome;
            run({.path = path, .window = kind}, windows.registry, outcome);
            // Polling keeps the event loop turning so the mode's timers can fire; ten seconds is
            // the upper limit.
            QTRY_VERIFY_WITH_TIMEOUT(outcome.exitCode, 10000);
            QCOMPARE(*outcome.exitCode, 0);
            QVERIFY(outcome.error.isEmpty());
            const QImage image(path);
            QCOMPARE(image.size(), expected);
            QVERIFY(!isBlank(image));
        }
    }

    // With a 600 ms capture wait, nothing is written straight after schedule: the captureWait
    // timer is running and no exit code is set yet.
    void waitsForTheCaptureTime()
    {
        Windows windows;
        windows.add(u"main"_s, {300, 200});
        Outcome outcome;
        const ScreenshotMode *mode = run({.path = m_dir.filePath(u"late.png"_s)}, windows.registry, outcome, {0, 600, 0});
        const auto *capture = mode->findChild<QTimer *>(u"captureWait"_s);
        QVERIFY(capture && capture->isActive());
        QCOMPARE(capture->interval(), 600);
        QVERIFY(!outcome.exitCode);
        QVERIFY(!QFile::exists(m_dir.filePath(u"late.png"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.exitCode, 10000);
        QCOMPARE(*outcome.exitCode, 0);
    }

    // Only the first visible window of the requested kind is resized, and it is moved to the
    // origin, here from 50,40 to 0,0. Windows of other kinds and hidden ones keep 300x200.
    void resizesTheFirstVisibleWindowOnlyForTwoNumbers()
    {
        Windows windows;
        QWidget *hidden = windows.add(u"hidden"_s, {300, 200}, WindowKind::main, false);
        QWidget *first = windows.add(u"first"_s, {300, 200}, WindowKind::tour);
        QWidget *second = windows.add(u"second"_s, {300, 200});
        first->move(50, 40);

        Outcome outcome;
        SnapshotOptions options{.path = m_dir.filePath(u"sized.png"_s),
                                .size = SnapshotOptions::parseSize(u"640x480"),
                                .window = u"tour"_s};
        run(options, windows.registry, outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.exitCode, 10000);
        QCOMPARE(first->size(), QSize(640, 480));
        QCOMPARE(first->pos(), QPoint(0, 0));
        QCOMPARE(second->size(), QSize(300, 200));
        QCOMPARE(hidden->size(), QSize(300, 200));
        QCOMPARE(QImage(options.path).size(), QSize(640, 480));

        Outcome unsized;
        // "640" parses to no size, so the second run must leave the window at the 300x200 it is
        // reset to just below.
        options.size = SnapshotOptions::parseSize(u"640");
        options.path = m_dir.filePath(u"unsized.png"_s);
        first->resize(300, 200);
        run(options, windows.registry, unsized);
        QTRY_VERIFY_WITH_TIMEOUT(unsized.exitCode, 10000);
        QCOMPARE(first->size(), QSize(300, 200));
    }

    // Three ways to find no window: no tour registered, a kind name the registry does not use, and
    // a main window that is never shown.
    void failsLoudlyWithoutAWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no tour open") << u"tour"_s;
        QTest::newRow("unknown kind") << u"dialog"_s;
        QTest::newRow("only hidden windows") << u"main"_s;
    }
    void failsLoudlyWithoutAWindow()
    {
        QFETCH(QString, kind);
        Windows windows;
        // Shown unless the requested kind is main, which makes the "only hidden windows" row.
        windows.add(u"main"_s, {300, 200}, WindowKind::main, kind != u"main");
        const QString path = m_dir.filePath(u"none-"_s + kind + u".png"_s);
        Outcome outcome;
        run({.path = path, .window = kind}, windows.registry, outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.exitCode, 10000);
        QCOMPARE(*outcome.exitCode, 1);
        // The error must quote the requested kind and fit on one line, and no file may be written.
        QVERIFY2(outcome.error.contains(u'"' + kind + u'"'), qPrintable(outcome.error));
        QVERIFY(!outcome.error.contains(u'\n'));
        QVERIFY(!QFile::exists(path));
    }

    void failsLoudlyWhenTheFileCannotBeWritten_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("a folder") << m_dir.path();
        QTest::newRow("below a file") << m_dir.filePath(u"plain-file/shot.png"_s);
        QTest::newRow("empty path") << QString();
    }
    void failsLoudlyWhenTheFileCannotBeWritten()
    {
        QFETCH(QString, path);
        // Created for every row so the "below a file" path has a regular file where a folder is
        // needed.
        QFile plain(m_dir.filePath(u"plain-file"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        Windows windows;
        windows.add(u"main"_s, {300, 200});
        Outcome outcome;
        run({.path = path}, windows.registry, outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.exitCode, 10000);
        QCOMPARE(*outcome.exitCode, 1);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY(!outcome.error.contains(u'\n'));
        // For the folder row the path still exists as a directory, so the check is only that no
        // regular file appeared there.
        QVERIFY(!QFileInfo(path).isFile());
    }

    // Expects depth-first pre-order: outer, then nested inside outer's content, then the later
    // sibling.
    void listsScrollViewsDepthFirst()
    {
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        auto *outer = new QScrollArea;
        auto *inner = new QWidget;
        auto *innerLayout = new QVBoxLayout(inner);
        auto *nested = new QScrollArea;
        innerLayout->addWidget(nested);
        outer->setWidget(inner);
        auto *after = new QScrollArea;
        layout->addWidget(outer);
        layout->addWidget(after);

        const auto views = ScreenshotMode::scrollViews(&root);
        QCOMPARE(views.size(), 3);
        QCOMPARE(views[0], outer);
        QCOMPARE(views[1], nested);
        QCOMPARE(views[2], after);
        // The root itself is listed first when it is a scroll area.
        QCOMPARE(ScreenshotMode::scrollViews(outer).first(), outer);
    }

    void scrollsTheTallestScrollView_data()
    {
        QTest::addColumn<QString>("value");
        // Rows of -1 resolve to the scroll bar's maximum once the layout is known.
        QTest::addColumn<int>("expected"); // -1: the end
        QTest::newRow("bottom") << u"bottom"_s << -1;
        QTest::newRow("points") << u"400"_s << 400;
        QTest::newRow("beyond the end") << u"99999"_s << -1;
        // "lots" parses to offset 0, which moves the tallest view from the 100 set below back to
        // 0. This proves the value is applied rather than left alone.
        QTest::newRow("not a number") << u"lots"_s << 0;
    }
    void scrollsTheTallestScrollView()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        Windows windows;
        // Added hidden so the scroll areas join the layout before the first show.
        QWidget *main = windows.add(u"main"_s, {600, 700}, WindowKind::main, false);
        auto *shorter = addScrollArea(*main, 900);
        auto *tallest = addScrollArea(*main, 2000);
        auto *equal = addScrollArea(*main, 2000);
        main->show();
        // Starting away from 0 shows that the mode sets the value rather than leaving it.
        tallest->verticalScrollBar()->setValue(100);

        Outcome outcome;
        run({.path = m_dir.filePath(u"scrolled.png"_s), .scroll = SnapshotOptions::parseScroll(value)},
            windows.registry, outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.exitCode, 10000);
        QCOMPARE(*outcome.exitCode, 0);
        // The end depends on the viewport height: 2000 minus whatever is left of the fixed 200
        // after the frame.
        const int end = tallest->verticalScrollBar()->maximum();
        QCOMPARE(end, 2000 - tallest->viewport()->height());
        QCOMPARE(tallest->verticalScrollBar()->value(), expected < 0 ? end : expected);
        QCOMPARE(shorter->verticalScrollBar()->value(), 0);
        // equal ties tallest at 2000 but comes later in depth-first order, so the first of equal
        // height wins and equal stays at 0.
        QCOMPARE(equal->verticalScrollBar()->value(), 0);
    }

    void scrollWaitsToSettleOnlyWhenThereIsAScrollView()
    {
        Windows plain;
        plain.add(u"plain"_s, {300, 200});
        Outcome outcome;
        // A settle time far beyond the test's patience: only an immediate capture ends in time.
        run({.path = m_dir.filePath(u"plain.png"_s), .scroll = SnapshotScroll{.toBottom = true}}, plain.registry, outcome,
            {0, 10, 600000});
        // With no scroll view there is nothing to settle, so this finishes within the poll even
        // though a scroll was asked for.
        QTRY_VERIFY_WITH_TIMEOUT(outcome.exitCode, 10000);
        QCOMPARE(*outcome.exitCode, 0);

        Windows scrolled;
        QWidget *window = scrolled.add(u"scrolled"_s, {300, 400}, WindowKind::main, false);
        addScrollArea(*window, 1000);
        window->show();
        Outcome waiting;
        const ScreenshotMode *mode = run({.path = m_dir.filePath(u"waiting.png"_s), .scroll = SnapshotScroll{.toBottom = true}},
                                         scrolled.registry, waiting, {0, 10, 600000});
        // Captured and scrolled, it waits for the scroll to settle.
        QTRY_VERIFY_WITH_TIMEOUT(mode->findChild<QTimer *>(u"scrollSettleWait"_s), 10000);
        QVERIFY(mode->findChild<QTimer *>(u"scrollSettleWait"_s)->isActive());
        QCOMPARE(mode->findChild<QTimer *>(u"scrollSettleWait"_s)->interval(), 600000);
        // The run has not ended; it is still inside the ten-minute settle wait.
        QVERIFY(!waiting.exitCode);
    }
};

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestScreenshotMode)
#include "tst_screenshotmode.moc"
