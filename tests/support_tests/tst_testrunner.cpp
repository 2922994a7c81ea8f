// The script that runs each test (tests/run-test.sh): whatever a test starts
// under it (its bus daemon, X server, window manager, keyring, a process that
// left its parent) ends with the test, also when the test is killed at its
// limit or interrupted with ctest, and the test's throw-away home goes with
// it; the runner never signals a process it did not start.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// One process as /proc tells it; its start time tells it from a later
// process given the same number.
struct Process {
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 session = 0;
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
    return Process{pid, fields[1].toLongLong(), fields[3].toLongLong(), fields[19], line.mid(open + 1, close - open - 1),
                   fields[0].at(0)};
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

QString readLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
}

// What is left of `processes`: those still running.
QStringList leftovers(const QList<Process> &processes)
{
    QStringList out;
    for (const Process &p : processes)
        if (alive(p))
            out.append(QString::fromLocal8Bit(p.name));
    return out;
}

// The processes a test left to check, read from the pids its script wrote.
QList<Process> watched(const QString &path)
{
    QList<Process> out;
    for (const QString &line : readLine(path).split(u'\n', Qt::SkipEmptyParts))
        if (const auto p = readProcess(line.toLongLong()))
            out.append(*p);
    return out;
}

// Every process of a test: it reported its own number, and the runner keeps
// the test's processes in a session of their own (under a leader that is no
// descendant of the process ctest started).
QList<Process> testProcesses(const QString &ready)
{
    const auto self = readProcess(readLine(ready + u".self"_s).toLongLong());
    if (!self)
        return {};
    return tree(self->session) + watched(ready + u".watch"_s);
}

// As ctest ends a test at its limit: the process it started and every
// process below it.
void killTree(qint64 top)
{
    for (const Process &p : tree(top))
        ::kill(pid_t(p.pid), SIGKILL);
}

// Whatever a failed case left running ends with it, so that one failure
// does not leave the machine busy (each is still the process it recorded).
struct EndLeftovers {
    QList<Process> *processes;
    ~EndLeftovers()
    {
        for (const Process &p : std::as_const(*processes))
            if (alive(p))
                ::kill(pid_t(p.pid), SIGKILL);
    }
};

// A script for sh that the runner runs as the test: it leaves a process whose
// parent ends at once (as a daemon does when it forks), runs `prelude`, says
// where its home is, then waits for ever (killed) or ends when told.
QString testScript(const QString &prelude, bool killed)
{
    return u"(sleep 1000 & echo $! >>\"$1.watch\"); "_s + prelude
           + u"echo $$ >\"$1.self\"; echo \"$HOME\" >\"$1.home\"; touch \"$1\"; "_s
           + (killed ? u"exec sleep 1000"_s : u"while [ ! -e \"$1.end\" ]; do sleep 0.05; done"_s);
}

// Asks the session bus which process answers it: the bus daemon.
const QString busCall = u"dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                        "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.DBus "
                        "| awk '/uint32/ { print $2 }' >>\"$1.watch\"; "_s;

} // namespace

class TestTestRunner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This build's keeper, also when this runs outside ctest.
        qputenv("KV_TEST_SESSION", KV_TEST_SESSION);
    }

    void nothingOutlivesTheTest_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("killed"); // else the test ends by itself
        QTest::addColumn<QString>("prelude"); // what the test does first
        QTest::addColumn<QStringList>("started"); // what the mode starts for the test
        QTest::addColumn<int>("watch"); // processes the test names to check
        // The test's X server: the Xvfb in the test's session.
        const QString stopServer = u"session() { sed 's/.*) //' \"/proc/$1/stat\" | cut -d' ' -f4; }; "
                                   "for p in /proc/[0-9]*; do [ \"$(cat \"$p/comm\" 2>/dev/null)\" = Xvfb ] "
                                   "&& [ \"$(session \"${p#/proc/}\")\" = \"$(session $$)\" ] && kill -STOP \"${p#/proc/}\" "
                                   "&& stopped=1; done; [ -n \"$stopped\" ] || exit 3; "_s;
        QTest::newRow("plain, killed") << u"plain"_s << true << QString() << QStringList() << 1;
        QTest::newRow("keyring, killed") << u"keyring"_s << true << QString() << QStringList{u"dbus-daemon"_s} << 1;
        QTest::newRow("screen reader, killed")
            << u"atspi"_s << true << QString() << QStringList{u"dbus-daemon"_s, u"Xvfb"_s} << 1;
        QTest::newRow("window manager, killed")
            << u"x11"_s << true << QString() << QStringList{u"dbus-daemon"_s, u"Xvfb"_s, u"openbox"_s} << 1;
        QTest::newRow("plain, ended") << u"plain"_s << false << QString() << QStringList() << 1;
        // The test's first D-Bus call finds a bus of the test's own.
        QTest::newRow("window manager, D-Bus call, killed")
            << u"x11"_s << true << busCall << QStringList{u"dbus-daemon"_s, u"Xvfb"_s, u"openbox"_s} << 2;
        QTest::newRow("window manager, D-Bus call, ended")
            << u"x11"_s << false << busCall << QStringList{u"dbus-daemon"_s, u"Xvfb"_s, u"openbox"_s} << 2;
        // An X server that cannot end by itself is killed.
        QTest::newRow("window manager, X server stopped, ended")
            << u"x11"_s << false << stopServer << QStringList{u"dbus-daemon"_s, u"Xvfb"_s, u"openbox"_s} << 1;
        QTest::newRow("screen reader, X server stopped, killed")
            << u"atspi"_s << true << stopServer << QStringList{u"Xvfb"_s} << 1;
    }

    void nothingOutlivesTheTest()
    {
        QFETCH(QString, mode);
        QFETCH(bool, killed);
        QFETCH(QString, prelude);
        QFETCH(QStringList, started);
        QFETCH(int, watch);
        QTemporaryDir dir;
        const QString ready = dir.filePath(u"ready"_s);
        QProcess runner;
        QList<Process> processes;
        EndLeftovers guard{&processes};
        runner.start(QStringLiteral(KV_TEST_RUNNER), {mode, u"sh"_s, u"-c"_s, testScript(prelude, killed), u"test"_s, ready});
        QVERIFY(runner.waitForStarted(backgroundLimitMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), backgroundLimitMs);

        const QString home = readLine(ready + u".home"_s);
        QVERIFY(QFileInfo(home).isDir());
        QCOMPARE(watched(ready + u".watch"_s).size(), watch);
        processes = tree(runner.processId()) + testProcesses(ready);
        for (const QString &name : started)
            QVERIFY2(names(processes).contains(name), qPrintable(names(processes).join(u", "_s)));

        if (killed)
            killTree(runner.processId());
        else
            QVERIFY(QFile(ready + u".end"_s).open(QIODevice::WriteOnly));
        QTRY_COMPARE_WITH_TIMEOUT(runner.state(), QProcess::NotRunning, backgroundLimitMs);
        if (!killed) {
            // A test that ends by itself ends once all it started has gone,
            // so that the next test (an X server test runs alone) starts on
            // a clean machine.
            QVERIFY2(leftovers(processes).isEmpty(), qPrintable(u"left: "_s + leftovers(processes).join(u", "_s)));
            QVERIFY(!QFileInfo::exists(home));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(leftovers(processes).isEmpty(),
                                  qPrintable(u"left: "_s + leftovers(processes).join(u", "_s)), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(home), backgroundLimitMs);
    }

    // ctest reads the test's result from the runner's exit status.
    void theTestsStatusIsTheRunners_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("test");
        QTest::addColumn<int>("status");
        QTest::newRow("passed") << u"plain"_s << u"exit 0"_s << 0;
        QTest::newRow("failed") << u"plain"_s << u"exit 1"_s << 1;
        QTest::newRow("failed, under X") << u"x11"_s << u"exit 3"_s << 3;
        QTest::newRow("failed, keyring") << u"keyring"_s << u"exit 4"_s << 4;
        QTest::newRow("ended by a signal") << u"plain"_s << u"kill -TERM $$"_s << 128 + SIGTERM;
        QTest::newRow("no such program") << u"plain"_s << u"exec /nonexistent/test"_s << 127;
    }

    void theTestsStatusIsTheRunners()
    {
        QFETCH(QString, mode);
        QFETCH(QString, test);
        QFETCH(int, status);
        QProcess runner;
        runner.start(QStringLiteral(KV_TEST_RUNNER), {mode, u"sh"_s, u"-c"_s, test});
        QVERIFY(runner.waitForStarted(backgroundLimitMs));
        QTRY_COMPARE_WITH_TIMEOUT(runner.state(), QProcess::NotRunning, backgroundLimitMs);
        QCOMPARE(runner.exitStatus(), QProcess::NormalExit);
        QCOMPARE(runner.exitCode(), status);
    }

    // A terminal's Ctrl-C reaches ctest's process group: the running tests
    // end with ctest, whatever their mode.
    // So does the end of ctest itself (killed alone, as by a CI's limit).
    void anInterruptEndsTheTests_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("interrupt"); // else ctest alone is killed
        for (const char *mode : {"plain", "keyring", "atspi", "x11"})
            QTest::newRow(mode) << QString::fromLatin1(mode) << true;
        for (const char *mode : {"plain", "x11"})
            QTest::addRow("%s, ctest killed", mode) << QString::fromLatin1(mode) << false;
    }

    void anInterruptEndsTheTests()
    {
        QFETCH(QString, mode);
        QFETCH(bool, interrupt);
        QTemporaryDir dir;
        const QString ready = dir.filePath(u"ready"_s);
        {
            QFile suite(dir.filePath(u"CTestTestfile.cmake"_s));
            QVERIFY(suite.open(QIODevice::WriteOnly));
            suite.write(u"add_test(interrupted [=[%1]=] %2 sh -c [=[%3]=] test [=[%4]=])\n"_s
                            .arg(QStringLiteral(KV_TEST_RUNNER), mode, testScript(QString(), true), ready)
                            .toUtf8());
        }
        QProcess ctest;
        QList<Process> processes;
        EndLeftovers guard{&processes};
        ctest.setWorkingDirectory(dir.path());
        // A group of its own, as a terminal's foreground job has, and
        // Ctrl-C's default action, also where this runs in the background
        // of a script (which starts it ignoring SIGINT).
        ctest.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::signal(SIGINT, SIG_DFL);
        });
        ctest.start(u"ctest"_s, {u"--output-on-failure"_s});
        QVERIFY(ctest.waitForStarted(backgroundLimitMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), backgroundLimitMs);
        const QString home = readLine(ready + u".home"_s);
        QVERIFY(QFileInfo(home).isDir());
        processes = tree(ctest.processId()) + testProcesses(ready);
        QVERIFY2(names(processes).contains(u"sleep"_s), qPrintable(names(processes).join(u", "_s)));

        if (interrupt)
            QCOMPARE(::kill(-pid_t(ctest.processId()), SIGINT), 0);
        else
            ctest.kill();
        QTRY_COMPARE_WITH_TIMEOUT(ctest.state(), QProcess::NotRunning, backgroundLimitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(leftovers(processes).isEmpty(),
                                  qPrintable(u"left: "_s + leftovers(processes).join(u", "_s)), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(home), backgroundLimitMs);
    }

    // Other X servers run on the machine (another suite, a CI job beside
    // this one): here, servers that keep no lock file at every number a
    // search from :99 tries (as xvfb-run -a searches), each opened only by
    // a cookie of its own. Tests started at once under X each run on a
    // server of their own: a display no other has, that the test's cookie
    // opens, with the rig's screen.
    void eachTestHasAnXServerOfItsOwn()
    {
        QTemporaryDir dir;
        const QString foreignAuth = dir.filePath(u"foreign-auth"_s);
        QVERIFY(QFile(foreignAuth).open(QIODevice::WriteOnly));
        QCOMPARE(QProcess::execute(u"xauth"_s, {u"-q"_s, u"-f"_s, foreignAuth, u"add"_s, u":0"_s, u"."_s,
                                                 QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex())}),
                 0);
        std::vector<std::unique_ptr<QProcess>> foreign; // killed as they go
        QStringList foreignReady;
        for (int display = 99; display <= 109; ++display) {
            foreignReady.append(dir.filePath(u"foreign-%1"_s.arg(display)));
            auto &server = foreign.emplace_back(std::make_unique<QProcess>());
            server->start(u"sh"_s, {u"-c"_s,
                                    u"exec Xvfb \":$0\" -nolock -displayfd 3 -auth \"$1\" -nolisten tcp "
                                    "-screen 0 64x64x24 3>\"$2\" 2>/dev/null"_s,
                                    QString::number(display), foreignAuth, foreignReady.last()});
            QVERIFY(server->waitForStarted(backgroundLimitMs));
        }
        // Each is up, or its number was another server's already.
        for (size_t i = 0; i < foreign.size(); ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!readLine(foreignReady[qsizetype(i)]).isEmpty()
                                         || foreign[i]->state() == QProcess::NotRunning,
                                     backgroundLimitMs);

        const QStringList modes{u"x11"_s, u"atspi"_s, u"x11"_s, u"atspi"_s};
        const QString test = u"echo \"$DISPLAY\" >\"$1.display\"; echo \"$XAUTHORITY\" >\"$1.auth\"; touch \"$1\"; "
                             "while [ ! -e \"$1.end\" ]; do sleep 0.05; done"_s;
        std::vector<std::unique_ptr<QProcess>> runners;
        QStringList ready;
        for (const QString &mode : modes) {
            ready.append(dir.filePath(u"ready-%1"_s.arg(ready.size())));
            auto &runner = runners.emplace_back(std::make_unique<QProcess>());
            runner->start(QStringLiteral(KV_TEST_RUNNER), {mode, u"sh"_s, u"-c"_s, test, u"test"_s, ready.last()});
            QVERIFY(runner->waitForStarted(backgroundLimitMs));
        }
        QStringList displays;
        for (const QString &path : std::as_const(ready)) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), backgroundLimitMs);
            const QString display = readLine(path + u".display"_s);
            QVERIFY2(!displays.contains(display), qPrintable(display + u" is shared"_s));
            displays.append(display);
            const QByteArray was = qgetenv("XAUTHORITY");
            qputenv("XAUTHORITY", QFile::encodeName(readLine(path + u".auth"_s)));
            xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
            qputenv("XAUTHORITY", was);
            const int error = xcb_connection_has_error(connection);
            const int width = error ? 0 : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->width_in_pixels;
            xcb_disconnect(connection);
            QVERIFY2(error == 0, qPrintable(display + u" refuses the test's cookie"_s));
            QCOMPARE(width, 1600);
        }
        for (size_t i = 0; i < runners.size(); ++i) {
            QVERIFY(QFile(ready[qsizetype(i)] + u".end"_s).open(QIODevice::WriteOnly));
            QTRY_COMPARE_WITH_TIMEOUT(runners[i]->state(), QProcess::NotRunning, backgroundLimitMs);
            QCOMPARE(runners[i]->exitCode(), 0);
        }
    }

    // A long program runs as several entries: each runs its share of the
    // functions the program lists, after the arguments it was given, and
    // every function is in exactly one share.
    void aPartRunsItsShareOfTheFunctions_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("part"); // empty: the whole program
        QTest::addColumn<QString>("ran"); // the arguments the program ran with; empty: it did not run
        QTest::addColumn<int>("status");
        QTest::newRow("whole") << u"plain"_s << QString() << u"-v1"_s << 0;
        QTest::newRow("1 of 1") << u"plain"_s << u"1/1"_s << u"-v1 one two three four five"_s << 0;
        QTest::newRow("1 of 2") << u"plain"_s << u"1/2"_s << u"-v1 one three five"_s << 0;
        QTest::newRow("2 of 2") << u"plain"_s << u"2/2"_s << u"-v1 two four"_s << 0;
        QTest::newRow("3 of 3") << u"plain"_s << u"3/3"_s << u"-v1 three"_s << 0;
        QTest::newRow("2 of 2, under X") << u"x11"_s << u"2/2"_s << u"-v1 two four"_s << 0;
        QTest::newRow("2 of 2, screen reader") << u"atspi"_s << u"2/2"_s << u"-v1 two four"_s << 0;
        QTest::newRow("more parts than functions") << u"plain"_s << u"6/6"_s << QString() << 1;
    }

    void aPartRunsItsShareOfTheFunctions()
    {
        QFETCH(QString, mode);
        QFETCH(QString, part);
        QFETCH(QString, ran);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString program = dir.filePath(u"program"_s);
        {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n"
                       "if [ \"$1\" = -functions ]; then printf 'one()\\ntwo()\\nthree()\\nfour()\\nfive()\\n'; exit 0; fi\n"
                       "echo \"$@\" >\"$(dirname \"$0\")/ran\"\n");
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        }
        QProcess runner;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!part.isEmpty())
            environment.insert(u"KV_TEST_PART"_s, part);
        runner.setProcessEnvironment(environment);
        runner.start(QStringLiteral(KV_TEST_RUNNER), {mode, program, u"-v1"_s});
        QVERIFY(runner.waitForStarted(backgroundLimitMs));
        QTRY_COMPARE_WITH_TIMEOUT(runner.state(), QProcess::NotRunning, backgroundLimitMs);
        QCOMPARE(runner.exitCode(), status);
        QCOMPARE(readLine(dir.filePath(u"ran"_s)), ran);
    }

    // The test's number is free once it has ended, and on a busy machine
    // another program's process takes it at once. Here one does so at once
    // for certain: the kernel is told to give out that number next.
    void aReusedNumberIsNeverSignalled()
    {
        QFile nextPid(u"/proc/sys/kernel/ns_last_pid"_s);
        if (!nextPid.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("this machine does not let a test choose the next process number");
        QTemporaryDir dir;
        const QString ready = dir.filePath(u"ready"_s);
        // The test ends at once, and leaves a process in a session of its
        // own that ignores SIGTERM: the clean-up is still going on after the
        // test's number is free.
        const QString test = u"setsid sh -c 'trap \"\" TERM; echo $$ >\"$0.watch\"; exec sleep 1000' \"$1\" & "
                             "while [ ! -s \"$1.watch\" ]; do sleep 0.01; done; "
                             "echo \"$HOME\" >\"$1.home\"; echo $$ >\"$1.pid\"; touch \"$1\""_s;
        QProcess runner;
        QList<Process> processes;
        EndLeftovers guard{&processes};
        runner.start(QStringLiteral(KV_TEST_RUNNER), {u"plain"_s, u"sh"_s, u"-c"_s, test, u"test"_s, ready});
        QVERIFY(runner.waitForStarted(backgroundLimitMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), backgroundLimitMs);
        const QString home = readLine(ready + u".home"_s);
        processes = watched(ready + u".watch"_s);
        QCOMPARE(processes.size(), 1);
        const pid_t number = readLine(ready + u".pid"_s).toInt();
        QVERIFY(number > 1);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(u"/proc/%1"_s.arg(number)), backgroundLimitMs);

        // The newcomer leads a process group and a session, as a build's
        // compile job does, and ends before the member it started.
        int memberPipe[2];
        QCOMPARE(::pipe(memberPipe), 0);
        pid_t leader = -1;
        for (int attempt = 0; attempt < 1000 && leader != number; ++attempt) {
            if (leader > 0)
                ::waitpid(leader, nullptr, 0);
            // At the start of the file each time: the kernel ignores a write
            // further on.
            const QByteArray last = QByteArray::number(number - 1);
            if (::pwrite(nextPid.handle(), last.constData(), size_t(last.size()), 0) != last.size())
                QSKIP("this machine does not let a test choose the next process number");
            leader = ::fork();
            if (leader == 0) {
                if (::getpid() != number)
                    ::_exit(0);
                ::setsid();
                const pid_t member = ::fork();
                if (member == 0) {
                    ::execlp("sleep", "sleep", "1000", static_cast<char *>(nullptr));
                    ::_exit(127);
                }
                ::_exit(::write(memberPipe[1], &member, sizeof member) == sizeof member ? 0 : 1);
            }
        }
        ::close(memberPipe[1]);
        pid_t memberPid = 0;
        const bool told = ::read(memberPipe[0], &memberPid, sizeof memberPid) == sizeof memberPid;
        ::close(memberPipe[0]);
        if (leader > 0)
            ::waitpid(leader, nullptr, 0);
        if (leader != number)
            QSKIP("another process took the test's number first");
        QVERIFY(told && memberPid > 0);
        const auto member = readProcess(memberPid);
        QVERIFY(member && alive(*member));
        const auto endMember = qScopeGuard([&] {
            if (alive(*member))
                ::kill(memberPid, SIGKILL);
        });

        QTRY_COMPARE_WITH_TIMEOUT(runner.state(), QProcess::NotRunning, backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(home), backgroundLimitMs);
        QVERIFY2(alive(*member), "the runner killed another program's process");
        QTRY_VERIFY2_WITH_TIMEOUT(leftovers(processes).isEmpty(),
                                  qPrintable(u"left: "_s + leftovers(processes).join(u", "_s)), backgroundLimitMs);
        QVERIFY2(alive(*member), "the runner killed another program's process");
    }
};

QTEST_GUILESS_MAIN(TestTestRunner)
#include "tst_testrunner.moc"
