// Where the data folder lies and that it exists after a lookup.
#include "platform/DataDirectory.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

class TestDataDirectory : public QObject {
    Q_OBJECT
private slots:
    // The variable's path is returned exactly as given and created together with its missing
    // parent folders.
    void environmentFolderIsCreatedWithParents()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("a/b/data"));
        const test::ScopedEnv env("KESTRELVIEW_DATA_DIR", path.toUtf8());
        QCOMPARE(dataDirectory(), path);
        QVERIFY(QFileInfo(path).isDir());
        // dataFilePath joins a file name onto the folder that dataDirectory returns.
        QCOMPARE(dataFilePath(QStringLiteral("lists.json")), QDir(path).filePath(QStringLiteral("lists.json")));

        // An existing folder and its files stay as they are.
        QFile file(QDir(path).filePath(QStringLiteral("keep")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // A second lookup on a folder that already exists returns the same path and leaves the
        // file written into it unchanged.
        QCOMPARE(dataDirectory(), path);
        QCOMPARE(test::readFile(file.fileName()), QByteArray("x"));
    }

    void emptyValueStillCounts()
    {
        // A variable that is set but empty is not treated as unset: the result is an empty string,
        // not the default folder.
        const test::ScopedEnv env("KESTRELVIEW_DATA_DIR", "");
        QCOMPARE(dataDirectory(), QString());
    }

    void defaultIsTheUsersDataFolder()
    {
        QTemporaryDir home;
        const test::ScopedEnv data("XDG_DATA_HOME", home.path().toUtf8());
        // The variable is removed so the default under XDG_DATA_HOME is used, which is the folder
        // "Kestrelview" inside it.
        qunsetenv("KESTRELVIEW_DATA_DIR");
        const QString expected = QDir(home.path()).filePath(QStringLiteral("Kestrelview"));
        QCOMPARE(dataDirectory(), expected);
        QVERIFY(QFileInfo(expected).isDir());
    }

    void uncreatableFolderIsStillReturned()
    {
        QTemporaryDir root;
        // A plain file named "file" stands where the parent folder must go, so "file/data" cannot
        // be created, yet its path is still returned.
        QFile blocker(root.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = root.filePath(QStringLiteral("file/data"));
        const test::ScopedEnv env("KESTRELVIEW_DATA_DIR", path.toUtf8());
        QCOMPARE(dataDirectory(), path);
        QVERIFY(!QFileInfo(path).exists());
    }
};

QTEST_GUILESS_MAIN(TestDataDirectory)
#include "tst_datadirectory.moc"
