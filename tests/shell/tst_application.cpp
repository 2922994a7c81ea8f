// Runs the real kestrelview executable in screenshot mode against the fake
// market on 127.0.0.1, the way automation does.
#include "support/FakeMarket.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// One launched process: its extra environment, the PNG it must write, and its timing. elapsedMs
// stays -1 until the finished signal sets it, and the wait below treats any value of zero or more
// as done.
struct Run {
    QString name;
    QStringList environment; // NAME=value pairs beside the common ones
    QString png;
    // All four Runs are pushed before the start loop, and the vector must not grow after it,
    // because the finished handler holds a reference to its Run.
    std::unique_ptr<QProcess> process = nullptr;
    QElapsedTimer clock = {};
    qint64 elapsedMs = -1;
};

// Samples every fourth pixel in each direction and averages the HSL lightness, 0 to 1; for a
// 1400x900 capture that is 350 × 225 = 78750 samples. A null image, such as a PNG that failed to
// load, has no samples and gives 0 rather than dividing by zero.
double meanLightness(const QImage &image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++count)
            sum += image.pixelColor(x, y).lightnessF();
    return count ? sum / count : 0;
}

// Counts the distinct colours on the same 4-pixel grid. A blank or single-fill capture yields very
// few.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void screenshotRuns()
    {
        FakeMarket market({.now = QDateTime(QDate(2025, 6, 18), QTime(20, 0), QTimeZone::utc())});
        QVERIFY(market.listen());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString origin = market.origin().toString();

        std::vector<Run> runs;
        // Four runs start side by side: the main window at a set size, the tour window in the dark
        // appearance, the tour window without the KESTRELVIEW_TOUR variable the second run sets,
        // and a capture into a path that cannot exist. The last two are expected to fail.
        runs.push_back({u"main"_s, {u"KESTRELVIEW_SNAPSHOT_SIZE=1400x900"_s}, dir.filePath(u"main.png"_s)});
        runs.push_back({u"tour, dark"_s,
                        {u"KESTRELVIEW_SNAPSHOT_WINDOW=tour"_s, u"KESTRELVIEW_TOUR="_s,
                         u"KESTRELVIEW_APPEARANCE=dark"_s},
                        dir.filePath(u"tour.png"_s)});
        runs.push_back({u"no tour window"_s, {u"KESTRELVIEW_SNAPSHOT_WINDOW=tour"_s}, dir.filePath(u"none.png"_s)});
        // A regular file stands where the fourth run expects a folder, so the path
        // "plain-file/inside.png" can never be created.
        QFile plain(dir.filePath(u"plain-file"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        runs.push_back({u"unwritable"_s, {}, dir.filePath(u"plain-file/inside.png"_s)});

        for (Run &run : runs) {
            // The Run's index in the vector, 0 to 3, gives each process its own data folder.
            const QString data = dir.filePath(u"data-"_s + QString::number(&run - runs.data()));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
            environment.insert(u"KESTRELVIEW_API"_s, origin);
            environment.insert(u"KESTRELVIEW_WEB"_s, origin);
            environment.insert(u"KESTRELVIEW_SESSION_API"_s, u"http://127.0.0.1:9"_s);
            environment.insert(u"KESTRELVIEW_DATA_DIR"_s, data);
            environment.insert(u"KESTRELVIEW_SNAPSHOT"_s, run.png);
            // Splits only at the first '=': section(0,0) is the name and section(1) is the rest. A
            // value holding '=' stays whole, and "KESTRELVIEW_TOUR=" sets the variable with
            // nothing after it.
            for (const QString &pair : run.environment)
                environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
            run.process = std::make_unique<QProcess>();
            run.process->setProcessEnvironment(environment);
            run.process->setProgram(QStringLiteral(KV_APPLICATION_PATH));
            connect(run.process.get(), &QProcess::finished, this, [&run] { run.elapsedMs = run.clock.elapsed(); });
            // The clock starts just before start(), so elapsedMs covers the whole run, from launch
            // to exit.
            run.clock.start();
            run.process->start();
        }
        // The event loop keeps running while they do, so the fake market answers.
        for (Run &run : runs)
            QTRY_VERIFY2_WITH_TIMEOUT(run.elapsedMs >= 0, qPrintable(run.name), backgroundLimitMs);

        QVERIFY(market.requestCount(FakeMarket::tickersPath) >= 1);

        // The application's own lines; Qt's platform plugin may add notes of its own.
        auto ownLines = [](Run &run) {
            QStringList lines;
            for (const QString &line : QString::fromUtf8(run.process->readAllStandardError()).split(u'\n'))
                if (line.startsWith(u"kestrelview:"_s))
                    lines << line;
            return lines;
        };

        // The capture comes five seconds after launch, then the process ends by itself.
        Run &main = runs[0];
        QCOMPARE(main.process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(main.process->exitCode() == 0, qPrintable(main.process->readAllStandardError()));
        // At least 5000 ms shows the capture waited for its delay and did not quit early.
        QVERIFY2(main.elapsedMs >= 5000, qPrintable(QString::number(main.elapsedMs)));
        const QImage shot(main.png);
        // The size comes from KESTRELVIEW_SNAPSHOT_SIZE. More than 8 colours and a mean lightness
        // above 0.6 tell a drawn light page from a blank one.
        QCOMPARE(shot.size(), QSize(1400, 900));
        QVERIFY(distinctColours(shot) > 8);
        QVERIFY(meanLightness(shot) > 0.6);

        // The tour window, opened by its hook, in the forced dark appearance.
        Run &tour = runs[1];
        QVERIFY2(tour.process->exitCode() == 0, qPrintable(tour.process->readAllStandardError()));
        const QImage tourShot(tour.png);
        // No size is set for this run, so 1180x860 is the tour window's own size.
        QCOMPARE(tourShot.size(), QSize(1180, 860));
        // A dark page; the light screenshots of its hero lift the mean a little.
        QVERIFY2(meanLightness(tourShot) < 0.45, qPrintable(QString::number(meanLightness(tourShot))));

        // Each failing run must still exit normally, with a nonzero code and exactly one line of
        // its own under the screenshot prefix, and it must leave no file at its PNG path.
        for (Run *failed : {&runs[2], &runs[3]}) {
            QCOMPARE(failed->process->exitStatus(), QProcess::NormalExit);
            QVERIFY2(failed->process->exitCode() != 0, qPrintable(failed->name));
            const QStringList lines = ownLines(*failed);
            QVERIFY2(lines.size() == 1, qPrintable(failed->name + u": "_s + lines.join(u" | "_s)));
            QVERIFY(lines.first().startsWith(u"kestrelview: screenshot: "_s));
            QVERIFY(!QFileInfo(failed->png).isFile());
        }
        // KV_SAVE_IMAGES names a folder where the two captures are kept for inspection.
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES")) {
            shot.save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/app-main.png"_s);
            tourShot.save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/app-tour.png"_s);
        }
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
