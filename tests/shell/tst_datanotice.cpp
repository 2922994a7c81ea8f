// The main window tells the user once when the saved lists could not be
// read, and when the settings file could not be written.
#include "ShellHarness.h"

#include "ui/common/WindowRegistry.h"
#include "ui/floating/WidgetConfig.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// A disk that fills up: while it lives, a write past `bytes` into any file
// of this process fails (EFBIG) instead of growing the file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        const rlimit limited{bytes, m_before.rlim_max};
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_before);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

// Whether the settings file on the disk holds the main window's frame as
// the window has it now.
bool frameKept(const ShellHarness &shell, const Defaults &defaults)
{
    const QSettings file(defaults.fileName(), QSettings::IniFormat);
    return file.value(MainWindow::geometryKey).toByteArray() == shell.window().saveGeometry();
}

// Starts the application on the settings of `defaults`, widgets on, and
// waits until the start's own writes are on the disk: the cache of the
// curated lists and the main window's frame (kept once the window has
// rested) among them. A disk that fills after this meets the test's writes
// alone; one that filled before them would fail a write of the start's.
void launchOn(ShellHarness &shell, Defaults &defaults)
{
    AppDelegate::Setup setup = shell.setup();
    setup.defaults = &defaults;
    setup.store->defaults = &defaults;
    shell.setFeatures(true);
    shell.launch(std::move(setup));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(shell.backend.data.file(u"collections.json"_s)), backgroundLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(frameKept(shell, defaults), backgroundLimitMs);
    defaults.sync();
    shell.store().waitForSaves();
    // What the writers said of those writes is heard before the disk fills.
    QCoreApplication::sendPostedEvents();
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QList<QMessageBox *> notices(const ShellHarness &shell) { return shell.window().findChildren<QMessageBox *>(); }

// The notices in a window of their own, on screen.
QList<QMessageBox *> loneNotices()
{
    QList<QMessageBox *> boxes;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

WidgetConfig aWidget()
{
    return {.id = QUuid::createUuid(),
            .item = u"featured:tech"_s,
            .timeframe = Timeframe::oneYear,
            .topN = 5,
            .pinned = false,
            .frame = QRectF(100, 120, 380, 260)};
}

// As the settings were written so far: one widget, 120 pins, log scale.
void writeSettings(const QString &path, const WidgetConfig &widget)
{
    QJsonObject pins;
    for (int page = 0; page < 40; ++page) {
        QJsonArray tickers;
        for (int i = 0; i < 3; ++i)
            tickers.append(u"T%1X%2"_s.arg(page).arg(i));
        pins.insert(SidebarItem::list(QUuid::createUuid()).key(), tickers);
    }
    QSettings old(path, QSettings::IniFormat);
    old.setValue(WidgetConfig::defaultsKey, WidgetConfig::encode({widget}));
    old.setValue(u"highlights"_s, QString::fromUtf8(QJsonDocument(pins).toJson(QJsonDocument::Compact)));
    old.setValue(u"logScale"_s, true);
}

// Room for the lock beside the settings file, not for the file.
constexpr rlim_t room = 1024;

} // namespace

class TestDataNotice : public QObject {
    Q_OBJECT

private slots:
    void unreadableListsAreToldOnce()
    {
        ShellHarness shell;
        StoreHarness::writeFile(shell.backend.listsPath(), "<not lists>");
        shell.launch();
        const auto boxes = shell.window().findChildren<QMessageBox *>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->textFormat(), Qt::PlainText);
        QVERIFY(boxes.first()->text().contains(shell.backend.listsPath() + u".unreadable"_s));
        QVERIFY(!shell.store().dataNotice());
        boxes.first()->accept();
        QTRY_VERIFY_WITH_TIMEOUT(shell.window().findChildren<QMessageBox *>().isEmpty(), 10000);
        QVERIFY(QFile::exists(shell.backend.listsPath() + u".unreadable"_s));
    }

    // The disk fills up while the settings are written: the settings file
    // keeps every byte it had, the user is told, the run goes on with the
    // settings as set, and the next start has the widget back.
    void aFullDiskKeepsTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kestrelview.ini"_s);
        const WidgetConfig widget = aWidget();
        writeSettings(path, widget);
        QByteArray before = readFile(path);
        QVERIFY(before.size() > qsizetype(room) * 2);

        {
            // Gone in this order: the application, its settings, then the
            // full disk, so that the run's last writes meet it too.
            std::optional<FileSizeLimit> full;
            Defaults defaults(path);
            ShellHarness shell;
            launchOn(shell, defaults);
            QCOMPARE(shell.app->widgets().panels().size(), 1);
            QVERIFY(shell.store().logScale());
            QVERIFY(notices(shell).isEmpty());
            // As the start left it, with the window's frame.
            before = readFile(path);

            full.emplace(room);
            QVERIFY(full->isSet());
            shell.store().setLogScale(false);
            defaults.sync();
            QCOMPARE(readFile(path), before);
            QTRY_COMPARE_WITH_TIMEOUT(notices(shell).size(), 1, backgroundLimitMs);
            QMessageBox *box = notices(shell).first();
            QVERIFY2(box->text().contains(QDir::toNativeSeparators(path)), qPrintable(box->text()));
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(box->windowTitle(), u"Your Settings"_s);
            // The run goes on with the settings as the user set them.
            QVERIFY(!shell.store().logScale());
            QCOMPARE(defaults.boolValue(u"logScale"_s, true), false);
            QCOMPARE(defaults.value(WidgetConfig::defaultsKey).toByteArray(), WidgetConfig::encode({widget}));

            // Told once: another failed write of the same file stays quiet.
            box->accept();
            QTRY_VERIFY_WITH_TIMEOUT(notices(shell).isEmpty(), 10000);
            shell.store().setLogScale(true);
            defaults.sync();
            QCoreApplication::processEvents();
            QVERIFY(notices(shell).isEmpty());
            QVERIFY(!shell.store().dataNotice());
            QCOMPARE(readFile(path), before);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Kestrelview.ini"_s});
        }
        QCOMPARE(readFile(path), before);

        // The next start, with room again: the widget comes back where it was.
        Defaults defaults(path);
        ShellHarness next;
        launchOn(next, defaults);
        QCOMPARE(next.app->widgets().panels().size(), 1);
        const WidgetPanelHandle &panel = *next.app->widgets().panels().first();
        QCOMPARE(panel.model().item().key(), widget.item);
        QCOMPARE(panel.model().topN(), widget.topN);
        QVERIFY(next.store().logScale());
        QCOMPARE(next.store().highlights().size(), 40);
    }

    // The disk fills, room comes back and the change is written, the disk
    // fills again: each failure is told, and only once while it goes on.
    void everyFailureIsTold_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("title");
        QTest::newRow("settings file") << true << u"Your Settings"_s;
        QTest::newRow("lists") << false << u"Your Lists"_s;
    }

    void everyFailureIsTold()
    {
        QFETCH(bool, settings);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kestrelview.ini"_s);
        writeSettings(path, aWidget());
        std::optional<FileSizeLimit> full;
        Defaults defaults(path);
        ShellHarness shell;
        QList<ComparisonList> lists;
        for (int i = 0; i < 40; ++i)
            lists.append(StoreHarness::makeList(u"List %1"_s.arg(i), {u"AAPL"_s, u"MSFT"_s, u"NVDA"_s}));
        shell.backend.writeLists(lists);
        launchOn(shell, defaults);
        const QString file = settings ? path : shell.backend.data.file(u"lists.json"_s);
        // A change of the file, made (or failed) and heard of.
        const auto change = [&] {
            if (settings)
                shell.store().setLogScale(!shell.store().logScale());
            else
                shell.store().addList();
            defaults.sync();
            shell.store().waitForSaves();
            QCoreApplication::sendPostedEvents();
        };

        for (int round = 0; round < 2; ++round) {
            full.emplace(room);
            QVERIFY(full->isSet());
            const QByteArray before = readFile(file);
            change();
            QTRY_COMPARE_WITH_TIMEOUT(notices(shell).size(), 1, backgroundLimitMs);
            QCOMPARE(notices(shell).first()->windowTitle(), title);
            notices(shell).first()->accept();
            QTRY_VERIFY_WITH_TIMEOUT(notices(shell).isEmpty(), 10000);
            // Another write while the disk is still full is the same failure.
            change();
            QVERIFY(notices(shell).isEmpty());
            QCOMPARE(readFile(file), before);

            full.reset();
            change();
            QVERIFY(readFile(file) != before);
            QVERIFY(notices(shell).isEmpty());
        }
    }

    // A file its owner made read-only is not replaced: the change is told
    // as a failed write, and the file keeps its bytes and mode with nothing
    // left beside it.
    void aReadOnlyFileStaysAndIsTold_data() { everyFailureIsTold_data(); }

    void aReadOnlyFileStaysAndIsTold()
    {
        QFETCH(bool, settings);
        QFETCH(QString, title);
        // Before the writers' threads start, so that they are refused as a user is.
        const WithoutPermissionOverride asAUser;
        QVERIFY(asAUser.holds());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kestrelview.ini"_s);
        writeSettings(path, aWidget());
        Defaults defaults(path);
        ShellHarness shell;
        shell.backend.writeLists({StoreHarness::makeList(u"Kept"_s, {u"AAPL"_s})});
        launchOn(shell, defaults);
        defaults.sync();
        shell.store().waitForSaves();
        const QString file = settings ? path : shell.backend.data.file(u"lists.json"_s);
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(file, readOnly));
        const QByteArray before = readFile(file);
        const QStringList beside = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

        if (settings)
            shell.store().setLogScale(!shell.store().logScale());
        else
            shell.store().addList();
        QTRY_COMPARE_WITH_TIMEOUT(notices(shell).size(), 1, backgroundLimitMs);
        QCOMPARE(notices(shell).first()->windowTitle(), title);
        // The reason is the system's, not a guess at the folder.
        const QString text = notices(shell).first()->text();
        QVERIFY2(text.contains(QDir::toNativeSeparators(file) + u"”: "_s + systemReason(EACCES)), qPrintable(text));
        QVERIFY2(!text.contains(u"folder"_s), qPrintable(text));
        defaults.sync();
        shell.store().waitForSaves();
        QCOMPARE(readFile(file), before);
        // The "user" bits are this process's access, not the file's mode.
        const auto user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFileInfo(file).permissions() & ~user, readOnly);
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), beside);
        notices(shell).first()->accept();
        QTRY_VERIFY_WITH_TIMEOUT(notices(shell).isEmpty(), 10000);
    }

    // A data folder made read-only: the start's write of the lists and the
    // cache of the curated lists both fail, and both are told in one window
    // with the system's reason, not in one window each.
    void aReadOnlyDataFolderIsToldInOneWindow()
    {
        const WithoutPermissionOverride asAUser;
        QVERIFY(asAUser.holds());
        ShellHarness shell;
        shell.backend.writeLists({StoreHarness::makeList(u"Kept"_s, {u"AAPL"_s})});
        const QByteArray folder = QFile::encodeName(shell.backend.data.path());
        QCOMPARE(::chmod(folder.constData(), 0555), 0);
        shell.launch();
        const auto toldOfCuratedLists = [&shell] {
            const QList<QMessageBox *> boxes = notices(shell);
            return std::any_of(boxes.begin(), boxes.end(),
                               [](QMessageBox *box) { return box->text().contains(u"curated lists"_s); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(toldOfCuratedLists(), backgroundLimitMs);
        QCOMPARE(notices(shell).size(), 1);
        QMessageBox *box = notices(shell).first();
        QCOMPARE(box->windowTitle(), u"Your Lists"_s);
        QVERIFY2(box->text().contains(u"Changes to your lists are not being saved"_s), qPrintable(box->text()));
        QVERIFY2(box->text().contains(systemReason(EACCES)), qPrintable(box->text()));
        QCOMPARE(readFile(shell.backend.listsPath()).isEmpty(), false);
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
        box->accept();
        QTRY_VERIFY_WITH_TIMEOUT(notices(shell).isEmpty(), 10000);
    }

    // With the main window closed the application runs on for its widget:
    // a failed write is told then, in a window of its own.
    void aFailedWriteIsToldWithOnlyAWidgetOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kestrelview.ini"_s);
        writeSettings(path, aWidget());
        std::optional<FileSizeLimit> full;
        Defaults defaults(path);
        ShellHarness shell;
        launchOn(shell, defaults);
        QCOMPARE(shell.app->widgets().panels().size(), 1);
        const int quits = shell.quits;
        QSignalSpy closed(&WindowRegistry::shared(), &WindowRegistry::windowClosed);
        shell.window().close();
        QTRY_VERIFY_WITH_TIMEOUT(!closed.isEmpty(), 10000); // the application has looked at what is left
        QVERIFY(!shell.app->mainWindow());
        QCOMPARE(shell.quits, quits);

        // The close's own writes are on the disk before it fills.
        defaults.sync();
        const QByteArray before = readFile(path);
        full.emplace(room);
        QVERIFY(full->isSet());
        // Moved as a user moves it: the panel stores its new frame.
        auto *panel = dynamic_cast<QWidget *>(shell.app->widgets().panels().first());
        QVERIFY(panel);
        panel->move(panel->pos() + QPoint(40, 30));
        QTRY_COMPARE_WITH_TIMEOUT(loneNotices().size(), 1, backgroundLimitMs);
        QMessageBox *box = loneNotices().first();
        QCOMPARE(box->windowTitle(), u"Your Settings"_s);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY2(box->text().contains(QDir::toNativeSeparators(path)), qPrintable(box->text()));
        QVERIFY2(box->text().contains(u"keeps your earlier settings"_s), qPrintable(box->text()));
        // Not hidden under the widget, which floats above other windows.
        QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!shell.store().dataNotice());
        defaults.sync();
        QCOMPARE(readFile(path), before);
        box->accept();
        QTRY_VERIFY_WITH_TIMEOUT(loneNotices().isEmpty(), 10000);
    }
};

QTEST_MAIN(TestDataNotice)
#include "tst_datanotice.moc"
