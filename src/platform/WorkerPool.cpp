#include "platform/WorkerPool.h"

#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

namespace kv {

QThreadPool &workerPool()
{
    static QThreadPool pool;
    return pool;
}

QThreadPool &framePool()
{
    static QThreadPool pool;
    return pool;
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
