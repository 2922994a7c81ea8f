#include "model/AtomicFile.h"
#include "model/InternetTime.h"
#include "model/Json.h"
#include "store/Defaults.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// A write of `path` by a process that ends partway through it.
void interruptWrite(const QString &path)
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Past the limit the process ends at once, its write unfinished.
        ::signal(SIGXFSZ, [](int) { ::_exit(3); });
        const rlimit size{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(10);
        (void)writeFileAtomically(path, QByteArray(1 << 20, ' '));
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 3);
}

} // namespace

class TestJson : public QObject {
    Q_OBJECT

private slots:
    void strictReading_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("complete") << R"({"s":"x","n":1.5,"i":3,"b":true,"a":[1,null],"o":{"k":"v"}})"_ba << true << QString();
        QTest::newRow("optional null and unknown key")
            << R"({"s":"x","n":1,"i":3,"b":false,"a":[],"o":{"k":"v"},"os":null,"zz":[1,2]})"_ba << true << QString();
        QTest::newRow("required missing") << R"({"n":1,"i":3,"b":true,"a":[],"o":{"k":"v"}})"_ba << false << u"“s” is missing"_s;
        QTest::newRow("required null") << R"({"s":null,"n":1,"i":3,"b":true,"a":[],"o":{"k":"v"}})"_ba << false << u"“s” is missing"_s;
        QTest::newRow("number as string") << R"({"s":"x","n":"1","i":3,"b":true,"a":[],"o":{"k":"v"}})"_ba << false << u"expected a number, found a string"_s;
        QTest::newRow("string as number") << R"({"s":5,"n":1,"i":3,"b":true,"a":[],"o":{"k":"v"}})"_ba << false << u"expected a string"_s;
        QTest::newRow("fractional integer") << R"({"s":"x","n":1,"i":2.5,"b":true,"a":[],"o":{"k":"v"}})"_ba << false << u"expected an integer"_s;
        QTest::newRow("bool as number") << R"({"s":"x","n":1,"i":3,"b":1,"a":[],"o":{"k":"v"}})"_ba << false << u"expected a boolean"_s;
        QTest::newRow("array element of wrong type") << R"({"s":"x","n":1,"i":3,"b":true,"a":[1,"2"],"o":{"k":"v"}})"_ba << false << u"“a[1]”"_s;
        QTest::newRow("nested path") << R"({"s":"x","n":1,"i":3,"b":true,"a":[],"o":{"k":7}})"_ba << false << u"“o.k”"_s;
        QTest::newRow("optional of wrong type") << R"({"s":"x","n":1,"i":3,"b":true,"a":[],"o":{"k":"v"},"os":3})"_ba << false << u"“os”"_s;
        QTest::newRow("not json") << "<html>"_ba << false << u"not valid JSON"_s;
        QTest::newRow("top-level array") << "[1]"_ba << false << u"expected a JSON object"_s;
    }

    void strictReading()
    {
        QFETCH(QByteArray, doc);
        QFETCH(bool, readable);
        QFETCH(QString, errorPart);
        struct Rec {
            QString s;
            double n;
            qint64 i;
            bool b;
            std::vector<std::optional<double>> a;
            QString k;
            std::optional<QString> os;
        };
        auto r = json::read<Rec>(doc, [](const json::Object &o) {
            Rec rec{o.string("s"_L1), o.number("n"_L1), o.integer("i"_L1), o.boolean("b"_L1), {}, {}, o.optString("os"_L1)};
            const auto a = o.array("a"_L1);
            for (qsizetype i = 0; i < a.size(); ++i)
                rec.a.push_back(a.optNumber(i));
            rec.k = o.object("o"_L1).string("k"_L1);
            return rec;
        });
        QCOMPARE(r.has_value(), readable);
        if (!readable) {
            QCOMPARE(r.error().kind, Failure::Kind::Unreadable);
            QVERIFY2(r.error().text.contains(errorPart), qPrintable(r.error().text));
        } else {
            QCOMPARE(r->s, u"x"_s);
            QVERIFY(!r->os);
        }
    }

    void largeIntegersStayExact()
    {
        auto r = json::read<qint64>(R"({"d":1735689600123})"_ba, [](const json::Object &o) { return o.integer("d"_L1); });
        QVERIFY(r);
        QCOMPARE(*r, 1735689600123LL);
    }

    void internetTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("epochSeconds"); // -1: does not parse
        QTest::newRow("utc") << u"2025-01-02T21:00:00Z"_s << 1735851600LL;
        QTest::newRow("offset") << u"2025-01-02T16:00:00-05:00"_s << 1735851600LL;
        QTest::newRow("offset without colon") << u"2025-01-02T22:30:00+0130"_s << 1735851600LL;
        QTest::newRow("fractional seconds") << u"2025-01-02T21:00:00.5Z"_s << -1LL;
        QTest::newRow("no zone") << u"2025-01-02T21:00:00"_s << -1LL;
        QTest::newRow("date only") << u"2025-01-02"_s << -1LL;
        QTest::newRow("bad month") << u"2025-13-02T21:00:00Z"_s << -1LL;
        QTest::newRow("space separator") << u"2025-01-02 21:00:00Z"_s << -1LL;
        QTest::newRow("trailing text") << u"2025-01-02T21:00:00Zx"_s << -1LL;
    }

    void internetTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, epochSeconds);
        const auto t = parseInternetTime(text);
        if (epochSeconds < 0) {
            QVERIFY(!t);
        } else {
            QVERIFY(t);
            QCOMPARE(t->toSecsSinceEpoch(), epochSeconds);
        }
    }

    void atomicWriteKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sub/account.json");
        QVERIFY(writeFileAtomically(path, "{}", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(test::readFile(path), "{}"_ba);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        // Overwriting replaces the content whole.
        QVERIFY(writeFileAtomically(path, "[1]"));
        QCOMPARE(test::readFile(path), "[1]"_ba);
    }

    void atomicWriteFailsCleanly()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto r = writeFileAtomically(dir.filePath("blocker/x.json"), "{}");
        QVERIFY(!r);
        QCOMPARE(r.error().kind, Failure::Kind::File);
    }

    // A disk that fills up during the write (here a file-size limit in a
    // child process, whose writes then fail with EFBIG): the old file stays
    // as it was, nothing is left beside it, and the write reports failure.
    // A short body is the one only buffered until the commit.
    void atomicWriteOnAFullDisk_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qsizetype>("bodyBytes");
        QTest::addColumn<bool>("privateFile");
        QTest::addColumn<bool>("written");
        QTest::newRow("small body") << qint64(8192) << qsizetype(11565) << false << false;
        QTest::newRow("small body, owner only") << qint64(4096) << qsizetype(6000) << true << false;
        QTest::newRow("large body") << qint64(256 << 10) << qsizetype(3 << 20) << false << false;
        QTest::newRow("room enough") << qint64(64 << 10) << qsizetype(11565) << false << true;
    }

    void atomicWriteOnAFullDisk()
    {
        QFETCH(qint64, limit);
        QFETCH(qsizetype, bodyBytes);
        QFETCH(bool, privateFile);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lists.json"_s);
        const QByteArray old = "[" + QByteArray(2000, ' ') + "]";
        QVERIFY(writeFileAtomically(path, old));
        QByteArray body(bodyBytes, ' ');
        body.front() = '[';
        body.back() = ']';

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Past the limit a write fails with EFBIG instead of killing the process.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{rlim_t(limit), rlim_t(limit)};
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
                ::_exit(10);
            const auto permissions = privateFile ? std::optional(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                                 : std::nullopt;
            const Result<void> r = writeFileAtomically(path, body, permissions);
            if (r)
                ::_exit(0);
            const bool named = r.error().kind == Failure::Kind::File && r.error().text.contains(u"lists.json"_s);
            ::_exit(named ? 1 : 11);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), written ? 0 : 1);
        QCOMPARE(test::readFile(path), written ? body : old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"lists.json"_s});
    }

    void defaultsNotifyAndKeepJson()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath("defaults.ini"));
        QSignalSpy spy(&d, &Defaults::changed);
        d.setJsonValue(u"highlights"_s, QJsonObject{{u"a"_s, QJsonArray{u"AAPL"_s}}});
        d.setValue(u"logScale"_s, true);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), u"highlights"_s);
        d.sync();
        Defaults again(dir.filePath("defaults.ini"));
        QCOMPARE(again.jsonValue(u"highlights"_s).toObject().value(u"a"_s).toArray().at(0).toString(), u"AAPL"_s);
        QCOMPARE(again.boolValue(u"logScale"_s), true);
        QVERIFY(again.jsonValue(u"missing"_s).isUndefined());
        again.remove(u"logScale"_s);
        QVERIFY(!again.contains(u"logScale"_s));
    }

    // The settings file is written by the application itself: what the
    // toolkit's INI reader takes back from it is what it takes back from a
    // file of its own INI writer, and for the values the application keeps
    // the bytes are the same too.
    void defaultsFileReadsBackLikeTheToolkits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("sameBytes");
        // What the toolkit's own file gives back otherwise: a string for a
        // one-element list, a text without its leading U+FEFF.
        QTest::addColumn<bool>("comesBackWhole");
        QByteArray everyByte;
        for (int b = 0; b < 256; ++b)
            everyByte.append(char(b));
        const QString marked = QChar(0xFEFF) + u"Mine, “quoted” \\ \"x\" é 😀"_s;
        QTest::newRow("flag") << u"logScale"_s << QVariant(true) << true << false;
        QTest::newRow("count") << u"tips.periods.shown"_s << QVariant(qint64(9007199254740993)) << true << false;
        QTest::newRow("JSON text") << u"highlights"_s
                                   << QVariant(u"{\"list:6F3C1D2A-1111-4222-8333-944455556666\":[\"AAPL\",\"BRK.B\"]}"_s)
                                   << true << false;
        QTest::newRow("marked text") << u"name"_s << QVariant(marked) << false << true;
        QTest::newRow("spaces around") << u"name"_s << QVariant(u"  spaced  "_s) << true << false;
        QTest::newRow("empty text") << u"name"_s << QVariant(QString()) << true << false;
        QTest::newRow("text starting with @") << u"name"_s << QVariant(u"@ByteArray(x)"_s) << true << false;
        QTest::newRow("control characters and digits")
            << u"name"_s << QVariant(QString(u"a\0" "1\x01" "f\n\t\r;="_s)) << true << false;
        QTest::newRow("every byte") << u"mainWindowGeometry"_s << QVariant(everyByte) << true << false;
        QTest::newRow("widget records") << u"floatingWidgets"_s
                                        << QVariant(R"([{"id":"A","item":"featured:één","frame":[[1,2],[3,4]]}])"_ba)
                                        << true << false;
        QTest::newRow("odd key") << u"group/sub key%é€"_s << QVariant(u"v"_s) << false << false;
        QTest::newRow("one-element list") << u"list"_s << QVariant(QStringList{u"one"_s}) << false << true;
        QTest::newRow("fraction") << u"ratio"_s << QVariant(0.1) << true << false;
    }

    void defaultsFileReadsBackLikeTheToolkits()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, sameBytes);
        QFETCH(bool, comesBackWhole);
        QTemporaryDir dir;
        const QString ours = dir.filePath(u"ours.ini"_s);
        const QString theirs = dir.filePath(u"theirs.ini"_s);
        {
            Defaults defaults(ours);
            defaults.setValue(key, value);
            defaults.sync();
            QSettings toolkit(theirs, QSettings::IniFormat);
            toolkit.setValue(key, value);
        }
        // Read as copies: the toolkit keeps what it wrote, and a reader on
        // the same path may be handed that instead of the file.
        const auto readBack = [](const QString &path) {
            const QString copy = path + u".read"_s;
            QFile::copy(path, copy);
            const QSettings file(copy, QSettings::IniFormat);
            return std::pair(file.allKeys(), file.value(file.allKeys().value(0)));
        };
        const auto [keys, fromOurs] = readBack(ours);
        QCOMPARE(keys, QStringList{key});
        const QVariant expected = comesBackWhole ? value : readBack(theirs).second;
        if (comesBackWhole)
            QVERIFY(readBack(theirs).second != value);
        QCOMPARE(fromOurs, expected);
        if (sameBytes)
            QCOMPARE(test::readFile(ours), test::readFile(theirs));
        // Read again as the next start does.
        QCOMPARE(Defaults(ours).value(key), expected);
    }

    // A settings file the toolkit's writer left loads unchanged, and a
    // change rewrites it with every other key as it was.
    void defaultsKeepAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kestrelview.ini"_s);
        {
            QSettings old(path, QSettings::IniFormat);
            old.setValue(u"logScale"_s, true);
            old.setValue(u"highlights"_s, u"{\"featured:tech\":[\"AAPL\",\"MSFT\"]}"_s);
            old.setValue(u"floatingWidgets"_s, R"([{"id":"X","item":"list:1"}])"_ba);
            old.setValue(u"mainWindowGeometry"_s, QByteArray("\x01\xd9\xd0\xcb\x00\x03\x00\x00", 8));
            old.setValue(u"curatedOpenCategories"_s, u"Sectors,Themes"_s);
            old.setValue(u"tips.periods.shown"_s, 3);
        }
        const QByteArray before = test::readFile(path);
        QVariantMap kept;
        {
            const QSettings old(path, QSettings::IniFormat);
            for (const QString &key : old.allKeys())
                kept.insert(key, old.value(key));
        }
        Defaults defaults(path);
        for (auto it = kept.begin(); it != kept.end(); ++it)
            QCOMPARE(defaults.value(it.key()), it.value());
        QCOMPARE(defaults.jsonValue(u"highlights"_s).toObject().value(u"featured:tech"_s).toArray().size(), 2);
        QCOMPARE(defaults.boolValue(u"logScale"_s), true);

        // The same value set again gives the same file.
        defaults.setValue(u"logScale"_s, true);
        defaults.sync();
        QCOMPARE(test::readFile(path), before);

        defaults.setValue(u"logScale"_s, false);
        defaults.remove(u"tips.periods.shown"_s);
        defaults.sync();
        kept[u"logScale"_s] = u"false"_s;
        kept.remove(u"tips.periods.shown"_s);
        const QSettings after(path, QSettings::IniFormat);
        QCOMPARE(after.allKeys().size(), kept.size());
        for (auto it = kept.begin(); it != kept.end(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
    }

    // Two runs share the file: each write puts only its own run's changes
    // (removals with the keys below them too) on the file as it is then,
    // also when it is the retry of a write that failed; the keys a run did
    // not change then read as the file has them.
    void defaultsWriteOnlyTheirOwnChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kestrelview.ini"_s);
        {
            QSettings old(path, QSettings::IniFormat);
            old.setValue(u"tips.periods.shown"_s, 3);
            old.setValue(u"curated/Sectors"_s, true);
            old.setValue(u"curated/Themes"_s, true);
            old.setValue(u"rankingsTab"_s, u"table"_s);
        }
        Defaults first(path), second(path);
        first.remove(u"curated"_s);
        first.setValue(u"rankingsTab"_s, u"grid"_s);
        first.sync();

        // The second cannot write for a while (a folder stands in the way).
        const QByteArray firsts = test::readFile(path);
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        QSignalSpy notWritten(&second, &Defaults::fileNotWritten);
        second.setValue(u"logScale"_s, true);
        QTRY_COMPARE_WITH_TIMEOUT(notWritten.size(), 1, test::backgroundLimitMs);
        QVERIFY(second.notWritten());
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(writeFileAtomically(path, firsts));

        second.remove(u"tips.periods.shown"_s);
        second.sync();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!second.notWritten());
        // Read as a copy: a reader on the same path may be handed what this
        // process read of it before.
        const QString copy = path + u".read"_s;
        QVERIFY(QFile::copy(path, copy));
        const QSettings file(copy, QSettings::IniFormat);
        QCOMPARE(file.allKeys(), (QStringList{u"logScale"_s, u"rankingsTab"_s}));
        QCOMPARE(file.value(u"logScale"_s).toString(), u"true"_s);
        QCOMPARE(file.value(u"rankingsTab"_s).toString(), u"grid"_s);
        QCOMPARE(second.value(u"rankingsTab"_s).toString(), u"grid"_s);
        QVERIFY(!second.contains(u"curated/Sectors"_s));
        QVERIFY(second.boolValue(u"logScale"_s));
    }

    // An interrupted write leaves its temporary beside the settings file: a
    // later start or write removes it, but never the temporary of another
    // run's write in progress (which holds the file's lock meanwhile), nor
    // any other file beside it, whatever its name.
    void defaultsRemoveOnlyLeftoversOfAnInterruptedWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kestrelview.ini"_s);
        QVERIFY(writeFileAtomically(path, "[General]\nrankingsTab=table\n"));
        // Copies made by hand, one named as the toolkit names its temporaries.
        const QMap<QString, QByteArray> copies{{u"Kestrelview.ini.backup"_s, "[General]\nrankingsTab=grid\n"},
                                               {u"Kestrelview.ini.abc123"_s, "[General]\nlogScale=true\n"}};
        for (auto it = copies.begin(); it != copies.end(); ++it)
            QVERIFY(writeFileAtomically(dir.filePath(it.key()), it.value()));
        const auto files = [&dir] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
        const QStringList expected = files();

        interruptWrite(path);
        QStringList leftovers = files();
        leftovers.removeIf([&expected](const QString &name) { return expected.contains(name); });
        QCOMPARE(leftovers.size(), 1);
        const QString leftover = dir.filePath(leftovers.first());
        {
            QLockFile other(path + u".lock"_s);
            QVERIFY(other.tryLock(0));
            const QString inFlight = temporaryPathFor(path);
            QVERIFY(writeFileAtomically(inFlight, "[General]\nrankingsTab=grid\n"));
            Defaults starting(path);
            starting.sync();
            QVERIFY(QFile::exists(inFlight));
            // The other run ends its write.
            QCOMPARE(::rename(QFile::encodeName(inFlight).constData(), QFile::encodeName(path).constData()), 0);
        }
        {
            Defaults later(path);
            later.sync();
            QVERIFY(!QFile::exists(leftover));
            QCOMPARE(later.stringValue(u"rankingsTab"_s), u"grid"_s);
        }

        Defaults running(path);
        running.sync();
        interruptWrite(path);
        running.setValue(u"logScale"_s, true);
        running.sync();
        QCOMPARE(files(), expected);
        for (auto it = copies.begin(); it != copies.end(); ++it)
            QCOMPARE(test::readFile(dir.filePath(it.key())), it.value());
    }

    // A text that starts with U+FEFF, as a key or a value, comes back whole
    // from what the writer wrote and from a raw mark in someone else's text.
    void byteOrderMarkInTextsSurvives()
    {
        const QString marked = QChar(0xFEFF) + u"Mine"_s;
        const QJsonObject object{{marked, marked}, {u"plain"_s, QJsonArray{marked}}};
        const QByteArray written = json::write(QJsonDocument(object));
        QVERIFY(!written.contains("\xEF\xBB\xBF"));
        QJsonParseError error{};
        QCOMPARE(json::parse(written, &error).object(), object);

        const QByteArray raw = "\xEF\xBB\xBF{\"\xEF\xBB\xBFMine\":[\"\xEF\xBB\xBFMine\"]}";
        const QJsonObject read = json::parse(raw, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(read, (QJsonObject{{marked, QJsonArray{marked}}}));
        QCOMPARE(json::parseObject(raw)->value(marked).toArray().at(0).toString(), marked);
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
