/*
 * Runs an automated screenshot. SnapshotOptions reads the request from the process environment.
 * ScreenshotMode then starts two timers. The first resizes a window when a size was asked for, and
 * the second captures the requested window. Before capturing, it may scroll the tallest scroll
 * area and wait for the scroll to settle. The window is grabbed, encoded as PNG in memory and
 * written to the path atomically. Every outcome ends through the single `m_finish` callback, which
 * gets status 0 on success or 1 with a one-line reason.
 */
#include "ui/shell/ScreenshotMode.h"

#include "model/AtomicFile.h"
#include "model/StrictNumber.h"
#include "ui/common/NamedTimer.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

namespace kv {

namespace {

// Tells an absent variable (nullopt) apart from one set to an empty string (an empty QString).
std::optional<QString> variable(const QProcessEnvironment &environment, const QString &name)
{
    if (!environment.contains(name))
        return std::nullopt;
    return environment.value(name);
}

// The height of what a scroll area shows, in its scroll bar's units; a
// QScrollArea without a widget shows nothing.
int documentHeight(QAbstractScrollArea *area)
{
    if (auto *scrollArea = qobject_cast<QScrollArea *>(area); scrollArea && !scrollArea->widget())
        return 0;
    // The scroll range plus the visible height. For example, a maximum of 400 and a viewport of
    // 600 give 1000. A view whose content fits has a maximum of 0, so its height is just the
    // viewport's.
    return area->verticalScrollBar()->maximum() + area->viewport()->height();
}

} // namespace

std::optional<SnapshotOptions> SnapshotOptions::fromEnvironment(const QProcessEnvironment &environment)
{
    const auto path = variable(environment, QStringLiteral("KESTRELVIEW_SNAPSHOT"));
    // Only the presence of the path variable turns the mode on; the other variables just refine
    // the request.
    if (!path)
        return std::nullopt;
    SnapshotOptions options;
    options.path = *path;
    if (const auto size = variable(environment, QStringLiteral("KESTRELVIEW_SNAPSHOT_SIZE")))
        options.size = parseSize(*size);
    if (const auto window = variable(environment, QStringLiteral("KESTRELVIEW_SNAPSHOT_WINDOW")))
        options.window = *window;
    if (const auto scroll = variable(environment, QStringLiteral("KESTRELVIEW_SNAPSHOT_SCROLL")))
        options.scroll = parseScroll(*scroll);
    return options;
}

std::optional<QSize> SnapshotOptions::parseSize(QStringView text)
{
    QList<double> numbers;
    // For example, "1400x900" gives the numbers 1400 and 900, while "x900" and "1400xx" each leave
    // a single number.
    for (QStringView piece : text.split(u'x', Qt::SkipEmptyParts))
        if (const auto number = parseFiniteNumber(piece))
            numbers.append(*number);
    if (numbers.size() != 2)
        return std::nullopt;
    for (double side : numbers)
        if (side < 1 || side > maxSide)
            return std::nullopt;
    // Fractional sides are rounded, so "1400.6x900" gives 1401×900.
    return QSize(qRound(numbers[0]), qRound(numbers[1]));
}

SnapshotScroll SnapshotOptions::parseScroll(QStringView text)
{
    // The match is exact and case-sensitive, so "Bottom" falls through to number parsing and
    // scrolls to the top.
    if (text == u"bottom")
        return {.toBottom = true};
    const auto offset = parseFiniteNumber(text);
    // "250" gives an offset of 250. "-5", "0" and "abc" all give offset 0, which is the top.
    return {.offset = offset && *offset > 0 ? *offset : 0};
}

// Uses the default Timing and ends the run through exitApplication, which quits the event loop.
ScreenshotMode::ScreenshotMode(SnapshotOptions options, WindowRegistry &windows, QObject *parent)
    : ScreenshotMode(std::move(options), windows, Timing{}, exitApplication, parent)
{
}

ScreenshotMode::ScreenshotMode(SnapshotOptions options, WindowRegistry &windows, Timing timing, Finish finish,
                               QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_windows(windows), m_timing(timing),
      m_finish(std::move(finish))
{
}

void ScreenshotMode::schedule()
{
    using std::chrono::milliseconds;
    if (m_options.size)
        startNamedSingleShot(this, QStringLiteral("resizeWait"), milliseconds(m_timing.resizeMs), [this] { resize(); },
                             Qt::PreciseTimer);
    startNamedSingleShot(this, QStringLiteral("captureWait"), milliseconds(m_timing.captureMs), [this] { capture(); },
                         Qt::PreciseTimer);
}

QList<QAbstractScrollArea *> ScreenshotMode::scrollViews(QWidget *view)
{
    QList<QAbstractScrollArea *> found;
    // A null view gives an empty list.
    if (!view)
        return found;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(view))
        found.append(area);
    for (QObject *child : view->children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow())
            found.append(scrollViews(widget));
    return found;
}

void ScreenshotMode::exitApplication(int exitCode, const QString &error)
{
    if (!error.isEmpty()) {
        std::fprintf(stderr, "kestrelview: %s\n", qPrintable(error));
        // Flushed before exiting, so the reason reaches the reader even if the process ends right
        // after.
        std::fflush(stderr);
    }
    QCoreApplication::exit(exitCode);
}

void ScreenshotMode::resize()
{
    // The tour stands in the main window's tab group, whose frame it shares:
    // when the tour is the window captured, it is the one resized.
    QWidget *window = m_options.window == rawValue(WindowKind::tour) ? m_windows.firstVisible(WindowKind::tour) : nullptr;
    if (!window)
        window = m_windows.firstVisible();
    if (!window || !m_options.size)
        return;
    // Moving the window to the origin before resizing keeps the resized window at a known position
    // on the screen.
    window->move(0, 0);
    window->resize(*m_options.size);
    // Activating the layout makes children take their new geometry now, and repaint() draws them
    // before the capture timer fires.
    if (QLayout *layout = window->layout())
        layout->activate();
    window->repaint();
}

void ScreenshotMode::capture()
{
    const auto kind = windowKindFromRaw(m_options.window);
    // A window name that maps to no known kind also ends up in the failure below.
    QWidget *window = kind ? m_windows.firstVisible(*kind) : nullptr;
    if (!window) {
        fail(QStringLiteral("screenshot: no visible \"%1\" window to capture").arg(m_options.window));
        return;
    }
    // The settle wait applies only when scrolling was requested and some view actually scrolled.
    // Otherwise the capture is written at once.
    if (m_options.scroll && scroll(window)) {
        // The window may be destroyed during the settle wait. The QPointer turns null in that
        // case, and the run fails instead of touching a dangling pointer.
        QPointer<QWidget> guarded = window;
        startNamedSingleShot(
            this, QStringLiteral("scrollSettleWait"), std::chrono::milliseconds(m_timing.scrollSettleMs),
            [this, guarded] {
                if (guarded)
                    write(guarded);
                else
                    fail(QStringLiteral("screenshot: the \"%1\" window closed before the capture").arg(m_options.window));
            },
            Qt::PreciseTimer);
        return;
    }
    write(window);
}

bool ScreenshotMode::scroll(QWidget *window)
{
    QAbstractScrollArea *tallest = nullptr;
    // Starting at -1 lets even a view of height 0 be chosen when it is the only one.
    int tallestHeight = -1;
    for (QAbstractScrollArea *area : scrollViews(window)) {
        const int height = documentHeight(area);
        // The comparison is strict, so among views of equal height the first one in scrollViews
        // order wins.
        if (height > tallestHeight) {
            tallest = area;
            tallestHeight = height;
        }
    }
    if (!tallest)
        return false;
    // The tallest view may be a QScrollArea without a widget, since a lone empty area still wins
    // at height 0. Such a view has nothing to scroll.
    if (auto *scrollArea = qobject_cast<QScrollArea *>(tallest); scrollArea && !scrollArea->widget())
        return false;
    QScrollBar *bar = tallest->verticalScrollBar();
    const int maxY = qMax(0, bar->maximum());
    // For example, an offset of 250 with a maximum of 100 scrolls to 100. A request for the bottom
    // always goes to the maximum.
    const double wanted = m_options.scroll->toBottom ? maxY : qMin<double>(m_options.scroll->offset, maxY);
    bar->setValue(qRound(wanted));
    // Re-laying out the window after scrolling lets the settle timer capture the new position.
    if (QLayout *layout = window->layout())
        layout->activate();
    return true;
}

void ScreenshotMode::write(QWidget *window)
{
    // A null pixmap means the window could not be rendered, and the run ends as a failure.
    const QPixmap pixmap = window->grab();
    if (pixmap.isNull()) {
        fail(QStringLiteral("screenshot: the \"%1\" window could not be drawn").arg(m_options.window));
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoding to an in-memory buffer first means nothing is written to disk unless the PNG bytes
    // exist.
    if (!pixmap.toImage().save(&buffer, "PNG") || png.isEmpty()) {
        fail(QStringLiteral("screenshot: the image could not be encoded as PNG"));
        return;
    }
    // This is where a snapshot variable that is present but empty ends, after the capture itself
    // has succeeded.
    if (m_options.path.isEmpty()) {
        fail(QStringLiteral("screenshot: no file named to write the image to"));
        return;
    }
    // The atomic write reports failure through its result, and the error's text becomes the reason
    // given to the caller.
    if (const auto written = writeFileAtomically(m_options.path, png); !written) {
        fail(QStringLiteral("screenshot: ") + written.error().text);
        return;
    }
    // An empty error string on success, so exitApplication prints nothing.
    m_finish(0, {});
}

void ScreenshotMode::fail(const QString &error)
{
    QString line = error;
    // Newlines become spaces, so a multi-line error from a lower layer still arrives as the single
    // line the Finish contract promises.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_finish(1, line);
}

} // namespace kv
