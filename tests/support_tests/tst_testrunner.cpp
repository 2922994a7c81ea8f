// The script that runs each test (tests/run-test.sh): whatever a test starts
// under it (its bus daemon, X server, window manager, keyring, a process that
// left its parent) ends with the test, also when the test is killed at its
// limit, and the test's throw-away home goes with it.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// One process as /proc tells it; its start time tells it from a later
// process given the same number.
struct Process {
    qint64 pid = 0;
    qint64 parent = 0;
    QByteArray startTime;
    QByteArray name;
    char state = 0;
};

std::optional<Process> readProcess(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    // After the name: state, parent, then (from the state's field on) the
    // start time is the 20th.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    return Process{pid, fields[1].toLongLong(), fields[19], line.mid(open + 1, close - open - 1), fields[0].at(0)};
}

bool alive(const Process &p)
{
    const auto now = readProcess(p.pid);
    return now && now->startTime == p.startTime && now->state != 'Z';
}

// `top` and every process below it.
QList<Process> tree(qint64 top)
{
    QList<Process> all;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs))
        if (const auto p = readProcess(entry.toLongLong()); p && entry.toLongLong() > 0)
            all.append(*p);
    QList<Process> found;
    for (const Process &p : std::as_const(all))
        if (p.pid == top)
            found.append(p);
    for (qsizetype i = 0; i < found.size(); ++i)
        for (const Process &p : std::as_const(all))
            if (p.parent == found[i].pid)
                found.append(p);
    return found;
}

QStringList names(const QList<Process> &processes)
{
    QStringList out;
    for (const Process &p : processes)
        out.append(QString::fromLocal8Bit(p.name));
    return out;
}

} // namespace

class TestTestRunner : public QObject {
    Q_OBJECT

private slots:
    void nothingOutlivesTheTest_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("killed"); // else the test ends by itself
        QTest::addColumn<QStringList>("started"); // what the mode starts for the test
        QTest::newRow("plain, killed") << u"plain"_s << true << QStringList();
        QTest::newRow("keyring, killed") << u"keyring"_s << true << QStringList{u"dbus-daemon"_s};
        QTest::newRow("screen reader, killed") << u"atspi"_s << true << QStringList{u"dbus-daemon"_s, u"Xvfb"_s};
        QTest::newRow("window manager, killed") << u"x11"_s << true << QStringList{u"Xvfb"_s, u"openbox"_s};
        QTest::newRow("plain, ended") << u"plain"_s << false << QStringList();
    }

    void nothingOutlivesTheTest()
    {
        QFETCH(QString, mode);
        QFETCH(bool, killed);
        QFETCH(QStringList, started);
        QTemporaryDir dir;
        const QString ready = dir.filePath(u"ready"_s);
        // The test: it leaves a process whose parent ends at once (as a
        // daemon does when it forks), says where its home is, then waits for
        // ever, or ends when told.
        const QString test = u"(sleep 1000 & echo $! >\"$1.left\"); echo \"$HOME\" >\"$1.home\"; touch \"$1\"; "_s
                             + (killed ? u"exec sleep 1000"_s : u"while [ ! -e \"$1.end\" ]; do sleep 0.05; done"_s);
        QProcess runner;
        runner.start(QStringLiteral(KV_TEST_RUNNER), {mode, u"sh"_s, u"-c"_s, test, u"test"_s, ready});
        QVERIFY(runner.waitForStarted(backgroundLimitMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), backgroundLimitMs);

        auto readLine = [&](const QString &suffix) {
            QFile file(ready + suffix);
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
        };
        const QString home = readLine(u".home"_s);
        QVERIFY(QFileInfo(home).isDir());
        QList<Process> processes = tree(runner.processId());
        const auto left = readProcess(readLine(u".left"_s).toLongLong());
        QVERIFY(left);
        processes.append(*left);
        for (const QString &name : started)
            QVERIFY2(names(processes).contains(name), qPrintable(names(processes).join(u", "_s)));

        if (killed)
            runner.kill(); // as ctest ends a test at its limit: that process alone
        else
            QVERIFY(QFile(ready + u".end"_s).open(QIODevice::WriteOnly));
        QTRY_COMPARE_WITH_TIMEOUT(runner.state(), QProcess::NotRunning, backgroundLimitMs);
        const auto remaining = [&] {
            QList<Process> out;
            for (const Process &p : std::as_const(processes))
                if (alive(p))
                    out.append(p);
            return out;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(remaining().isEmpty(), qPrintable(u"left: "_s + names(remaining()).join(u", "_s)),
                                  backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(home), backgroundLimitMs);
    }
};

QTEST_GUILESS_MAIN(TestTestRunner)
#include "tst_testrunner.moc"
