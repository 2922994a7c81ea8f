// Background work still running when the program ends: the pools stay whole
// until it is done, with or without an application object.
#include "platform/WorkerPool.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

#include <cstring>
#include <memory>
#include <numeric>

#include <unistd.h>

using namespace kv;

namespace {

constexpr char busyExitArgument[] = "--exit-while-busy";
constexpr char finishedLine[] = "finished\n";

// The child: the frame pool made first, so that the worker pool goes first
// among the exit handlers; then a frame job that keeps handing bands to the
// worker pool (as a drawn chart does) is still going when main returns.
int exitWhileBusy(int argc, char *argv[], bool withApplication)
{
    std::unique_ptr<QApplication> app;
    if (withApplication)
        app = std::make_unique<QApplication>(argc, argv);
    framePool();
    workerPool();
    // Shared with the job: it may still be inside release() when main returns.
    const auto started = std::make_shared<QSemaphore>();
    (void)QtConcurrent::run(&framePool(), [started] {
        started->release();
        for (int round = 0; round < 3000; ++round) {
            QList<int> bands(8);
            std::iota(bands.begin(), bands.end(), round);
            QtConcurrent::blockingMap(&workerPool(), bands, [](int &band) { band = band * 31 + 7; });
        }
        // Straight to the descriptor: stdio may already be closed by now.
        (void)!write(STDOUT_FILENO, finishedLine, std::strlen(finishedLine));
    });
    started->acquire();
    return 0;
}

} // namespace

class TestWorkerPool : public QObject {
    Q_OBJECT
private slots:
    void exitWaitsForRunningWork_data()
    {
        QTest::addColumn<QString>("application");
        QTest::newRow("application") << QStringLiteral("application");
        QTest::newRow("no application") << QStringLiteral("none");
    }

    void exitWaitsForRunningWork()
    {
        QFETCH(QString, application);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(busyExitArgument), application});
        QVERIFY(child.waitForStarted(test::backgroundLimitMs));
        QVERIFY2(child.waitForFinished(test::backgroundLimitMs), "the child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The job ran to its end before the program was gone.
        QCOMPARE(child.readAllStandardOutput(), QByteArray(finishedLine));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], busyExitArgument) == 0)
        return exitWhileBusy(argc, argv, std::strcmp(argv[2], "application") == 0);
    QApplication app(argc, argv);
    TestWorkerPool test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workerpool.moc"
