// Files written in the background: whole, in order, the newest bytes of a
// path winning, and nothing lost when the writer goes.
#include "model/AtomicFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kv;

namespace {
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestBackgroundWriter : public QObject {
    Q_OBJECT

private slots:
    void writesLandInOrderAndTheNewestWins()
    {
        QTemporaryDir dir;
        QList<std::pair<QString, bool>> heard;
        QList<QThread *> threads;
        BackgroundFileWriter writer(this, [&](const QString &path, const Result<void> &result) {
            heard.append({path, bool(result)});
            threads.append(QThread::currentThread());
        });
        const QString a = dir.filePath(QStringLiteral("a.json")), b = dir.filePath(QStringLiteral("sub/b.json"));
        for (int i = 0; i < 200; ++i)
            writer.write(a, QByteArray::number(i).repeated(1000));
        writer.write(b, "b");
        writer.flush();
        QCOMPARE(contents(a), QByteArray::number(199).repeated(1000));
        QCOMPARE(contents(b), QByteArray("b"));
        // Heard of on this thread, once per write made; a is never heard after b.
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty() && heard.last().first == b, kv::test::backgroundLimitMs);
        QVERIFY(heard.size() >= 2 && heard.size() <= 201);
        QVERIFY(std::all_of(heard.begin(), heard.end(), [](const auto &h) { return h.second; }));
        QVERIFY(std::all_of(threads.begin(), threads.end(), [](QThread *t) { return t == QThread::currentThread(); }));
    }

    // Bytes made on demand are made on the writer's thread, and only for the
    // write that is made: a newer one for the path replaces them unmade.
    void bytesMadeOnTheWritersThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("made.json"));
        std::atomic<int> made = 0;
        std::atomic<bool> onCaller = false;
        QThread *const caller = QThread::currentThread();
        // The first write, once begun, waits until all are asked for: the
        // rest wait together, whatever the threads' timing.
        QSemaphore asked;
        BackgroundFileWriter writer(this, [](const QString &, const Result<void> &) {});
        for (int i = 0; i < 100; ++i)
            writer.write(path, [&, i] {
                ++made;
                onCaller = onCaller || QThread::currentThread() == caller;
                if (i == 0)
                    asked.acquire();
                return QByteArray::number(i);
            });
        asked.release();
        writer.flush();
        QCOMPARE(contents(path), QByteArray("99"));
        QVERIFY(!onCaller);
        // The last one, and the first when it had begun before the others came.
        QVERIFY2(made >= 1 && made <= 2, qPrintable(QString::number(made)));
    }

    void aFailureIsHeardAndTheWriterGoesOn()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QList<bool> heard;
        BackgroundFileWriter writer(this,
                                    [&](const QString &, const Result<void> &result) { heard.append(bool(result)); });
        writer.write(dir.filePath(QStringLiteral("file/inside.json")), "x");
        writer.write(dir.filePath(QStringLiteral("ok.json")), "y");
        writer.flush();
        QTRY_COMPARE_WITH_TIMEOUT(heard, (QList<bool>{false, true}), kv::test::backgroundLimitMs);
        QCOMPARE(contents(dir.filePath(QStringLiteral("ok.json"))), QByteArray("y"));
    }

    void goingAwayWritesWhatWaits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("last.json"));
        {
            BackgroundFileWriter writer(this, [](const QString &, const Result<void> &) {});
            for (int i = 0; i < 50; ++i)
                writer.write(path, QByteArray::number(i));
        }
        QCOMPARE(contents(path), QByteArray("49"));
    }
};

QTEST_MAIN(TestBackgroundWriter)
#include "tst_backgroundwriter.moc"
