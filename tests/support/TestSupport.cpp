#include "TestSupport.h"

#include "platform/Memory.h"

#include <QAbstractAnimation>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv::test {

namespace {

// Hears the key that waitForHeldKeys() sends.
class KeyEcho : public QObject {
public:
    bool arrived = false;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::event(event);
        arrived = true;
        return true;
    }
};

} // namespace

bool waitForHeldKeys(int timeoutMs)
{
    // The bridge takes the reader's answers in the order it asked, and posts
    // each key it lets through: a key of our own, sent now as the window
    // system sends one, comes back after every key sent before it has been
    // delivered. Without the bridge it arrives at once.
    KeyEcho echo;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&key);
    QCoreApplication::instance()->notify(&echo, &key);
    return echo.arrived || QTest::qWaitFor([&echo] { return echo.arrived; }, timeoutMs);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool animationsRunning(const QObject *root)
{
    // One that loops without end (a spinner) never settles: not counted.
    const auto running = [](const QAbstractAnimation *a) {
        return a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0;
    };
    if (const auto *self = qobject_cast<const QAbstractAnimation *>(root); self && running(self))
        return true;
    const auto all = root->findChildren<QAbstractAnimation *>();
    return std::ranges::any_of(all, running);
}

void finishAnimations(QObject *root)
{
    QList<QAbstractAnimation *> all = root->findChildren<QAbstractAnimation *>();
    if (auto *self = qobject_cast<QAbstractAnimation *>(root))
        all.prepend(self);
    for (QAbstractAnimation *animation : all) {
        if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0)
            animation->setCurrentTime(animation->totalDuration());
    }
}

namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
qint64 statusBytes(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace

qint64 peakResidentBytes() { return statusBytes("VmHWM:"); }

qint64 residentBytes() { return statusBytes("VmRSS:"); }

bool threadNamed(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.left(15))
            return true;
    }
    return false;
}

namespace teardown {

namespace {
std::atomic<const char *> current{"the test object's end"};
}

void step(const char *what) { current = what; }

void start()
{
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(backgroundLimitMs));
            char line[256];
            const int n = std::snprintf(line, sizeof line,
                                        "the test program had not ended %d s after its last test function: "
                                        "stuck in %s\n",
                                        backgroundLimitMs / 1000, current.load());
            if (n > 0 && ::write(STDOUT_FILENO, line, std::min(std::size_t(n), sizeof line - 1)) < 0) {
                // Nothing more to do with the message: the process ends all the same.
            }
            ::_exit(1);
        }).detach();
    });
}

} // namespace teardown

void resetPeakResident()
{
    // The peak starts from what is in use: heap that earlier cases freed but
    // the allocator kept would otherwise count against the next case, more
    // or less of it as the timing of threads and frees falls.
    kv::releaseFreedMemory();
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    Q_ASSERT(a.size() == b.size());
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : m_name(name), m_previous(qgetenv(name)), m_hadPrevious(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_hadPrevious)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}

namespace {

// The calling thread's capability sets (the first 32 capabilities suffice).
bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setOverride(bool on)
{
    __user_cap_data_struct data[2]{};
    if (!capabilities(data))
        return false;
    const __u32 bit = 1u << CAP_DAC_OVERRIDE;
    data[0].effective = on ? (data[0].effective | bit) : (data[0].effective & ~bit);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool overrides()
{
    __user_cap_data_struct data[2]{};
    return capabilities(data) && (data[0].effective & (1u << CAP_DAC_OVERRIDE)) != 0;
}

} // namespace

WithoutPermissionOverride::WithoutPermissionOverride() : m_dropped(overrides() && setOverride(false)) {}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    if (m_dropped)
        setOverride(true);
}

bool WithoutPermissionOverride::holds() const { return !overrides(); }

} // namespace kv::test
