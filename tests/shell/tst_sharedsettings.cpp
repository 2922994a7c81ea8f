// Two instances of the application, each with its own data folder, share
// the user's settings file: what each changes survives the other's writes,
// whichever quits last, and each reopens only its own widgets. Each instance
// is this program run again: the real application, driven over stdin.
#include "ShellHarness.h"

#include "model/AtomicFile.h"
#include "ui/floating/WidgetConfig.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstring>
#include <memory>

#include <unistd.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char *instanceArgument = "--instance";
constexpr const char *holderArgument = "--hold-lock";

std::optional<WidgetConfig> storedWidget(const Defaults &defaults, const QUuid &id)
{
    const auto records = WidgetConfig::decode(defaults.value(WidgetConfig::defaultsKey).toByteArray());
    for (const WidgetConfig &record : records.value_or(QList<WidgetConfig>()))
        if (record.id == id)
            return record;
    return std::nullopt;
}

QString idText(const QUuid &id) { return id.toString(QUuid::WithoutBraces); }

// One instance: the application on the user's settings file and the data
// folder named by its arguments (with how long a write waits for the
// settings file's lock, in milliseconds), driven one command a line over
// stdin. Each change is on the disk before it is answered.
int runInstance(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const auto lockWait = arguments.size() > 3 ? std::chrono::milliseconds(arguments.at(3).toLongLong())
                                               : BackgroundFileWriter::defaultLockWait;
    Defaults defaults(Defaults::userFilePath(), nullptr, lockWait);
    ShellHarness shell;
    qputenv("KESTRELVIEW_DATA_DIR", QFile::encodeName(arguments.at(2)));
    shell.setFeatures(true);
    AppDelegate::Setup setup = shell.setup();
    setup.defaults = &defaults;
    setup.store->defaults = &defaults;
    setup.quit = [] { QCoreApplication::quit(); };
    AppDelegate &delegate = shell.launch(std::move(setup));
    Store &store = delegate.store();
    WidgetManager &widgets = delegate.widgets();

    QTextStream out(stdout);
    const auto answer = [&](const QString &what) {
        defaults.sync();
        QCoreApplication::sendPostedEvents();
        out << what << Qt::endl;
    };
    const auto handle = [&](const QString &line) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == u"list") {
            // A new list of this data folder; answered with its key.
            store.addList();
            return answer(u"list "_s + store.selection()->key());
        } else if (command == u"pin") {
            // The item's pins become the tickers named.
            const QStringList tickers = words.mid(2);
            store.setHighlights(words.value(1), QSet<QString>(tickers.begin(), tickers.end()));
        } else if (command == u"scale") {
            store.setLogScale(words.value(1) == u"log");
        } else if (command == u"open") {
            const auto before = widgets.panels().keys();
            widgets.open(*SidebarItem::fromKey(words.value(1)));
            for (const QUuid &id : widgets.panels().keys())
                if (!before.contains(id))
                    return answer(u"open "_s + idText(id));
        } else if (command == u"move") {
            // Moved as a user moves it: the panel stores its new frame.
            const QUuid id(words.value(1));
            auto *panel = dynamic_cast<QWidget *>(widgets.panels().value(id));
            const QPoint to(words.value(2).toInt(), words.value(3).toInt());
            panel->move(to);
            const bool stored = QTest::qWaitFor(
                [&] {
                    const auto record = storedWidget(defaults, id);
                    return record && record->frame && record->frame->topLeft() == QPointF(to);
                },
                backgroundLimitMs);
            return answer(stored ? u"move"_s : u"move not stored"_s);
        } else if (command == u"close") {
            widgets.close(QUuid(words.value(1)));
        } else if (command == u"widgets") {
            // The widgets open now, by id.
            QStringList open;
            for (const QUuid &id : widgets.panels().keys())
                open.append(idText(id));
            open.sort();
            return answer(u"widgets "_s + open.join(u','));
        } else if (command == u"notices") {
            // How many notices have been shown since last asked.
            QList<QMessageBox *> boxes = shell.window().findChildren<QMessageBox *>();
            for (QMessageBox *box : std::as_const(boxes))
                box->done(QMessageBox::Ok);
            return answer(u"notices "_s + QString::number(boxes.size()));
        } else if (command == u"quit") {
            // As the user quits: the main window closes, then the application.
            shell.window().close();
            QCoreApplication::quit();
            return;
        }
        answer(command);
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(1);
            return;
        }
        pending.append(buffer, n);
        // One command at a time: a command that waits runs the event loop.
        input.setEnabled(false);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            handle(line);
        }
        input.setEnabled(true);
    });
    answer(u"ready"_s);
    const int code = app.exec();
    // The application has quitted: its last writes are made or have failed.
    if (code == 0)
        out << "quit " << defaults.value(MainWindow::geometryKey).toByteArray().toHex() << Qt::endl;
    return code;
}

// Holds the settings file's lock, as a writer that has stopped, until stdin ends.
int holdLock()
{
    const QString path = Defaults::userFilePath();
    QDir().mkpath(QFileInfo(path).path());
    QLockFile lock(path + u".lock"_s);
    if (!lock.tryLock(0))
        return 1;
    std::puts("held");
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

class Process {
public:
    // `arguments` after the program's own; the user's folders are below `home`.
    Process(const QString &home, const QStringList &arguments, const QString &first)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(m_process.waitForStarted(backgroundLimitMs));
        expect(first);
    }
    ~Process()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(backgroundLimitMs);
        }
    }
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    // The answer after the command's name.
    QString run(const QString &line)
    {
        m_process.write(line.toUtf8() + '\n');
        return expect(line.section(u' ', 0, 0));
    }

    // Ends as the application does when the user quits; the answer tells the
    // main window's stored geometry.
    QByteArray quit()
    {
        m_process.write("quit\n");
        const QByteArray geometry = QByteArray::fromHex(expect(u"quit"_s).toLatin1());
        [&] {
            QVERIFY(m_process.waitForFinished(backgroundLimitMs));
            QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(m_process.exitCode(), 0);
        }();
        return geometry;
    }

private:
    QString expect(const QString &word)
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(backgroundLimitMs)) {
                [&] { QFAIL(qPrintable(u"no answer \"%1\""_s.arg(word))); }();
                return {};
            }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        [&] { QCOMPARE(line.section(u' ', 0, 0), word); }();
        return line.section(u' ', 1);
    }

    QProcess m_process;
};

// An instance on its own data folder.
class Instance : public Process {
public:
    Instance(const QString &home, const QString &dataFolder, std::optional<int> lockWaitMs = std::nullopt)
        : Process(home,
                  QStringList{QString::fromLatin1(instanceArgument), dataFolder} +
                      (lockWaitMs ? QStringList{QString::number(*lockWaitMs)} : QStringList()),
                  u"ready"_s)
    {
    }
};

QJsonObject storedPins(const QSettings &file)
{
    return QJsonDocument::fromJson(file.value(u"highlights"_s).toString().toUtf8()).object();
}

} // namespace

class TestSharedSettings : public QObject {
    Q_OBJECT

private slots:
    void everyInstanceKeepsItsChanges_data()
    {
        QTest::addColumn<bool>("firstQuitsFirst");
        QTest::newRow("the first instance quits first") << true;
        QTest::newRow("the second instance quits first") << false;
    }

    // Each pins and unpins in a list of its own data folder, and opens,
    // moves and closes widgets; one pins in a curated collection.
    void everyInstanceKeepsItsChanges()
    {
        QFETCH(bool, firstQuitsFirst);
        QTemporaryDir home;
        const QString folders[] = {home.filePath(u"first"_s), home.filePath(u"second"_s)};
        QString lists[2];
        QUuid kept[2];
        QByteArray lastGeometry;
        {
            Instance first(home.path(), folders[0]);
            Instance second(home.path(), folders[1]);
            lists[0] = first.run(u"list"_s);
            lists[1] = second.run(u"list"_s);
            first.run(u"pin %1 MSFT NVDA"_s.arg(lists[0]));
            first.run(u"pin featured:tech MSFT"_s);
            second.run(u"pin %1 AAPL"_s.arg(lists[1]));
            first.run(u"pin %1 NVDA"_s.arg(lists[0])); // MSFT unpinned
            second.run(u"pin %1 AAPL TSLA"_s.arg(lists[1]));
            kept[0] = QUuid(first.run(u"open "_s + lists[0]));
            kept[1] = QUuid(second.run(u"open "_s + lists[1]));
            const QUuid closed(first.run(u"open featured:tech"_s));
            QCOMPARE(first.run(u"move %1 120 140"_s.arg(idText(kept[0]))), QString());
            QCOMPARE(second.run(u"move %1 200 90"_s.arg(idText(kept[1]))), QString());
            second.run(u"scale log"_s);
            first.run(u"close "_s + idText(closed));
            second.run(u"pin %1 AAPL TSLA MSFT"_s.arg(lists[1]));
            if (firstQuitsFirst) {
                first.quit();
                lastGeometry = second.quit();
            } else {
                second.quit();
                lastGeometry = first.quit();
            }
        }

        const QString path = home.filePath(u".config/Kestrelview/Kestrelview.ini"_s);
        {
            const QSettings file(path, QSettings::IniFormat);
            QCOMPARE(file.status(), QSettings::NoError);
            const QJsonObject pins = storedPins(file);
            QCOMPARE(pins.value(lists[0]).toArray(), QJsonArray{u"NVDA"_s});
            QCOMPARE(pins.value(lists[1]).toArray(), (QJsonArray{u"AAPL"_s, u"MSFT"_s, u"TSLA"_s}));
            QCOMPARE(pins.value(u"featured:tech"_s).toArray(), QJsonArray{u"MSFT"_s});
            QCOMPARE(file.value(u"logScale"_s).toString(), u"true"_s);
            const auto widgets = WidgetConfig::decode(file.value(WidgetConfig::defaultsKey).toByteArray());
            QVERIFY(widgets);
            QCOMPARE(widgets->size(), 2);
            const QPointF origins[] = {{120, 140}, {200, 90}};
            for (int i = 0; i < 2; ++i) {
                const auto record = std::find_if(widgets->begin(), widgets->end(),
                                                 [&](const WidgetConfig &w) { return w.id == kept[i]; });
                QVERIFY(record != widgets->end());
                QCOMPARE(record->item, lists[i]);
                QVERIFY(record->frame);
                QCOMPARE(record->frame->topLeft(), origins[i]);
            }
            QVERIFY(!lastGeometry.isEmpty());
            QCOMPARE(file.value(MainWindow::geometryKey).toByteArray(), lastGeometry);
        }
        // Nothing of the writes is left beside the file.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"Kestrelview.ini"_s});

        // The next start: each reopens its own widget only, and closing it
        // leaves the other's.
        Instance first(home.path(), folders[0]);
        Instance second(home.path(), folders[1]);
        QCOMPARE(first.run(u"widgets"_s), idText(kept[0]));
        QCOMPARE(second.run(u"widgets"_s), idText(kept[1]));
        first.run(u"close "_s + idText(kept[0]));
        second.run(u"pin %1 AAPL"_s.arg(lists[1]));
        first.quit();
        second.quit();
        const QSettings file(path, QSettings::IniFormat);
        const auto widgets = WidgetConfig::decode(file.value(WidgetConfig::defaultsKey).toByteArray());
        QVERIFY(widgets);
        QCOMPARE(widgets->size(), 1);
        QCOMPARE(widgets->first().id, kept[1]);
        QCOMPARE(storedPins(file).value(lists[0]).toArray(), QJsonArray{u"NVDA"_s});
    }

    // Another process holds the settings file's lock and does not let go (a
    // writer stopped or hung): a write fails past the wait and is told (once,
    // with whatever the start wrote: one failure goes on), and a quit still ends.
    void aLockHeldTooLongFailsTheWrite()
    {
        QTemporaryDir home;
        Process holder(home.path(), {QString::fromLatin1(holderArgument)}, u"held"_s);
        Instance instance(home.path(), home.filePath(u"data"_s), 200);
        instance.run(u"scale log"_s);
        QCOMPARE(instance.run(u"notices"_s), u"1"_s);
        instance.quit();
        QVERIFY(!QSettings(home.filePath(u".config/Kestrelview/Kestrelview.ini"_s), QSettings::IniFormat)
                     .contains(u"logScale"_s));
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], instanceArgument) == 0)
        return runInstance(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], holderArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdLock();
    }
    QApplication app(argc, argv);
    TestSharedSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedsettings.moc"
