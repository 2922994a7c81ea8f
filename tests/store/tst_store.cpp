// The store's lists, selection, sidebar items and list editing on the local
// path (signed out), against the fake market and a temporary data folder.
#include "store/StoreHarness.h"

#include "model/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<kv::ComparisonList>)

namespace {

QStringList names(const QList<ComparisonList> &lists)
{
    QStringList out;
    for (const auto &list : lists)
        out.append(list.name);
    return out;
}

// The text of the symbolic link at `path`; empty when it is none.
QByteArray linkText(const QString &path)
{
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text.data(), text.size());
    return size < 0 ? QByteArray() : text.left(size);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void dataFileRows()
{
    QTest::addColumn<bool>("settings");
    QTest::addColumn<QString>("name");
    QTest::newRow("settings file") << true << u"Kestrelview.ini"_s;
    QTest::newRow("lists") << false << u"lists.json"_s;
}

// The settings file or lists.json at `path`, changed as the application
// changes it: the settings through their own writer, the lists through a
// store on the folder of the path.
class DataFile {
public:
    DataFile(bool settings, const QString &path, StoreHarness &h) : m_path(path)
    {
        if (settings) {
            m_defaults = std::make_unique<Defaults>(path, nullptr, std::chrono::milliseconds(200));
        } else {
            m_folder.emplace("KESTRELVIEW_DATA_DIR", QFile::encodeName(QFileInfo(path).path()));
            m_store = &h.open();
        }
    }

    // Makes a change that leaves `marker` in the file, and waits for its write.
    void change(const QString &marker)
    {
        if (m_defaults) {
            m_defaults->setValue(u"probe"_s, marker);
            m_defaults->sync();
        } else {
            m_store->addList();
            m_store->rename(m_store->localLists().last().id, marker);
            m_store->waitForSaves();
        }
    }

    // Whether a failed write has been told.
    bool told() const { return m_defaults ? m_defaults->notWritten() : m_store->dataNotice().has_value(); }

    // The markers a new reader finds in the file.
    QStringList read() const
    {
        if (m_defaults)
            return {QSettings(m_path, QSettings::IniFormat).value(u"probe"_s).toString()};
        QStringList found;
        for (const QJsonValue value : QJsonDocument::fromJson(readFile(m_path)).array())
            found.append(value[u"name"_s].toString());
        return found;
    }

    // A file that holds `marker` as this writer reads it.
    static QByteArray holding(bool settings, const QString &marker)
    {
        if (settings)
            return "[General]\nprobe=" + marker.toUtf8() + "\n";
        return QJsonDocument(QJsonArray{StoreHarness::makeList(marker, {u"AAPL"_s}).toJson()}).toJson();
    }

private:
    QString m_path;
    std::unique_ptr<Defaults> m_defaults;
    std::optional<ScopedEnv> m_folder;
    Store *m_store = nullptr;
};

} // namespace

class TestStore : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreHarness> h;

private slots:
    void init() { h = std::make_unique<StoreHarness>(); }
    void cleanup() { h.reset(); }

    // --- Start ----------------------------------------------------------------

    void emptyStartWritesNothing()
    {
        Store &store = h->open();
        QVERIFY(store.localLists().isEmpty());
        QVERIFY(!store.selection());
        QVERIFY(!QFile::exists(h->listsPath()));
    }

    void listsOrder_data()
    {
        QTest::addColumn<QList<ComparisonList>>("file");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("latest access first, ties in file order")
            << QList{StoreHarness::makeList(u"Five"_s, {}, 5), StoreHarness::makeList(u"Same"_s, {u"A"_s}, 9),
                     StoreHarness::makeList(u"Same"_s, {u"B"_s}, 9)}
            << QStringList{u"Same"_s, u"Same"_s, u"Five"_s};
        QTest::newRow("capitals before lower case")
            << QList{StoreHarness::makeList(u"apple"_s, {}, 7), StoreHarness::makeList(u"Zebra"_s, {}, 7)}
            << QStringList{u"Zebra"_s, u"apple"_s};
    }

    // A signed-out start shows the local lists by access and name, selects the
    // first and marks it accessed, which rewrites lists.json.
    void listsOrder()
    {
        QFETCH(QList<ComparisonList>, file);
        QFETCH(QStringList, order);
        h->writeLists(file);
        const double before = epochMillisNow();
        Store &store = h->open();

        QCOMPARE(names(store.lists()), order);
        QCOMPARE(store.localLists().size(), file.size());
        const ComparisonList first = store.lists().first();
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(first.id)));
        QVERIFY(first.lastAccessedAt >= before);
        // The file keeps the field's order, not the sidebar's, and the touch.
        const QList<ComparisonList> saved = h->savedLists();
        QCOMPARE(saved, store.localLists());
        QCOMPARE(saved.size(), file.size());
        for (qsizetype i = 0; i < saved.size(); ++i)
            QCOMPARE(saved[i].id, file[i].id);
    }

    // One bad record drops every local list; the file is kept beside, and
    // the next save does not destroy it.
    void unreadableFileIsKeptAside()
    {
        const QByteArray bad = R"([{"id":"6F3C1D2A-1111-4222-8333-944455556666","name":"Good","tickers":["AAPL"]},)"
                               R"({"name":"No id","tickers":[]}])";
        StoreHarness::writeFile(h->listsPath(), bad);
        Store &store = h->open();
        QVERIFY(store.localLists().isEmpty());
        QVERIFY(!store.selection());
        QVERIFY(!QFile::exists(h->listsPath()));
        const QString aside = h->listsPath() + u".unreadable"_s;
        QCOMPARE(readFile(aside), bad);
        // The user is told once where the file went.
        QVERIFY(store.dataNotice());
        QVERIFY(store.dataNotice()->contains(aside));
        store.clearDataNotice();

        store.addList();
        QVERIFY(!store.dataNotice());
        QCOMPARE(names(h->savedLists()), QStringList{u"My List 1"_s});
        QCOMPARE(readFile(aside), bad);

        // A second bad file does not replace the first one kept.
        StoreHarness::writeFile(h->listsPath(), "not json");
        h->open();
        QCOMPARE(readFile(aside), bad);
        QCOMPARE(readFile(aside + u".1"_s), QByteArray("not json"));
    }

    // The application quits before the keyring has answered: the start
    // ends with the store instead of waiting for ever (holding what it owns).
    void aStartEndsWithTheStoreWhenTheKeyringHasNotAnswered()
    {
        h->store = std::make_unique<Store>(h->setup());
        QVERIFY(h->store->account().isRestoring());
        QCoro::Task<void> started = h->store->start();
        QVERIFY(!started.isReady());
        h->store.reset();
        QVERIFY(started.isReady());
    }

    // A save that was cut short leaves its temporary beside the lists: the
    // next start, and a save, remove it and keep the lists and every other
    // file beside them, copies made by hand included.
    void aStartRemovesOnlyTheLeftoverOfAnInterruptedSave()
    {
        h->writeLists({StoreHarness::makeList(u"Kept"_s, {u"AAPL"_s})});
        const QMap<QString, QByteArray> copies{{h->listsPath() + u".backup"_s, "[]"},
                                               {h->listsPath() + u".abc123"_s, "[{}]"}};
        for (auto it = copies.begin(); it != copies.end(); ++it)
            StoreHarness::writeFile(it.key(), it.value());
        const QString leftover = temporaryPathFor(h->listsPath());
        StoreHarness::writeFile(leftover, "[]");
        Store &store = h->open();
        store.waitForSaves();
        QVERIFY(!QFile::exists(leftover));
        QCOMPARE(names(store.localLists()), QStringList{u"Kept"_s});
        QCOMPARE(names(h->savedLists()), QStringList{u"Kept"_s});

        const QString another = temporaryPathFor(h->listsPath());
        StoreHarness::writeFile(another, "[");
        store.addList();
        store.waitForSaves();
        QVERIFY(!QFile::exists(another));
        QCOMPARE(h->savedLists().size(), 2);
        for (auto it = copies.begin(); it != copies.end(); ++it)
            QCOMPARE(readFile(it.key()), it.value());
    }

    // A dot-file manager's links: a linked configuration folder, and in it a
    // relative link whose ".." leaves the folder the link really lies in.
    // The change goes where every reader finds it, the links stay as they
    // are, the lock that counts is the real file's, and nothing is left.
    void aLinkedFileIsWrittenWhereItIsRead_data() { dataFileRows(); }
    void aLinkedFileIsWrittenWhereItIsRead()
    {
        QFETCH(bool, settings);
        QFETCH(QString, name);
        QTemporaryDir root;
        const QDir top(root.path());
        for (const QString &folder : {u"disk/config/Kestrelview"_s, u"disk/dotfiles"_s, u"home"_s})
            QVERIFY(top.mkpath(folder));
        QVERIFY(QFile::link(u"../disk/config"_s, top.filePath(u"home/.config"_s)));
        const QString real = top.filePath(u"disk/dotfiles/"_s + name);
        StoreHarness::writeFile(real, DataFile::holding(settings, u"Linear"_s));
        const QString path = top.filePath(u"home/.config/Kestrelview/"_s + name);
        const QByteArray text = "../../dotfiles/" + name.toUtf8();
        QVERIFY(QFile::link(QString::fromUtf8(text), path));

        DataFile file(settings, path, *h);
        file.change(u"Log"_s);
        QVERIFY2(file.read().contains(u"Log"_s), qPrintable(file.read().join(u", "_s)));
        QVERIFY(!file.told());
        QCOMPARE(linkText(path), text);
        QCOMPARE(linkText(top.filePath(u"home/.config"_s)), QByteArray("../disk/config"));
        QCOMPARE(entries(top.filePath(u"home"_s)), QStringList{u".config"_s});
        QCOMPARE(entries(top.filePath(u"disk"_s)), (QStringList{u"config"_s, u"dotfiles"_s}));
        QCOMPARE(entries(top.filePath(u"disk/config/Kestrelview"_s)), QStringList{name});
        QCOMPARE(entries(top.filePath(u"disk/dotfiles"_s)), QStringList{name});

        // Another writer holds the real file's lock: this write waits, fails and is told.
        QLockFile held(real + u".lock"_s);
        QVERIFY(held.tryLock(0));
        const QByteArray before = readFile(real);
        file.change(u"Held"_s);
        QTRY_VERIFY_WITH_TIMEOUT(file.told(), backgroundLimitMs);
        QCOMPARE(readFile(real), before);
        held.unlock();
        QCOMPARE(entries(top.filePath(u"disk/dotfiles"_s)), QStringList{name});
        QCOMPARE(entries(top.filePath(u"disk/config/Kestrelview"_s)), QStringList{name});
    }

    // Links that lead to each other name no file: the write fails and is
    // told, and both links stay.
    void aLoopOfLinksIsAFailedWrite_data() { dataFileRows(); }
    void aLoopOfLinksIsAFailedWrite()
    {
        QFETCH(bool, settings);
        QFETCH(QString, name);
        QTemporaryDir root;
        const QString path = QDir(root.path()).filePath(name);
        const QString other = name + u".other"_s;
        // Made once the file has been read: this is about the write.
        DataFile file(settings, path, *h);
        QVERIFY(QFile::link(other, path));
        QVERIFY(QFile::link(name, QDir(root.path()).filePath(other)));
        file.change(u"Log"_s);
        QTRY_VERIFY_WITH_TIMEOUT(file.told(), backgroundLimitMs);
        QCOMPARE(linkText(path), other.toUtf8());
        QCOMPARE(linkText(QDir(root.path()).filePath(other)), name.toUtf8());
        QCOMPARE(entries(root.path()), (QStringList{name, other}));
    }

    // A link made before the first start (a dot-file folder prepared for
    // it), read and written as the system follows it: to a file not there
    // yet, also through a folder whose name is bytes that are no text, it
    // holds nothing and the first change is written where a reader finds it;
    // into a folder that is not there (a disk not mounted) or round in a
    // loop, the change fails and is told. Either way the link stays as it
    // is, and nothing is made in a missing folder's place.
    void aLinkToNoFileYet_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("folder"); // where the link leads, beside the data folder; none: a loop
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<bool>("written");
        for (const bool settings : {true, false}) {
            const QString name = settings ? u"Kestrelview.ini"_s : u"lists.json"_s;
            const char *file = settings ? "settings file" : "lists";
            QTest::addRow("%s, a file not there yet", file) << settings << name << "dotfiles"_ba << true << true;
            QTest::addRow("%s, in a folder named in bytes that are no text", file)
                << settings << name << "dotfiles-\xe9"_ba << true << true;
            QTest::addRow("%s, in a folder not there", file)
                << settings << name << "unmounted/dotfiles"_ba << false << false;
            QTest::addRow("%s, round in a loop", file) << settings << name << QByteArray() << false << false;
        }
    }

    void aLinkToNoFileYet()
    {
        QFETCH(bool, settings);
        QFETCH(QString, name);
        QFETCH(QByteArray, folder);
        QFETCH(bool, folderThere);
        QFETCH(bool, written);
        QTemporaryDir root;
        const QByteArray top = QFile::encodeName(root.path());
        QVERIFY(QDir(root.path()).mkpath(u"data"_s));
        if (folderThere)
            QCOMPARE(::mkdir((top + '/' + folder).constData(), 0700), 0);
        const QString path = root.filePath(u"data/"_s + name);
        const QString other = path + u".other"_s;
        const QByteArray text = folder.isEmpty() ? QFile::encodeName(QFileInfo(other).fileName())
                                                 : "../" + folder + '/' + QFile::encodeName(name);
        QCOMPARE(::symlink(text.constData(), QFile::encodeName(path).constData()), 0);
        if (folder.isEmpty())
            QVERIFY(QFile::link(name, other));
        const QStringList around = entries(root.path());

        DataFile file(settings, path, *h);
        QVERIFY(!file.told());
        file.change(u"Log"_s);
        if (written) {
            QVERIFY2(file.read().contains(u"Log"_s), qPrintable(file.read().join(u", "_s)));
            QVERIFY(!file.told());
            QCOMPARE(::access((top + '/' + folder + '/' + QFile::encodeName(name)).constData(), F_OK), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(file.told(), backgroundLimitMs);
        }
        QCOMPARE(linkText(path), text);
        QCOMPARE(entries(QFileInfo(path).path()), folder.isEmpty() ? (QStringList{name, QFileInfo(other).fileName()})
                                                                   : QStringList{name});
        QCOMPARE(entries(root.path()), around);
    }

    // Lists that cannot be read behind a link are kept beside the file the
    // link leads to: the link stays, and the next save writes through it.
    void unreadableListsBehindALinkAreKeptBesideTheirFile()
    {
        QTemporaryDir dotfiles;
        const QString real = dotfiles.filePath(u"lists.json"_s);
        const QString aside = real + u".unreadable"_s;
        StoreHarness::writeFile(real, "not json");
        QVERIFY(QFile::link(real, h->listsPath()));
        Store &store = h->open();
        QVERIFY(store.localLists().isEmpty());
        QCOMPARE(readFile(aside), "not json"_ba);
        QVERIFY(store.dataNotice() && store.dataNotice()->contains(aside));
        store.addList();
        store.waitForSaves();
        QCOMPARE(QFileInfo(h->listsPath()).symLinkTarget(), real);
        QCOMPARE(names(h->savedLists()), QStringList{u"My List 1"_s});
        QCOMPARE(readFile(aside), "not json"_ba);
    }

    // Lists begun at a start that found no lists file never replace a file
    // that came since, which they never read: a copy put in place, or the
    // file behind a link whose folder was not there (a disk mounted later).
    // The file stays as it is and the failure is told.
    void aListsFileThatCameAfterTheStartIsKept_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("put in place") << false;
        QTest::newRow("behind a link to a folder not there at start") << true;
    }

    void aListsFileThatCameAfterTheStartIsKept()
    {
        QFETCH(bool, linked);
        QTemporaryDir dotfiles;
        const QString real = linked ? dotfiles.filePath(u"unmounted/lists.json"_s) : h->listsPath();
        if (linked)
            QVERIFY(QFile::link(real, h->listsPath()));
        Store &store = h->open();
        QVERIFY(store.localLists().isEmpty());
        QVERIFY(!store.dataNotice());
        if (linked) {
            // While the folder is not there, a save fails and is told.
            store.addList();
            QTRY_VERIFY_WITH_TIMEOUT(store.dataNotice(), backgroundLimitMs);
            // Told at the first failed save; a later one still under way
            // would find the folder and make the file itself.
            store.waitForSaves();
            QVERIFY(!QFileInfo::exists(QFileInfo(real).path()));
            QVERIFY(QDir(dotfiles.path()).mkpath(u"unmounted"_s));
        }
        h->writeLists({StoreHarness::makeList(u"Mine"_s, {u"AAPL"_s})});
        const QByteArray users = readFile(real);
        QVERIFY(!users.isEmpty());

        store.addList();
        store.waitForSaves();
        QTRY_VERIFY_WITH_TIMEOUT(store.dataNotice(), backgroundLimitMs);
        if (!linked)
            QVERIFY2(store.dataNotice()->contains(u"not there when Kestrelview started"_s), qPrintable(*store.dataNotice()));
        QCOMPARE(readFile(real), users);
        QCOMPARE(QFileInfo(h->listsPath()).isSymLink(), linked);
    }

    // A file that is replaced keeps its mode as the system has it, also where
    // this process may write what the mode does not let its owner (root).
    void aReplacedFileKeepsItsMode_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("mode");
        for (const bool settings : {true, false})
            for (const uint mode : {0444u, 0640u, 0604u})
                QTest::addRow("%s, %o", settings ? "settings file" : "lists", mode)
                    << settings << (settings ? u"Kestrelview.ini"_s : u"lists.json"_s) << mode;
    }

    void aReplacedFileKeepsItsMode()
    {
        QFETCH(bool, settings);
        QFETCH(QString, name);
        QFETCH(uint, mode);
        QTemporaryDir root;
        const QString path = root.filePath(name);
        const QByteArray bytes = QFile::encodeName(path);
        StoreHarness::writeFile(path, DataFile::holding(settings, u"Linear"_s));
        QCOMPARE(::chmod(bytes.constData(), mode), 0);
        const bool mayWrite = ::faccessat(AT_FDCWD, bytes.constData(), W_OK, AT_EACCESS) == 0;

        DataFile file(settings, path, *h);
        file.change(u"Log"_s);
        if (mayWrite)
            QVERIFY2(file.read().contains(u"Log"_s), qPrintable(file.read().join(u", "_s)));
        else
            QTRY_VERIFY_WITH_TIMEOUT(file.told(), backgroundLimitMs);
        struct stat info{};
        QCOMPARE(::stat(bytes.constData(), &info), 0);
        QCOMPARE(uint(info.st_mode & 07777), mode);
    }

    // A data folder that cannot be written: the lists live on in memory and
    // the user hears once that changes are not being saved; a settings file
    // that cannot be written is told of as well.
    void unwritableDataFolderIsToldOnce()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(u"not-a-folder"_s);
        StoreHarness::writeFile(blocker, "x");
        qputenv("KESTRELVIEW_DATA_DIR", QFile::encodeName(blocker + u"/data"_s));
        Store &store = h->open();
        QVERIFY(!store.dataNotice());
        QSignalSpy notices(&store, &Store::dataNoticeChanged);
        store.addList();
        // Written in the background: heard of once the write has failed.
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, backgroundLimitMs);
        QVERIFY(store.dataNotice());
        QVERIFY(store.dataNotice()->contains(u"not being saved"_s));
        store.clearDataNotice();
        store.addList();
        QCOMPARE(names(store.localLists()), (QStringList{u"My List 1"_s, u"My List 2"_s}));
        store.waitForSaves();
        QCoreApplication::processEvents();
        QVERIFY(!store.dataNotice());
        QCOMPARE(notices.size(), 2); // shown, then cleared; never again

        // Another file that cannot be written is told of all the same: here
        // the settings file, whose place a folder has taken.
        // The settings writer's own thread may still be replacing the file
        // from a change above: once it has, the file is this test's.
        const QString settings = h->defaults->fileName();
        h->defaults->sync();
        QVERIFY(QFile::remove(settings) || !QFile::exists(settings));
        QVERIFY(QDir().mkpath(settings));
        store.setLogScale(true);
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 3, backgroundLimitMs);
        QVERIFY(store.dataNotice());
        QVERIFY2(store.dataNotice()->contains(QDir::toNativeSeparators(settings)), qPrintable(*store.dataNotice()));
        QVERIFY(!store.dataNotice()->contains(u"lists"_s));
        QVERIFY(store.logScale());
        QVERIFY(h->defaults->boolValue(u"logScale"_s));
    }

    // --- Selection rule -----------------------------------------------------------

    void selectionTouchesOnlyANewOwnList()
    {
        const ComparisonList a = StoreHarness::makeList(u"A"_s, {}, 9);
        const ComparisonList b = StoreHarness::makeList(u"B"_s, {}, 5);
        h->writeLists({a, b});
        Store &store = h->open();
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(a.id)));

        const QByteArray afterStart = readFile(h->listsPath());
        QSignalSpy saved(&store, &Store::localListsChanged);
        store.setSelection(SidebarItem::list(a.id));    // already selected
        store.setSelection(SidebarItem::featured(u"x"_s));
        store.setSelection(SidebarItem::list(QUuid::createUuid())); // not a local list
        store.setSelection(std::nullopt);
        QCOMPARE(saved.size(), 0);
        QCOMPARE(readFile(h->listsPath()), afterStart);

        store.setSelection(SidebarItem::list(b.id));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(store.lists().first().id, b.id);
        QVERIFY(h->savedLists()[1].lastAccessedAt > 5);
        QCOMPARE(h->savedLists()[1].lastModifiedAt, 5.0);
    }

    // --- User defaults and the environment ------------------------------------------

    void highlightsAndLogScale_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("arrays of texts") << QByteArray(R"({"list:X":["AAPL","MSFT"],"featured:y":[]})") << true;
        QTest::newRow("a number among them") << QByteArray(R"({"list:X":["AAPL"],"featured:y":3})") << false;
        QTest::newRow("a number inside an array") << QByteArray(R"({"list:X":["AAPL",1]})") << false;
        QTest::newRow("not a dictionary") << QByteArray(R"(["AAPL"])") << false;
    }

    void highlightsAndLogScale()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, kept);
        h->defaults->setValue(u"highlights"_s, QString::fromUtf8(stored));
        h->defaults->setValue(u"logScale"_s, true);
        Store &store = h->open();
        QVERIFY(store.logScale());
        if (kept) {
            QCOMPARE(store.highlights().value(u"list:X"_s), (QSet<QString>{u"AAPL"_s, u"MSFT"_s}));
            QVERIFY(store.highlights().contains(u"featured:y"_s));
        } else {
            QVERIFY(store.highlights().isEmpty());
        }

        store.setLogScale(false);
        store.setHighlights(u"list:Z"_s, {u"NVDA"_s});
        store.setHighlights(u"list:X"_s, {});
        h->defaults->sync();
        Defaults reread(h->defaultsDir.filePath(u"defaults.ini"_s));
        QCOMPARE(reread.boolValue(u"logScale"_s, true), false);
        const QJsonObject written = reread.jsonValue(u"highlights"_s).toObject();
        QCOMPARE(written.value(u"list:Z"_s).toArray(), QJsonArray{u"NVDA"_s});
        QVERIFY(!written.contains(u"list:X"_s));
    }

    void addedFromEnvironment()
    {
        {
            ScopedEnv env("KESTRELVIEW_ADDED", ",AAPL,, msft,AAPL,");
            h->added = Store::Setup::fromProcess().added;
        }
        QCOMPARE(h->added, std::optional(u",AAPL,, msft,AAPL,"_s));
        QCOMPARE(h->open().justAdded(), (QSet<QString>{u"AAPL"_s, u" msft"_s}));
        QVERIFY(!Store::Setup::fromProcess().added);
    }

    // --- Sidebar items ------------------------------------------------------------

    void stableUUID()
    {
        QCOMPARE(uuidText(Store::stableUUID(u"abc"_s)), u"BA7816BF-8F01-CFEA-4141-40DE5DAE2223"_s);
    }

    void curatedCollections()
    {
        Store &store = h->openAndStart();
        const SidebarItem mag7 = SidebarItem::featured(u"magnificent-seven"_s);
        QVERIFY(!store.list(SidebarItem::featured(u"no-such-collection"_s)));
        const auto first = store.list(mag7);
        QVERIFY(first);
        QCOMPARE(first->id, Store::stableUUID(u"magnificent-seven"_s));
        QCOMPARE(first->name, u"Magnificent Seven"_s);
        QCOMPARE(first->tickers.first(), u"AAPL"_s);
        QCOMPARE(first->benchmark, u"SPY"_s);
        QCOMPARE(first->preset, Timeframe::oneYear);
        QVERIFY(!first->rangeStart);

        store.setSelection(mag7);
        QCOMPARE(store.currentAccess(), ListAccess::featured);
        QCOMPARE(store.currentFeatured()->id, u"magnificent-seven"_s);
        QCOMPARE(store.localLists().size(), 0); // a curated list is never stored

        // A period chosen for a collection is kept for it alone, for this run.
        const Scenario covid = *Scenario::find(u"covid-crash"_s);
        store.setScenario(covid);
        QCOMPARE(store.list(mag7)->scenario, std::optional(u"covid-crash"_s));
        QCOMPARE(store.list(mag7)->rangeStart, std::optional(covid.start));
        QVERIFY(!store.list(SidebarItem::featured(u"ai-leaders"_s))->scenario);
        store.setSelection(SidebarItem::featured(u"ai-leaders"_s));
        store.setSelection(mag7);
        QCOMPARE(store.list(mag7)->scenario, std::optional(u"covid-crash"_s));
        QVERIFY(!QFile::exists(h->listsPath()));
        QVERIFY(!h->open().list(mag7)->scenario);
    }

    void featuredGroups()
    {
        FeaturedCatalog catalog;
        const auto category = [](const char *id, std::optional<qint64> order) {
            return FeaturedCatalog::Category{.id = QString::fromLatin1(id), .label = QString::fromLatin1(id),
                                             .order = order};
        };
        const auto collection = [](const char *id, std::optional<QString> category, std::optional<qint64> order) {
            return FeaturedCatalog::Collection{.id = QString::fromLatin1(id), .name = QString::fromLatin1(id),
                                               .category = category, .tickers = {}, .displayOrder = order};
        };
        catalog.categories = {category("two", 2), category("none", std::nullopt), category("minus", -1),
                              category("zero", 0), category("empty", 5)};
        catalog.collections = {collection("z1", u"zero"_s, 3), collection("z2", u"zero"_s, std::nullopt),
                               collection("n1", u"none"_s, 0), collection("m1", u"minus"_s, 0),
                               collection("t1", u"two"_s, 0), collection("lost", u"nowhere"_s, 0),
                               collection("homeless", std::nullopt, 0)};
        QJsonArray categories, collections;
        for (const auto &c : catalog.categories) {
            QJsonObject o{{u"id"_s, c.id}, {u"label"_s, c.label}};
            if (c.order)
                o.insert(u"order"_s, double(*c.order));
            categories.append(o);
        }
        for (const auto &c : catalog.collections) {
            QJsonObject o{{u"id"_s, c.id}, {u"name"_s, c.name}, {u"tickers"_s, QJsonArray{u"AAPL"_s}}};
            if (c.category)
                o.insert(u"category"_s, *c.category);
            if (c.displayOrder)
                o.insert(u"displayOrder"_s, double(*c.displayOrder));
            collections.append(o);
        }
        StoreHarness::writeFile(h->data.file(u"collections.json"_s),
                                QJsonDocument(QJsonObject{{u"categories"_s, categories},
                                                          {u"collections"_s, collections}})
                                    .toJson());
        Store &store = h->open();
        QStringList order;
        for (const FeaturedGroup &group : store.featuredGroups()) {
            QStringList members;
            for (const auto &c : group.collections)
                members.append(c.id);
            order.append(group.category.id + u':' + members.join(u','));
        }
        QCOMPARE(order, (QStringList{u"minus:m1"_s, u"none:n1"_s, u"zero:z2,z1"_s, u"two:t1"_s}));

        store.setSelection(SidebarItem::featured(u"homeless"_s));
        QCOMPARE(store.currentFeatured()->id, u"homeless"_s);
        store.setSelection(SidebarItem::featured(u"unknown"_s));
        QVERIFY(!store.currentFeatured());
        QCOMPARE(store.currentAccess(), ListAccess::featured);
        store.setSelection(SidebarItem::list(QUuid::createUuid()));
        QVERIFY(!store.currentFeatured());
        QCOMPARE(store.currentAccess(), ListAccess::editable);
    }

    // --- Creating and managing lists --------------------------------------------------

    void addList()
    {
        Store &store = h->open();
        store.addList();
        ComparisonList first = store.lists().first();
        QCOMPARE(first.name, u"My List 1"_s);
        QCOMPARE(first.tickers, Store::starterTickers);
        QCOMPARE(first.benchmark, u"SPY"_s);
        QCOMPARE(first.preset, Timeframe::oneYear);
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(first.id)));
        QCOMPARE(h->tips->active(), std::optional(Tip::starterTickers));
        QCOMPARE(h->savedLists(), store.localLists());

        h->tips->dismiss(Tip::starterTickers, false);
        store.addList();
        store.addList();
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(store.localLists().last().id)));
        store.deleteList(store.localLists()[1].id);
        store.addList();
        QCOMPARE(names(store.localLists()), (QStringList{u"My List 1"_s, u"My List 3"_s, u"My List 3"_s}));
        QVERIFY(store.localLists().last().tickers.isEmpty());
        QVERIFY(!h->tips->active());

        // Once the tip was shown this launch, a new first list does not show it again.
        const QList<ComparisonList> all = store.localLists(); // each deletion replaces the lists
        for (const auto &list : all)
            store.deleteList(list.id);
        store.addList();
        QCOMPARE(store.localLists().first().tickers, Store::starterTickers);
        QVERIFY(!h->tips->active());
    }

    void duplicate()
    {
        ComparisonList source = StoreHarness::makeList(u"Tech"_s, {u"AAPL"_s, u"MSFT"_s}, 9, u"QQQ"_s);
        source.preset = Timeframe::fiveYear;
        source.scenario = u"covid-crash"_s;
        source.rangeStart = u"2020-02-19"_s;
        source.rangeEnd = u"2020-03-23"_s;
        h->writeLists({source});
        Store &store = h->open();
        store.duplicate(source.id);
        store.duplicate(store.localLists().last().id);
        store.duplicate(QUuid::createUuid());
        QCOMPARE(names(h->savedLists()), (QStringList{u"Tech"_s, u"Tech Copy"_s, u"Tech Copy Copy"_s}));
        const ComparisonList copy = store.localLists()[1];
        QVERIFY(copy.id != source.id);
        QCOMPARE(copy.tickers, source.tickers);
        QCOMPARE(copy.benchmark, u"QQQ"_s);
        QCOMPARE(copy.preset, Timeframe::fiveYear);
        QVERIFY(!copy.scenario && !copy.rangeStart && !copy.rangeEnd);
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(store.localLists().last().id)));
    }

    // A curated collection becomes an own list of its first 200 tickers over
    // the preset it is viewed with; an own list is not adopted again.
    void saveFeaturedAsList()
    {
        QStringList tickers;
        for (int i = 0; i < 250; ++i)
            tickers.append(u"T%1"_s.arg(i));
        const QJsonObject big{{u"id"_s, u"big"_s}, {u"name"_s, u"Big"_s},
                              {u"tickers"_s, QJsonArray::fromStringList(tickers)}};
        StoreHarness::writeFile(h->data.file(u"collections.json"_s),
                                QJsonDocument(QJsonObject{{u"categories"_s, QJsonArray()},
                                                          {u"collections"_s, QJsonArray{big}}})
                                    .toJson());
        Store &store = h->open();
        store.setSelection(SidebarItem::featured(u"big"_s));
        store.setTimeframe(Timeframe::threeYear);
        store.setScenario(*Scenario::find(u"covid-crash"_s));
        store.saveFeaturedAsList();
        QCOMPARE(store.localLists().size(), 1);
        const ComparisonList adopted = h->savedLists().first();
        QCOMPARE(adopted.name, u"Big"_s);
        QCOMPARE(adopted.tickers, tickers.first(200));
        QCOMPARE(adopted.preset, Timeframe::threeYear);
        QCOMPARE(adopted.benchmark, u"SPY"_s);
        QVERIFY(!adopted.scenario && !adopted.rangeStart);
        QVERIFY(adopted.id != Store::stableUUID(u"big"_s));
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(adopted.id)));

        store.saveFeaturedAsList();
        QCOMPARE(store.localLists().size(), 1);
    }

    void deleteSelectsAFallback()
    {
        const ComparisonList a = StoreHarness::makeList(u"A"_s, {}, 9);
        const ComparisonList b = StoreHarness::makeList(u"B"_s, {}, 5);
        const ComparisonList c = StoreHarness::makeList(u"C"_s, {}, 1);
        h->writeLists({a, b, c});
        Store &store = h->open();
        store.setSelection(SidebarItem::list(c.id));
        store.deleteList(b.id); // not selected: the selection stays
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(c.id)));
        store.deleteList(c.id);
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(a.id)));
        store.deleteList(a.id);
        QVERIFY(!store.selection());
        QVERIFY(h->savedLists().isEmpty());
        QVERIFY(QFile::exists(h->listsPath()));
    }

    // The id may come straight from the lists the deletion replaces; a list
    // that is not selected goes without moving the selection or reloading.
    void deleteByReference()
    {
        const ComparisonList a = StoreHarness::makeList(u"A"_s, {u"AAPL"_s}, 9);
        const ComparisonList b = StoreHarness::makeList(u"B"_s, {u"MSFT"_s}, 5);
        const ComparisonList c = StoreHarness::makeList(u"C"_s, {u"NVDA"_s}, 1);
        h->writeLists({a, b, c});
        Store &store = h->openAndStart();
        h->settle();
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(a.id)));
        const QUuid shown = store.comparison()->id;
        const int loads = h->prices();

        store.deleteList(store.localLists()[1].id);
        QCOMPARE(names(store.localLists()), (QStringList{u"A"_s, u"C"_s}));
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(a.id)));
        QCOMPARE(store.comparison()->id, shown);
        QVERIFY(!store.isLoading());
        QCOMPARE(h->prices(), loads);

        store.deleteList(store.localLists()[0].id);
        QCOMPARE(names(h->savedLists()), QStringList{u"C"_s});
        QCOMPARE(store.selection(), std::optional(SidebarItem::list(c.id)));
    }

    void rename_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces and tabs around") << u" \t Tech\u00a0"_s << u"Tech"_s;
        QTest::newRow("spaces only") << u"   "_s << u"Old"_s;
        QTest::newRow("line break kept") << u"Tech\n"_s << u"Tech\n"_s;
        QTest::newRow("60 characters") << QString(60, u'x') << QString(50, u'x');
        QTest::newRow("cut at a space") << QString(49, u'x') + u"  tail"_s << QString(49, u'x');
        QTest::newRow("a combining accent is part of its character")
            << QString(49, u'e') + u"e\u0301zz"_s << QString(49, u'e') + u"e\u0301"_s;
        QTest::newRow("same name") << u"Old"_s << u"Old"_s;
        QTest::newRow("a byte order mark first") << u"\uFEFFTech"_s << u"\uFEFFTech"_s;
    }

    // Renaming trims, cuts to 50 characters and stamps the modification time.
    void rename()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        const ComparisonList list = StoreHarness::makeList(u"Old"_s, {}, 9);
        h->writeLists({list});
        Store &store = h->open();
        const double accessed = store.localLists().first().lastAccessedAt;
        store.rename(list.id, input);
        const ComparisonList saved = h->savedLists().first();
        QCOMPARE(saved.name, name);
        QCOMPARE(saved.lastAccessedAt, accessed);
        QCOMPARE(saved.createdAt, 9.0);
        QCOMPARE(saved.lastModifiedAt > 9.0, !input.trimmed().isEmpty());

        store.rename(QUuid::createUuid(), u"Other"_s); // no such list: nothing changes
        QCOMPARE(h->savedLists().first(), saved);
        QCOMPARE(h->open().localLists().first().name, name); // read back by the store itself
    }

    // --- Tickers and benchmark ---------------------------------------------------------

    void addTickers_data()
    {
        QTest::addColumn<bool>("universe");
        QTest::addColumn<int>("existing");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("unknown");
        QTest::addColumn<int>("overLimit");
        QTest::newRow("normalised")
            << true << 0 << QStringList{u" msft\n"_s, u"\tnvda "_s, u"  "_s, u""_s}
            << QStringList{u"MSFT"_s, u"NVDA"_s} << QStringList() << 0;
        QTest::newRow("duplicates once, silently")
            << true << 0 << QStringList{u"AAPL"_s, u"msft"_s, u"MSFT"_s} << QStringList{u"MSFT"_s} << QStringList() << 0;
        QTest::newRow("unknown with the universe, once per occurrence")
            << true << 0 << QStringList{u"ZZZZ"_s, u"ZZZZ"_s, u"NVDA"_s} << QStringList{u"NVDA"_s}
            << QStringList{u"ZZZZ"_s, u"ZZZZ"_s} << 0;
        QTest::newRow("anything without the universe")
            << false << 0 << QStringList{u"ZZZZ"_s} << QStringList{u"ZZZZ"_s} << QStringList() << 0;
        QTest::newRow("the benchmark may be a ticker")
            << true << 0 << QStringList{u"SPY"_s} << QStringList{u"SPY"_s} << QStringList() << 0;
        QTest::newRow("199 plus three")
            << false << 198 << QStringList{u"X1"_s, u"X2"_s, u"X3"_s} << QStringList{u"X1"_s} << QStringList() << 2;
        QTest::newRow("200: unknown before over the limit")
            << true << 199 << QStringList{u"ZZZZ"_s, u"NVDA"_s} << QStringList() << QStringList{u"ZZZZ"_s} << 1;
    }

    void addTickers()
    {
        QFETCH(bool, universe);
        QFETCH(int, existing);
        QFETCH(QStringList, input);
        QFETCH(QStringList, added);
        QFETCH(QStringList, unknown);
        QFETCH(int, overLimit);

        QStringList tickers{u"AAPL"_s};
        for (int i = 0; i < existing; ++i)
            tickers.append(u"T%1"_s.arg(i));
        const ComparisonList list = StoreHarness::makeList(u"L"_s, tickers, 9);
        h->writeLists({list});
        h->market.failEvery(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
        Store &store = universe ? h->openAndStart() : h->open();
        if (universe)
            QTRY_VERIFY_WITH_TIMEOUT(!store.universe().isEmpty(), backgroundLimitMs);
        else
            store.refresh(false);
        QTRY_COMPARE_WITH_TIMEOUT(h->prices(), 1, backgroundLimitMs);
        const QList<QNetworkReply *> out = requestsInFlight();

        const Store::AddResult result = store.addTickers(input);
        QCOMPARE(result.unknown, unknown);
        QCOMPARE(result.overLimit, overLimit);
        QCOMPARE(h->savedLists().first().tickers, tickers + added);
        QCOMPARE(store.justAdded(), QSet<QString>(added.begin(), added.end()));
        // A change asks for a refresh; none when nothing was added.
        if (added.isEmpty()) {
            QVERIFY(requestsInFlight() == out); // a request goes out at once
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(h->prices(), 2, backgroundLimitMs);
        }
    }

    void justAddedClearsAfterAWhile()
    {
        h->writeLists({StoreHarness::makeList(u"L"_s, {}, 9)});
        Store &store = h->open();
        QElapsedTimer clock;
        QList<QSet<QString>> seen;
        qint64 firstGone = -1;
        const QObject watching; // ends the watch with this function
        connect(&store, &Store::justAddedChanged, &watching, [&] {
            seen.append(store.justAdded());
            if (firstGone < 0 && seen.size() > 1 && store.justAdded().size() < seen[seen.size() - 2].size())
                firstGone = clock.elapsed();
        });
        clock.start();
        store.addTickers({u"AAPL"_s});
        QCOMPARE(store.justAdded(), QSet<QString>{u"AAPL"_s});
        store.addTickers({u"MSFT"_s});
        QCOMPARE(store.justAdded(), (QSet<QString>{u"AAPL"_s, u"MSFT"_s}));
        // Each goes after its own while, the first added first.
        QTRY_VERIFY_WITH_TIMEOUT(store.justAdded().isEmpty(), 10000);
        QCOMPARE(seen, (QList<QSet<QString>>{{u"AAPL"_s}, {u"AAPL"_s, u"MSFT"_s}, {u"MSFT"_s}, {}}));
        QVERIFY(firstGone >= 1200);
    }

    void curatedCollectionsAreNotEdited()
    {
        Store &store = h->openAndStart();
        store.setSelection(SidebarItem::featured(u"magnificent-seven"_s));
        const auto before = store.list(*store.selection());
        QCOMPARE(store.addTickers({u"IBM"_s}), Store::AddResult{});
        store.removeTickers({u"AAPL"_s});
        store.makeBenchmark(u"AAPL"_s);
        store.setBenchmark(u"QQQ"_s);
        store.rename(before->id, u"Mine"_s);
        const auto after = store.list(*store.selection());
        QCOMPARE(after->tickers, before->tickers);
        QCOMPARE(after->benchmark, u"SPY"_s);
        QCOMPARE(after->name, before->name);
        QVERIFY(store.localLists().isEmpty());
        QVERIFY(store.justAdded().isEmpty());
    }

    void benchmark()
    {
        h->writeLists({StoreHarness::makeList(u"L"_s, {u"AAPL"_s, u"QQQ"_s, u"MSFT"_s}, 9)});
        Store &store = h->openAndStart();
        QTRY_VERIFY_WITH_TIMEOUT(!store.universe().isEmpty(), backgroundLimitMs);
        const auto saved = [this] { return h->savedLists().first(); };

        store.removeTickers({u"aapl"_s});
        QCOMPARE(saved().tickers, (QStringList{u"AAPL"_s, u"QQQ"_s, u"MSFT"_s}));
        const double stamped = saved().lastModifiedAt;
        QVERIFY(stamped > 9); // recorded all the same

        store.makeBenchmark(u"SPY"_s); // already the benchmark
        QCOMPARE(saved().lastModifiedAt, stamped);
        store.makeBenchmark(u"QQQ"_s);
        QCOMPARE(saved().tickers, (QStringList{u"AAPL"_s, u"MSFT"_s}));
        QCOMPARE(saved().benchmark, u"QQQ"_s);

        // A ticker taken straight from the list it leaves.
        store.makeBenchmark(store.localLists().first().tickers[1]);
        QCOMPARE(saved().tickers, QStringList{u"AAPL"_s});
        QCOMPARE(saved().benchmark, u"MSFT"_s);
        store.makeBenchmark(u"QQQ"_s);
        store.addTickers({u"MSFT"_s});

        store.setBenchmark(u"   "_s);
        store.setBenchmark(u"ZZZZ"_s);
        store.setBenchmark(u"msft\n"_s); // a line break is not trimmed here
        QCOMPARE(saved().benchmark, u"QQQ"_s);
        store.setBenchmark(u" msft\t"_s);
        QCOMPARE(saved().benchmark, u"MSFT"_s);
        QCOMPARE(saved().tickers, (QStringList{u"AAPL"_s, u"MSFT"_s}));

        store.removeTickers({u"AAPL"_s, u"MSFT"_s});
        QVERIFY(saved().tickers.isEmpty());
    }

    // --- Period -------------------------------------------------------------------------

    void periods()
    {
        h->writeLists({StoreHarness::makeList(u"L"_s, {u"AAPL"_s}, 9)});
        h->market.failEvery(FakeMarket::Fault::stall(), FakeMarket::pricesPath);
        Store &store = h->open();
        store.refresh(false);
        QTRY_COMPARE_WITH_TIMEOUT(h->prices(), 1, backgroundLimitMs);
        const auto saved = [this] { return h->savedLists().first(); };

        // The same preset again: no edit, no refresh (one would go out at once).
        QList<QNetworkReply *> out = requestsInFlight();
        store.setTimeframe(Timeframe::oneYear);
        QVERIFY(requestsInFlight() == out);
        QCOMPARE(saved().lastModifiedAt, 9.0);

        const Scenario dotcom = *Scenario::find(u"dotcom-bust"_s);
        store.setTimeframe(Timeframe::fiveYear);
        QTRY_COMPARE_WITH_TIMEOUT(h->prices(), 2, backgroundLimitMs);
        store.setScenario(dotcom);
        QCOMPARE(saved().preset, Timeframe::fiveYear);
        QCOMPARE(saved().scenario, std::optional(dotcom.id));
        QCOMPARE(saved().rangeStart, std::optional(dotcom.start));
        QCOMPARE(saved().rangeEnd, dotcom.end);
        QTRY_COMPARE_WITH_TIMEOUT(h->prices(), 3, backgroundLimitMs);
        out = requestsInFlight();
        store.setScenario(dotcom);
        QVERIFY(requestsInFlight() == out);

        // A preset clears the scenario and the range.
        store.setTimeframe(Timeframe::fiveYear);
        QVERIFY(!saved().scenario && !saved().rangeStart && !saved().rangeEnd);

        // Aligning needs a shown comparison.
        store.alignStart({.ticker = u"AAPL"_s, .start = 1'600'000'000'000});
        QVERIFY(!saved().rangeStart);
    }

    void scenarioBeyondFortyYears()
    {
        h->writeLists({StoreHarness::makeList(u"L"_s, {}, 9)});
        Store &store = h->open();
        const Scenario old{.id = u"old"_s, .label = u"Old"_s, .start = u"1900-01-01"_s, .end = u"1990-06-30"_s};
        store.setScenario(old);
        QCOMPARE(h->savedLists().first().rangeStart, std::optional(u"1950-06-30"_s));
        QCOMPARE(h->savedLists().first().rangeEnd, std::optional(u"1990-06-30"_s));
    }

    void webURL_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QString>("tail");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("plain") << QStringList{u"AAPL"_s, u"BRK.B"_s} << u"t/AAPL,BRK.B?preset=1Y"_s;
        QTest::newRow("encoded") << QStringList{u"A/B"_s, u"C?D"_s, u"E#F"_s, u"^GSPC"_s}
                                 << u"t/A%2FB,C%3FD,E%23F,%5EGSPC?preset=1Y"_s;
    }

    void webURL()
    {
        QFETCH(QStringList, tickers);
        QFETCH(QString, tail);
        Store &store = h->open();
        ComparisonList list = StoreHarness::makeList(u"L"_s, tickers);
        list.scenario = u"covid-crash"_s;
        list.rangeStart = u"2020-02-19"_s;
        const auto url = store.webURL(list);
        if (tail.isEmpty()) {
            QVERIFY(!url);
            return;
        }
        QVERIFY(url);
        QCOMPARE(url->toString(QUrl::FullyEncoded), h->market.origin().toString() + tail);
        QCOMPARE(url->path(QUrl::FullyDecoded), u"/t/"_s + tickers.join(u','));
        QVERIFY(!url->hasFragment());
    }

    void webURLTakesTheFirst200()
    {
        Store &store = h->open();
        QStringList tickers;
        for (int i = 0; i < 250; ++i)
            tickers.append(u"T%1"_s.arg(i));
        const auto url = store.webURL(StoreHarness::makeList(u"L"_s, tickers));
        QVERIFY(url);
        QCOMPARE(url->path().section(u'/', -1).split(u',').size(), 200);
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
