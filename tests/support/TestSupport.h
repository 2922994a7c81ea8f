#pragma once

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace kv::test {

// Runs a coroutine to its end in a local event loop; fails the test (and
// returns nothing) when it has not finished within `timeoutMs`.
template <class T>
std::optional<T> await(QCoro::Task<T> task, int timeoutMs = 20000)
{
    std::optional<T> result;
    bool done = false;
    QEventLoop loop;
    auto wrapper = [&]() -> QCoro::Task<void> {
        result.emplace(co_await std::move(task));
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        qWarning("coroutine did not finish within %d ms", timeoutMs);
    return result;
}

inline bool await(QCoro::Task<void> task, int timeoutMs = 20000)
{
    bool done = false;
    QEventLoop loop;
    auto wrapper = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done;
}

// A temporary data folder, also exported as KESTRELVIEW_DATA_DIR while it lives.
class TempDataDir {
public:
    TempDataDir()
    {
        m_previous = qgetenv("KESTRELVIEW_DATA_DIR");
        m_hadPrevious = qEnvironmentVariableIsSet("KESTRELVIEW_DATA_DIR");
        qputenv("KESTRELVIEW_DATA_DIR", m_dir.path().toUtf8());
    }
    ~TempDataDir()
    {
        if (m_hadPrevious)
            qputenv("KESTRELVIEW_DATA_DIR", m_previous);
        else
            qunsetenv("KESTRELVIEW_DATA_DIR");
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Reads a whole file; empty when it does not exist.
QByteArray readFile(const QString &path);

// The largest difference of a channel (alpha too) between two pictures of one size.
int largestChannelDifference(const QImage &a, const QImage &b);

// Whether an animation (a QAbstractAnimation) of `root`, or of an object
// under it, is running: wait for it to end instead of sleeping.
bool animationsRunning(const QObject *root);
// Runs every running animation of `root` and the objects under it to its end.
void finishAnimations(QObject *root);

// The process's peak resident memory (VmHWM) since the last reset; 0 where
// the system does not say. The sanitizers' shadow memory makes it meaningless
// there: `peakMemoryIsMeaningful()` is false in a sanitizer build.
qint64 peakResidentBytes();
void resetPeakResident();
constexpr bool peakMemoryIsMeaningful()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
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

} // namespace kv::test
