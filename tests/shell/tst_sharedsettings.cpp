// Two instances of the application, each with its own data folder, share
// the user's settings file: what each changes survives the other's writes,
// whichever quits last.
#include "store/StoreHarness.h"
#include "ui/floating/WidgetConfig.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTextStream>

#include <cstring>
#include <memory>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

constexpr const char *instanceArgument = "--instance";

QList<WidgetConfig> storedWidgets(const Defaults &defaults)
{
    return WidgetConfig::decode(defaults.value(WidgetConfig::defaultsKey).toByteArray()).value_or(QList<WidgetConfig>());
}

// One instance: the real store on the user's settings, driven one command a
// line over stdin; each command is on the disk before it is answered.
int runInstance(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Defaults &defaults = Defaults::shared();
    StoreHarness backend;
    Store::Setup setup = backend.setup();
    setup.defaults = &defaults;
    Store store(std::move(setup));
    QTextStream in(stdin);
    QTextStream out(stdout);
    const auto answer = [&](const QString &what) {
        defaults.sync();
        QCoreApplication::sendPostedEvents();
        out << what << Qt::endl;
    };
    answer(u"ready"_s);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == u"pin") {
            store.setHighlights(words.value(1), {words.value(2)});
        } else if (command == u"scale") {
            store.setLogScale(words.value(1) == u"log");
        } else if (command == u"add-widget" || command == u"drop-widget") {
            // As the widget manager stores its panels: the whole array anew.
            QList<WidgetConfig> widgets = storedWidgets(defaults);
            const QUuid id(words.value(1));
            if (command == u"add-widget")
                widgets.append({.id = id, .item = u"featured:tech"_s, .frame = QRectF(40, 60, 380, 260)});
            else
                widgets.removeIf([&id](const WidgetConfig &widget) { return widget.id == id; });
            defaults.setValue(WidgetConfig::defaultsKey, WidgetConfig::encode(widgets));
        } else if (command == u"quit") {
            // As a main window closes and the application quits.
            defaults.setValue(MainWindow::geometryKey, QByteArray("geometry of ") + line.toUtf8());
            answer(command);
            return 0;
        }
        answer(command);
    }
    return 1;
}

class Instance {
public:
    // Each has a data folder of its own (the store harness makes it).
    explicit Instance(const QString &home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(instanceArgument)});
        QVERIFY(m_process.waitForStarted(backgroundLimitMs));
        expect(u"ready"_s);
    }
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(backgroundLimitMs);
        }
    }
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    void run(const QString &line)
    {
        m_process.write(line.toUtf8() + '\n');
        expect(line.section(u' ', 0, 0));
    }

    void quit()
    {
        run(u"quit"_s);
        QVERIFY(m_process.waitForFinished(backgroundLimitMs));
        QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_process.exitCode(), 0);
    }

private:
    void expect(const QString &answer)
    {
        while (!m_process.canReadLine())
            QVERIFY2(m_process.waitForReadyRead(backgroundLimitMs), qPrintable(u"no answer \"%1\""_s.arg(answer)));
        QCOMPARE(QString::fromUtf8(m_process.readLine()).trimmed(), answer);
    }

    QProcess m_process;
};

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

    void everyInstanceKeepsItsChanges()
    {
        QFETCH(bool, firstQuitsFirst);
        QTemporaryDir home;
        const QUuid kept = QUuid::createUuid(), dropped = QUuid::createUuid();
        {
            Instance first(home.path());
            Instance second(home.path());
            first.run(u"pin featured:tech MSFT"_s);
            first.run(u"add-widget "_s + kept.toString(QUuid::WithoutBraces));
            first.run(u"add-widget "_s + dropped.toString(QUuid::WithoutBraces));
            // The second has written since the first added its widgets, so it
            // has them and closes one.
            second.run(u"scale log"_s);
            second.run(u"drop-widget "_s + dropped.toString(QUuid::WithoutBraces));
            if (firstQuitsFirst) {
                first.quit();
                second.quit();
            } else {
                second.quit();
                first.quit();
            }
        }

        const QString path = home.filePath(u".config/Kestrelview/Kestrelview.ini"_s);
        QVERIFY(QFile::exists(path));
        const QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.status(), QSettings::NoError);
        const QJsonObject pins = QJsonDocument::fromJson(file.value(u"highlights"_s).toString().toUtf8()).object();
        QCOMPARE(pins.value(u"featured:tech"_s).toArray(), QJsonArray{u"MSFT"_s});
        QCOMPARE(file.value(u"logScale"_s).toString(), u"true"_s);
        const auto widgets = WidgetConfig::decode(file.value(WidgetConfig::defaultsKey).toByteArray());
        QVERIFY(widgets);
        QCOMPARE(widgets->size(), 1);
        QCOMPARE(widgets->first().id, kept);
        QVERIFY(file.value(MainWindow::geometryKey).toByteArray().startsWith("geometry of quit"));
        // Nothing of the writes is left beside the file.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"Kestrelview.ini"_s});
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], instanceArgument) == 0)
        return runInstance(argc, argv);
    QApplication app(argc, argv);
    TestSharedSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedsettings.moc"
