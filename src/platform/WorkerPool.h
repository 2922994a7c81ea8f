#pragma once

#include <QObject>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

class QThreadPool;

namespace kv {

// The pool our own background work runs on (decoding, building, drawing
// lines). Not Qt's global pool: the raster paint engine splits large fills
// over that one and waits for them on the GUI thread, so a frame would wait
// behind our long jobs.
QThreadPool &workerPool();

// The pool for work that a frame about to be painted waits for (a picture
// drawn while the GUI thread lays out and paints the rest): at the
// interface's own priority, so that a busy machine does not hold the frame
// behind it.
QThreadPool &framePool();

// Lowers the calling thread below the interface's priority (once per thread),
// so that background work never takes a core from the GUI thread.
void yieldToInterface();

// Runs `job` on the worker pool at background priority.
template <class Job>
auto runInBackground(Job &&job)
{
    return QtConcurrent::run(&workerPool(), [job = std::forward<Job>(job)]() mutable {
        yieldToInterface();
        return job();
    });
}

// Calls `start` in `context` once this turn of the event loop has laid out
// and painted, for starting background work that would otherwise take a core
// from that paint. A real timer: Qt turns a zero-delay single shot into a
// queued call, and those run before the paint. Dropped with `context`.
template <class Start>
void afterPaint(QObject *context, Start &&start)
{
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, start = std::forward<Start>(start)]() mutable {
        timer->deleteLater();
        start();
    });
    timer->start(0);
}

} // namespace kv
