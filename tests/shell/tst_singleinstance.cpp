/*
 * Checks that one data folder runs one application at a time. SingleInstance claims a local server
 * whose name is derived from the folder, and a later launch of the built executable on that folder
 * hands over to it and exits. application starts that executable with environment variables
 * pointing it at the fake market and the given folder, and listening probes a server name with a
 * local socket. The tests cover how names are derived, the handover, taking over after a killed
 * process, the window shown when the running copy does not answer, and screenshot runs that skip
 * the check.
 */
#include "support/FakeMarket.h"
#include "support/TestSupport.h"
#include "ui/shell/SingleInstance.h"

#include <QLabel>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// The application on `data`, against the fake market, off screen.
std::unique_ptr<QProcess> application(const QString &data, const FakeMarket &market, QStringList extra = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"KESTRELVIEW_API"_s, market.origin().toString());
    environment.insert(u"KESTRELVIEW_WEB"_s, market.origin().toString());
    // The session API gets a fixed loopback address instead of a fake server.
    environment.insert(u"KESTRELVIEW_SESSION_API"_s, u"http://127.0.0.1:9"_s);
    environment.insert(u"KESTRELVIEW_DATA_DIR"_s, data);
    // Each extra entry is NAME=value; everything after the first '=' is the value, so a value may
    // itself contain '='.
    for (const QString &pair : extra)
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    process->setProcessEnvironment(environment);
    // KV_APPLICATION_PATH is fixed at compile time to the built application.
    process->setProgram(QStringLiteral(KV_APPLICATION_PATH));
    process->start();
    // The process is returned already started but not waited on; callers poll its state.
    return process;
}

bool listening(const QString &name)
{
    // True once something accepts a connection on the name, waiting up to ten seconds for that.
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(10000); // refused at once when nobody listens
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void namesDifferPerDataFolder()
    {
        const QString a = SingleInstance::serverName(m_dir.filePath(u"a"_s));
        QCOMPARE(SingleInstance::serverName(m_dir.filePath(u"a"_s)), a);
        // The name comes from the normalised path, so x/../a maps to the same server as a, while b
        // gets a different one.
        QCOMPARE(SingleInstance::serverName(m_dir.filePath(u"x/../a"_s)), a);
        QVERIFY(SingleInstance::serverName(m_dir.filePath(u"b"_s)) != a);
    }

    // A second launch on the same data folder hands over and exits 0; the
    // running one is asked to come forward.
    void aSecondLaunchHandsOver()
    {
        FakeMarket market;
        QVERIFY(market.listen());
        const QString data = m_dir.filePath(u"handover"_s);
        QVERIFY(QDir().mkpath(data));
        SingleInstance first(data);
        // The in-test SingleInstance holds the name first, so the launched executable is the
        // second copy.
        QCOMPARE(first.start(), SingleInstance::Outcome::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        auto second = application(data, market);
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, backgroundLimitMs);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // Exactly one activation request reached the first copy.
        QCOMPARE(asked.size(), 1);
        // It never loaded anything: no store ran in it.
        QCOMPARE(market.requestCount(FakeMarket::tickersPath), 0);

        // Another data folder is another application.
        auto other = application(m_dir.filePath(u"other"_s), market);
        // A different folder gives a different name, so that process runs as normal and fetches
        // tickers, and the first copy is not asked again.
        QTRY_VERIFY_WITH_TIMEOUT(market.requestCount(FakeMarket::tickersPath) >= 1, backgroundLimitMs);
        QCOMPARE(other->state(), QProcess::Running);
        other->kill();
        other->waitForFinished();
        QCOMPARE(asked.size(), 1);
    }

    // A process that crashed leaves its lock and socket behind: the next
    // launch takes both over.
    void aCrashedOneIsTakenOver()
    {
        FakeMarket market;
        QVERIFY(market.listen());
        const QString data = m_dir.filePath(u"crash"_s);
        QVERIFY(QDir().mkpath(data));
        const QString name = SingleInstance::serverName(data);
        auto crashed = application(data, market);
        // Waits until the real application has claimed the name before it is killed with SIGKILL,
        // which skips any cleanup.
        QTRY_VERIFY_WITH_TIMEOUT(listening(name), backgroundLimitMs);
        ::kill(pid_t(crashed->processId()), SIGKILL);
        crashed->waitForFinished();

        SingleInstance next(data);
        // start with a 500 ms wait still becomes primary on the lock and socket the killed process
        // left behind.
        QCOMPARE(next.start(500), SingleInstance::Outcome::primary);
        QVERIFY(listening(name));
        QSignalSpy asked(&next, &SingleInstance::activationRequested);
        auto later = application(data, market);
        QTRY_COMPARE_WITH_TIMEOUT(later->state(), QProcess::NotRunning, backgroundLimitMs);
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(asked.size(), 1);
    }

    // A launch whose running copy does not answer within its wait (here the
    // first one, on this very thread, cannot) says so in a message window.
    void anUnansweringCopyIsToldInAWindow()
    {
        // The folder name holds characters that rich text would read as markup; the checks below
        // require plain text, so the name shows exactly as it is.
        const QString data = m_dir.filePath(u"stuck <&> folder"_s);
        QVERIFY(QDir().mkpath(data));
        SingleInstance first(data);
        QCOMPARE(first.start(), SingleInstance::Outcome::primary);
        SingleInstance second(data);
        // The first copy lives on this thread and cannot run its event loop during start, so the
        // second gets no answer within 300 ms.
        QCOMPARE(second.start(300), SingleInstance::Outcome::unreachable);

        const auto notice = unreachableNotice(data);
        QCOMPARE(notice->icon(), QMessageBox::Warning);
        QCOMPARE(notice->textFormat(), Qt::PlainText);
        QCOMPARE(notice->text(), u"Kestrelview is already running but does not respond."_s);
        QVERIFY(notice->informativeText().contains(data));
        // qt_msgbox_informativelabel is the object name QMessageBox gives its informative label;
        // its plain-text format means the folder name is not parsed as HTML.
        const auto *informative = notice->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
        QVERIFY(informative);
        QCOMPARE(informative->textFormat(), Qt::PlainText);
        notice->open();
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
        notice->accept();
        QVERIFY(!notice->isVisible());
    }

    // Screenshot runs capture on their own even while the application runs.
    void screenshotModeRunsBeside()
    {
        FakeMarket market;
        QVERIFY(market.listen());
        const QString data = m_dir.filePath(u"shot"_s);
        QVERIFY(QDir().mkpath(data));
        SingleInstance first(data);
        QCOMPARE(first.start(), SingleInstance::Outcome::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        const QString png = m_dir.filePath(u"shot.png"_s);
        // The snapshot variable names the output PNG; with it set, the run writes that image and
        // exits 0 without asking the first copy to come forward.
        auto shot = application(data, market, {u"KESTRELVIEW_SNAPSHOT="_s + png});
        QTRY_COMPARE_WITH_TIMEOUT(shot->state(), QProcess::NotRunning, backgroundLimitMs);
        QCOMPARE(shot->exitCode(), 0);
        QVERIFY(QFileInfo(png).size() > 0);
        // No activation request was sent.
        QCOMPARE(asked.size(), 0);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
