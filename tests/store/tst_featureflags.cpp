/*
 * Checks the feature flag code from text to decisions: parse splits comma-separated text into rows
 * of fields, rowsFromText maps a header row's named columns into Row values, load reads a file or
 * the bundled list, and a FeatureFlags object combines rows, a development-build flag, a Defaults
 * store and an Environment into per-feature answers. In the cases here, free features are on, off
 * features are off, and beta or internal features need both a development build and their switch.
 * Environment values decide a run without being stored, while the setters store a switch and
 * signal only on a real change. Each Defaults gets its own ini file in one temporary folder.
 */
#include "BuildInfo.h"
#include "store/Defaults.h"
#include "store/FeatureFlags.h"

#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

using Table = QList<QStringList>;
using Env = FeatureFlags::Environment;

class TestFeatureFlags : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<Defaults> freshDefaults(const QString &name)
    {
        // The name picks the ini file, so passing the data tag gives every data row a store with
        // no switches left by an earlier row.
        return std::make_unique<Defaults>(m_dir.filePath(name + u".ini"_s));
    }

    // One row per access level in the order free, beta, internal, off; accessLevels maps these
    // four features to those levels and leaves highlightZoom without a row.
    static std::vector<FeatureFlags::Row> sampleRows()
    {
        return FeatureFlags::rowsFromText(u"key,access\n"
                                          "floatingWidget,free\n"
                                          "relatedTickers,beta\n"
                                          "chartExport,internal\n"
                                          "benchmarkMultiple,off\n"_s);
    }

private slots:
    // Every line end kind ends a row, and a row whose fields are all empty is dropped. A quote may
    // open anywhere in a field and closes at the next lone quote, a doubled quote inside quotes
    // gives one quote, an unclosed quote runs to the end of the text, and blanks are never
    // trimmed.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Table>("rows");
        QTest::newRow("plain") << u"a,b\nc,d"_s << Table{{"a", "b"}, {"c", "d"}};
        QTest::newRow("trailing line feed") << u"a,b\nc,d\n"_s << Table{{"a", "b"}, {"c", "d"}};
        QTest::newRow("blank and comma-only lines") << u"\n\na,b\n\n,,\nc,d\n\n"_s << Table{{"a", "b"}, {"c", "d"}};
        QTest::newRow("CR line ends") << u"a,b\rc,d\r"_s << Table{{"a", "b"}, {"c", "d"}};
        QTest::newRow("CR LF line ends") << u"a,b\r\nc,d\r\n\r\n"_s << Table{{"a", "b"}, {"c", "d"}};
        QTest::newRow("empty fields kept") << u"a,,c\n,x,"_s << Table{{"a", "", "c"}, {"", "x", ""}};
        QTest::newRow("quoted comma and doubled quote")
            << u"\"x, \"\"y\"\"\",z"_s << Table{{"x, \"y\"", "z"}};
        QTest::newRow("quoted line feed continues the row") << u"k,\"one\ntwo\",v\nn"_s << Table{{"k", "one\ntwo", "v"}, {"n"}};
        QTest::newRow("quoted CR LF kept whole") << u"\"a\r\nb\",c"_s << Table{{"a\r\nb", "c"}};
        // Traced: "ab" is plain, the quote opens, "c,d" is kept with its comma, the second quote
        // closes, "e" is added, and the line feed outside quotes ends the row before "f".
        QTest::newRow("quote inside a field") << u"ab\"c,d\"e\nf"_s << Table{{"abc,de"}, {"f"}};
        QTest::newRow("closing quote then text") << u"\"ab\"cd,e"_s << Table{{"abcd", "e"}};
        QTest::newRow("closing quote at the end") << u"a,\"b\""_s << Table{{"a", "b"}};
        QTest::newRow("unclosed quote") << u"a,\"b,c\nd"_s << Table{{"a", "b,c\nd"}};
        // Two quoted empty fields make a row of only empty fields, so it is dropped like ",,".
        QTest::newRow("empty quotes count as empty") << u"\"\",\"\"\nx"_s << Table{{"x"}};
        QTest::newRow("blanks are kept") << u" a , b \n"_s << Table{{" a ", " b "}};
        QTest::newRow("nothing") << QString() << Table{};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Table, rows);
        QCOMPARE(FeatureFlags::parse(text), rows);
    }

    // The first row left after parse is the header and needs the exact lowercase columns key and
    // access, or no rows come out. Access text is matched without regard to case but is not
    // trimmed, so anything unknown is off. Rows with an empty key are dropped, fields missing from
    // a short row read as empty, and duplicates are kept in file order.
    void rows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("access");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("full")
            << u"key,access,category,title,description\nchartExport,free,Chart,Export,Saves\n"_s
            << QStringList{"chartExport"} << QStringList{"free"} << QStringList{"Export"};
        QTest::newRow("columns in any order, extra ignored")
            << u"title,extra,access,key\nZoom,?,beta,highlightZoom\n"_s
            << QStringList{"highlightZoom"} << QStringList{"beta"} << QStringList{"Zoom"};
        QTest::newRow("header after blank lines") << u"\n\nkey,access\nrange,internal"_s
                                                  << QStringList{"range"} << QStringList{"internal"} << QStringList{""};
        QTest::newRow("capital Key is no key column") << u"Key,access\nchartExport,free"_s
                                                      << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("no access column") << u"key,title\nchartExport,Export"_s << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("header only") << u"key,access\n"_s << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("access in capitals counts")
            << u"key,access\na,FREE\nb,Beta"_s << QStringList{"a", "b"} << QStringList{"free", "beta"} << QStringList{"", ""};
        QTest::newRow("unknown, blank-padded or empty access is off")
            << u"key,access\na,free \nb,yes\nc,\nd"_s << QStringList{"a", "b", "c", "d"}
            << QStringList{"off", "off", "off", "off"} << QStringList{"", "", "", ""};
        QTest::newRow("short row and empty key")
            << u"key,access,title\n,free,Dropped\nx,free\n"_s << QStringList{"x"} << QStringList{"free"} << QStringList{""};
        QTest::newRow("blank key is a key")
            << u"access,key\nfree, \n"_s << QStringList{" "} << QStringList{"free"} << QStringList{""};
        QTest::newRow("duplicates both kept")
            << u"key,access\nchartExport,off\nchartExport,free"_s << QStringList{"chartExport", "chartExport"}
            << QStringList{"off", "free"} << QStringList{"", ""};
    }

    void rows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, access);
        QFETCH(QStringList, titles);
        const auto rows = FeatureFlags::rowsFromText(text);
        QStringList actualKeys, actualAccess, actualTitles;
        for (const auto &row : rows) {
            actualKeys << row.key;
            // rawValue gives the level back as its lowercase text, which is what the expected
            // lists hold.
            actualAccess << rawValue(row.access);
            actualTitles << row.title;
        }
        QCOMPARE(actualKeys, keys);
        QCOMPARE(actualAccess, access);
        QCOMPARE(actualTitles, titles);
    }

    // CR LF line ends and a quoted description holding a comma and doubled quotes; the Row
    // compares key, access, category, title and description in that order.
    void quotedDescription()
    {
        const auto rows = FeatureFlags::rowsFromText(
            u"key,access,category,title,description\r\nchartExport,free,Chart,Export,\"Copy, save \"\"or\"\" share\"\r\n"_s);
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0], (FeatureFlags::Row{u"chartExport"_s, FeatureAccess::free, u"Chart"_s, u"Export"_s,
                                             u"Copy, save \"or\" share"_s}));
    }

    // load with no path reads the bundled list, which must hold as many rows as there are Feature
    // cases and a row with title and description for each case.
    void bundledListHasEveryFeature()
    {
        const auto rows = FeatureFlags::load();
        QCOMPARE(rows.size(), feature::allCases.size());
        for (Feature f : feature::allCases) {
            const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.key == rawValue(f); });
            QVERIFY2(it != rows.end(), qPrintable(rawValue(f)));
            QVERIFY(!it->title.isEmpty());
            QVERIFY(!it->description.isEmpty());
        }
        // The application's registry reads the same list and follows the build.
        QCOMPARE(FeatureFlags::shared().rows(), rows);
        QCOMPARE(FeatureFlags::shared().developmentBuild(), build::developmentBuild);
        QCOMPARE(FeatureFlags::isDevApp(), build::developmentBuild);
    }

    // A missing file and a file whose later line holds bad bytes both give no rows, so even the
    // good first lines of the broken file are not returned.
    void unusableFilesGiveNoRows()
    {
        QCOMPARE(FeatureFlags::load(m_dir.filePath(u"missing.csv"_s)).size(), size_t(0));
        const QString broken = m_dir.filePath(u"broken.csv"_s);
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("key,access\nchartExport,free\n\xff\xfe bad\n");
        file.close();
        QCOMPARE(FeatureFlags::load(broken).size(), size_t(0));
    }

    void accessLevels_data()
    {
        QTest::addColumn<bool>("dev");
        QTest::addColumn<bool>("betaSwitch");
        QTest::addColumn<bool>("internalSwitch");
        QTest::addColumn<QList<bool>>("enabled"); // free, beta, internal, off
        // A release build ignores both switches, and in a development build each switch opens only
        // its own level.
        QTest::newRow("release, switches on") << false << true << true << QList<bool>{true, false, false, false};
        QTest::newRow("dev, switches off") << true << false << false << QList<bool>{true, false, false, false};
        QTest::newRow("dev, beta on") << true << true << false << QList<bool>{true, true, false, false};
        QTest::newRow("dev, internal on") << true << false << true << QList<bool>{true, false, true, false};
    }

    void accessLevels()
    {
        QFETCH(bool, dev);
        QFETCH(bool, betaSwitch);
        QFETCH(bool, internalSwitch);
        QFETCH(QList<bool>, enabled);
        auto defaults = freshDefaults(QString::fromLatin1(QTest::currentDataTag()));
        defaults->setValue(u"featureFlags.beta"_s, betaSwitch);
        defaults->setValue(u"featureFlags.internal"_s, internalSwitch);
        FeatureFlags flags(sampleRows(), dev, *defaults, Env{});
        // The switch getters report the stored switch even in a release build, where beta and
        // internal features stay off.
        QCOMPARE(flags.betaEnabled(), betaSwitch);
        QCOMPARE(flags.internalEnabled(), internalSwitch);
        const QList<bool> actual{flags.isEnabled(FeatureAccess::free), flags.isEnabled(FeatureAccess::beta),
                                 flags.isEnabled(FeatureAccess::internal), flags.isEnabled(FeatureAccess::off)};
        QCOMPARE(actual, enabled);
        // By feature: the rows give free, beta, internal, off; "highlightZoom" has no row.
        QCOMPARE(flags.isEnabled(Feature::floatingWidget), enabled[0]);
        QCOMPARE(flags.isEnabled(Feature::relatedTickers), enabled[1]);
        QCOMPARE(flags.isEnabled(Feature::chartExport), enabled[2]);
        QVERIFY(!flags.isEnabled(Feature::benchmarkMultiple));
        QVERIFY(!flags.isEnabled(Feature::highlightZoom));
    }

    // With two rows for one key, the first row's access decides and the second is ignored.
    void firstRowDecides()
    {
        auto defaults = freshDefaults(u"first"_s);
        FeatureFlags on(FeatureFlags::rowsFromText(u"key,access\nchartExport,free\nchartExport,off"_s), true, *defaults, Env{});
        QVERIFY(on.isEnabled(Feature::chartExport));
        FeatureFlags off(FeatureFlags::rowsFromText(u"key,access\nchartExport,off\nchartExport,free"_s), true, *defaults, Env{});
        QVERIFY(!off.isEnabled(Feature::chartExport));
    }

    // Only the exact text "1" turns a level on; any other set value, even an empty one, turns it
    // off over a stored true, and only an unset variable falls back to the stored switch.
    void environmentDecidesTheRun_data()
    {
        QTest::addColumn<std::optional<QString>>("variable");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1 beats stored false") << std::optional(u"1"_s) << false << true;
        QTest::newRow("yes is off") << std::optional(u"yes"_s) << true << false;
        QTest::newRow("true is off") << std::optional(u"true"_s) << true << false;
        QTest::newRow("empty is off") << std::optional(QString()) << true << false;
        QTest::newRow("unset reads the default") << std::optional<QString>() << true << true;
        QTest::newRow("unset and no default") << std::optional<QString>() << false << false;
    }

    void environmentDecidesTheRun()
    {
        QFETCH(std::optional<QString>, variable);
        QFETCH(bool, stored);
        QFETCH(bool, expected);
        auto defaults = freshDefaults(u"env-"_s + QString::fromLatin1(QTest::currentDataTag()));
        if (stored) {
            defaults->setValue(u"featureFlags.beta"_s, true);
            defaults->setValue(u"featureFlags.internal"_s, true);
        }
        FeatureFlags beta(sampleRows(), true, *defaults, Env{variable, std::nullopt});
        QCOMPARE(beta.betaEnabled(), expected);
        // The level with no variable follows the stored switch, so each variable touches only its
        // own level.
        QCOMPARE(beta.internalEnabled(), stored);
        FeatureFlags internal(sampleRows(), true, *defaults, Env{std::nullopt, variable});
        QCOMPARE(internal.internalEnabled(), expected);
        QCOMPARE(internal.betaEnabled(), stored);
        // Reading from the environment wrote nothing.
        QCOMPARE(defaults->contains(u"featureFlags.beta"_s), stored);
    }

    // With the beta variable at "0", calling setBetaEnabled(true) still turns beta on for that
    // object and stores true; a new object given the same variable is off again, while one without
    // it reads the stored true.
    void switchesAreStoredButEnvironmentStillWins()
    {
        const QString ini = m_dir.filePath(u"switch.ini"_s);
        {
            Defaults defaults(ini);
            FeatureFlags flags(sampleRows(), true, defaults, Env{u"0"_s, std::nullopt});
            QVERIFY(!flags.betaEnabled());
            QSignalSpy changed(&flags, &FeatureFlags::switchesChanged);
            flags.setBetaEnabled(true);
            QCOMPARE(changed.size(), 1);
            QVERIFY(flags.isEnabled(Feature::relatedTickers));
            flags.setInternalEnabled(true);
            QCOMPARE(changed.size(), 2);
            QVERIFY(flags.isEnabled(Feature::chartExport));
            flags.setInternalEnabled(true); // stored again, but nothing changed
            QCOMPARE(changed.size(), 2);
            // The values are written to the file before the store is destroyed and then read back
            // through a new store on the same path.
            defaults.sync();
        }
        Defaults reread(ini);
        QVERIFY(reread.boolValue(u"featureFlags.beta"_s));
        QVERIFY(reread.boolValue(u"featureFlags.internal"_s));
        FeatureFlags sameVariable(sampleRows(), true, reread, Env{u"0"_s, std::nullopt});
        QVERIFY(!sameVariable.betaEnabled());
        FeatureFlags noVariable(sampleRows(), true, reread, Env{});
        QVERIFY(noVariable.betaEnabled());

        sameVariable.setBetaEnabled(false);
        // Reading with a default of true shows false was really stored rather than the key being
        // missing.
        QVERIFY(!reread.boolValue(u"featureFlags.beta"_s, true));
    }

    // fromProcess reads KESTRELVIEW_BETA and KESTRELVIEW_INTERNAL; a variable set to an empty
    // value gives an empty string, and an unset one gives no value.
    void processEnvironment()
    {
        {
            test::ScopedEnv beta("KESTRELVIEW_BETA", "1");
            test::ScopedEnv internal("KESTRELVIEW_INTERNAL", "");
            const Env env = Env::fromProcess();
            QCOMPARE(env.beta, std::optional(u"1"_s));
            QCOMPARE(env.internal, std::optional(QString()));
        }
        // Both variables are unset explicitly, so the second check does not depend on the
        // environment the test was started with.
        qunsetenv("KESTRELVIEW_BETA");
        qunsetenv("KESTRELVIEW_INTERNAL");
        const Env env = Env::fromProcess();
        QVERIFY(!env.beta);
        QVERIFY(!env.internal);
    }
};

QTEST_GUILESS_MAIN(TestFeatureFlags)
#include "tst_featureflags.moc"
