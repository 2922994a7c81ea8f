#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

namespace kv {

namespace {

// Both pools in one object, so that neither is destroyed before the other at
// exit while a job on one still hands work to the other.
struct Pools {
    Pools()
    {
        // Work still running at exit ends while the application is whole.
        qAddPostRoutine(finishAll);
    }
    ~Pools() { finish(); }

    // Frames first: a job there may wait for work on the worker pool.
    void finish()
    {
        frames.waitForDone();
        workers.waitForDone();
    }
    static void finishAll();

    QThreadPool workers;
    QThreadPool frames;
};

Pools &pools()
{
    static Pools all;
    return all;
}

void Pools::finishAll()
{
    pools().finish();
}

} // namespace

QThreadPool &workerPool()
{
    return pools().workers;
}

QThreadPool &framePool()
{
    return pools().frames;
}

void yieldToInterface()
{
    // Qt's thread priorities do nothing under the normal scheduler, and its
    // lowest one (SCHED_IDLE) can starve a job on a busy machine; a nice
    // value keeps the work going, behind the interface.
    static thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

} // namespace kv
