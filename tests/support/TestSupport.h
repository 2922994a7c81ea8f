#pragma once

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <variant>

namespace kv::test {

namespace detail {

// What a wait hands over, owned by the coroutine that fills it: one that
// outlives its wait (after a time-out) writes into nothing of the caller's.
template <class T>
struct Awaited {
    std::optional<T> value;
    QPointer<QEventLoop> loop;
};

template <class T, class Stored>
QCoro::Task<void> fill(QCoro::Task<T> task, std::shared_ptr<Awaited<Stored>> into)
{
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        into->value.emplace();
    } else {
        into->value.emplace(co_await std::move(task));
    }
    if (into->loop)
        into->loop->quit();
}

template <class Stored, class T>
std::optional<Stored> awaitFor(QCoro::Task<T> task, int timeoutMs, const std::source_location &where)
{
    auto state = std::make_shared<Awaited<Stored>>();
    QEventLoop loop;
    state->loop = &loop;
    // Not finished by the time-out, it runs on detached and owns what it
    // holds; the test has failed by then.
    QCoro::Task<void> running = fill(std::move(task), state);
    if (!state->value) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!state->value)
        QTest::qFail(qPrintable(QStringLiteral("The coroutine did not finish within %1 ms.").arg(timeoutMs)),
                     where.file_name(), int(where.line()));
    return std::move(state->value);
}

} // namespace detail

// The limit of a wait on anything the GUI thread does not do alone: work
// off the GUI thread (decoding, drawing lines, the background writer), a
// whole request, another process (the application, a second instance, a
// daemon), a round trip through the X server and its window manager, the
// accessibility bus or the keyring. It only catches a hang, far beyond what
// sixteen tests at once beside a build take; a passing test waits only as
// long as the work takes. (A wait on the GUI thread's own work, which takes
// milliseconds, keeps a limit of its own of some seconds: that too only
// catches a hang.)
inline constexpr int backgroundLimitMs = 60000;

// Runs a coroutine to its end in a local event loop; fails the test (and
// returns nothing) when it has not finished within `timeoutMs`.
template <class T>
std::optional<T> await(QCoro::Task<T> task, int timeoutMs = backgroundLimitMs,
                       const std::source_location &where = std::source_location::current())
{
    return detail::awaitFor<T>(std::move(task), timeoutMs, where);
}

// Whether the coroutine finished within `timeoutMs`; the test fails when not.
inline bool await(QCoro::Task<void> task, int timeoutMs = backgroundLimitMs,
                  const std::source_location &where = std::source_location::current())
{
    return detail::awaitFor<std::monostate>(std::move(task), timeoutMs, where).has_value();
}

// A temporary data folder that is the default one while it lives: the XDG
// data home is a temporary folder and KESTRELVIEW_DATA_DIR is unset, as for
// a user who names no other folder.
class TempDataDir {
public:
    TempDataDir()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        qunsetenv("KESTRELVIEW_DATA_DIR");
        QDir().mkpath(path());
    }
    ~TempDataDir()
    {
        for (const auto &[name, value] : m_previous)
            value ? qputenv(name, *value) : qunsetenv(name);
    }
    QString path() const { return QDir(m_dir.path()).filePath(QStringLiteral("Kestrelview")); }
    QString file(const QString &name) const { return QDir(path()).filePath(name); }

private:
    static std::pair<const char *, std::optional<QByteArray>> saved(const char *name)
    {
        return {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt};
    }
    QTemporaryDir m_dir;
    const std::array<std::pair<const char *, std::optional<QByteArray>>, 2> m_previous{
        saved("XDG_DATA_HOME"), saved("KESTRELVIEW_DATA_DIR")};
};

// Returns once every key sent to the application so far has reached it;
// false when one has not within `timeoutMs`. With a screen reader on, Qt's
// AT-SPI bridge holds each key back, asks the reader over D-Bus whether it
// takes it, and posts it to the application once the reader has answered:
// a key still held when the application goes never arrives, and the
// bridge's copy of it is never freed.
bool waitForHeldKeys(int timeoutMs = backgroundLimitMs);

// Reads a whole file; empty when it does not exist.
QByteArray readFile(const QString &path);

// The largest difference of a channel (alpha too) between two pictures of one size.
int largestChannelDifference(const QImage &a, const QImage &b);

// Whether an animation (a QAbstractAnimation) of `root`, or of an object
// under it, is running (one without end aside): wait for it to end instead
// of sleeping.
bool animationsRunning(const QObject *root);
// Runs every running animation of `root` and the objects under it to its end.
void finishAnimations(QObject *root);

// Built with the address sanitizer: its allocator and shadow memory stand
// between the program and the system's pages.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitized = true;
#else
inline constexpr bool addressSanitized = false;
#endif

// The process's peak resident memory (VmHWM) since the last reset; 0 where
// the system does not say. The sanitizers' shadow memory makes it meaningless
// there: `peakMemoryIsMeaningful()` is false in a sanitizer build.
qint64 peakResidentBytes();
void resetPeakResident();
// The process's resident memory now (VmRSS); 0 where the system does not say.
qint64 residentBytes();
// Whether a thread of this process has `name` (the system keeps its first
// 15 bytes).
bool threadNamed(const QByteArray &name);
constexpr bool peakMemoryIsMeaningful()
{
    return !addressSanitized;
}

// The end of a test program after its last test function, within the hang
// limit: from the first start(), the process is ended with a failure that
// names the step of its teardown it was in, unless it has ended by itself
// first. A teardown that blocks (a call on a bus that does not answer, a
// thread that does not end) then fails the test at once instead of holding
// it until ctest's limit.
namespace teardown {
void start();
// The step of the teardown the process is in now, for that message.
void step(const char *what);
} // namespace teardown

// Whether malloc is the C library's own. The address sanitizer brings its
// own allocator, which glibc's tuning does not reach.
constexpr bool heapIsTheCLibrarys()
{
    return !addressSanitized;
}

// Sets an environment variable for the life of this object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();

private:
    const char *m_name;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// While it lives, threads this thread starts are refused files as a user
// is: a process run as root passes over permissions by its capability to,
// which is dropped from this thread's effective set (and taken back at the
// end). Threads started before keep theirs.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride &) = delete;
    WithoutPermissionOverride &operator=(const WithoutPermissionOverride &) = delete;
    // Whether this thread is now held to files' permissions.
    bool holds() const;

private:
    bool m_dropped = false;
};

} // namespace kv::test
