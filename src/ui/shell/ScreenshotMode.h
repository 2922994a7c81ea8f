#pragma once

#include "ui/common/WindowRegistry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class QAbstractScrollArea;

namespace kv {

// How far down the captured window's tallest scroll view is scrolled.
struct SnapshotScroll {
    bool toBottom = false;
    double offset = 0; // points from the top, when not toBottom
    bool operator==(const SnapshotScroll &) const = default;
};

// What automation asks of a screenshot run, read from the environment:
// KESTRELVIEW_SNAPSHOT (the PNG path; present switches the mode on),
// KESTRELVIEW_SNAPSHOT_SIZE ("1400x900"), KESTRELVIEW_SNAPSHOT_WINDOW
// ("main", "tour", "widget", "readout") and KESTRELVIEW_SNAPSHOT_SCROLL
// ("bottom" or points from the top).
struct SnapshotOptions {
    static constexpr double maxSide = 16384;

    QString path;
    std::optional<QSize> size = std::nullopt;
    QString window = QStringLiteral("main");
    std::optional<SnapshotScroll> scroll = std::nullopt;

    // None unless KESTRELVIEW_SNAPSHOT is present (an empty value counts).
    static std::optional<SnapshotOptions> fromEnvironment(const QProcessEnvironment &environment);

    // The text split at every "x", empty pieces dropped, pieces that are not
    // plain finite numbers dropped; a size only when exactly two numbers
    // remain and both lie in 1 … maxSide.
    static std::optional<QSize> parseSize(QStringView text);
    // "bottom", or a plain finite number; anything else (not a number, negative)
    // scrolls to the top.
    static SnapshotScroll parseScroll(QStringView text);
};

// Screenshot mode: lets the application settle, optionally resizes its first
// window, captures the wanted window to a PNG file and ends the process.
// A run that cannot capture or write ends with a non-zero status and one
// line on standard error, so automation never waits on a process that
// cannot deliver.
class ScreenshotMode : public QObject {
    Q_OBJECT
public:
    // Milliseconds from scheduling.
    struct Timing {
        int resizeMs = 1000;
        int captureMs = 5000;
        int scrollSettleMs = 600;
    };
    // How the run ends: the exit status and, for a failure, its one-line reason.
    using Finish = std::function<void(int exitCode, const QString &error)>;

    ScreenshotMode(SnapshotOptions options, WindowRegistry &windows, QObject *parent = nullptr);
    ScreenshotMode(SnapshotOptions options, WindowRegistry &windows, Timing timing, Finish finish,
                   QObject *parent = nullptr);

    // Starts the timers: the resize (when a size is given), then the capture.
    void schedule();

    // Every scroll area in the subtree of `view`, the view itself included:
    // depth first, a view before the scroll areas inside it, children in order.
    static QList<QAbstractScrollArea *> scrollViews(QWidget *view);

    // The default end: the error on standard error, then the event loop's exit.
    static void exitApplication(int exitCode, const QString &error);

private:
    void resize();
    void capture();
    // Scrolls the tallest scroll view; false when there was nothing to scroll.
    bool scroll(QWidget *window);
    void write(QWidget *window);
    void fail(const QString &error);

    SnapshotOptions m_options;
    WindowRegistry &m_windows;
    Timing m_timing;
    Finish m_finish;
};

} // namespace kv
