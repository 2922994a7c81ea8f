// The sidebar's rules that need no window: which curated categories are
// open (kept in the user defaults) and the texts of its rows.
#include "store/Defaults.h"
#include "ui/shell/CuratedSections.h"
#include "ui/shell/SidebarTexts.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

// Exercises pure functions from curated and sidebar, plus a Defaults file in a temporary folder;
// no widget is created.
class TestSidebarRules : public QObject {
    Q_OBJECT

private slots:
    void openCategories_data()
    {
        // Each row gives the stored comma list, the id, whether it reads as open, the state to
        // write, the stored text after writing, and whether it then reads as open.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("wasOpen");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("isOpen");

        QTest::newRow("empty, open a") << u""_s << u"a"_s << false << true << u"a"_s << true;
        QTest::newRow("only commas, open a") << u",,,"_s << u"a"_s << false << true << u"a"_s << true;
        // Opening a, which is already open, in ",a,,b," removes a, keeps b and appends a, giving
        // "b,a"; opening an id always moves it to the end.
        QTest::newRow("stray commas, a open") << u",a,,b,"_s << u"a"_s << true << true << u"b,a"_s << true;
        // Closing b removes it and the empty pieces, leaving "a".
        QTest::newRow("stray commas, close b") << u",a,,b,"_s << u"b"_s << true << false << u"a"_s << false;
        QTest::newRow("stray commas, open c") << u",a,,b,"_s << u"c"_s << false << true << u"a,b,c"_s << true;
        QTest::newRow("duplicate, close a") << u"a,a,b"_s << u"a"_s << true << false << u"b"_s << false;
        QTest::newRow("reopen a goes last") << u"b"_s << u"a"_s << false << true << u"b,a"_s << true;
        // Closing an id that is absent still rewrites the text without empty pieces, but
        // duplicates of other ids are kept: ",b,,b," becomes "b,b".
        QTest::newRow("other duplicates kept") << u",b,,b,"_s << u"c"_s << false << false << u"b,b"_s << false;
        // Pieces are not trimmed, so " a" and "a" are different ids.
        QTest::newRow("leading space is another id") << u" a"_s << u"a"_s << false << true << u" a,a"_s << true;
        // Matching is case-sensitive, so "A" does not open "a".
        QTest::newRow("case counts") << u"A"_s << u"a"_s << false << false << u"A"_s << false;
        // An id that contains a comma is written as it is, but reading splits on commas, so it
        // never matches and always reads as closed.
        QTest::newRow("an id with a comma never opens") << u""_s << u"x,y"_s << false << true << u"x,y"_s << false;
    }

    // Reading drops empty pieces and matches exactly; writing removes every
    // copy of the id, keeps the rest in order and appends an opened id. The
    // text goes through a real defaults file and back.
    void openCategories()
    {
        QFETCH(QString, stored);
        QFETCH(QString, id);
        QFETCH(bool, wasOpen);
        QFETCH(bool, write);
        QFETCH(QString, written);
        QFETCH(bool, isOpen);

        // The string forms are checked first; the same row is then run through the Defaults
        // overloads on a real file.
        QCOMPARE(curated::isCategoryOpen(stored, id), wasOpen);
        QCOMPARE(curated::withCategory(stored, id, write), written);

        QTemporaryDir dir;
        const QString ini = dir.filePath(u"defaults.ini"_s);
        {
            // The value is written in an inner scope and synced, so it is on disk before a second
            // Defaults opens the same file.
            Defaults defaults(ini);
            defaults.setValue(QString(curated::openCategoriesKey), stored);
            defaults.sync();
        }
        Defaults defaults(ini);
        QCOMPARE(curated::isCategoryOpen(defaults, id), wasOpen);
        curated::setCategoryOpen(defaults, id, write);
        defaults.sync();
        // A third, separate Defaults reads the file again, so the check covers what
        // setCategoryOpen and sync actually saved.
        const Defaults reread(ini);
        QCOMPARE(reread.stringValue(QString(curated::openCategoriesKey)), written);
        QCOMPARE(curated::isCategoryOpen(reread, id), isOpen);
    }

    void expandedDefaultsToFalse()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(u"defaults.ini"_s));
        // A fresh file has no value for this key, and reading it gives false.
        QVERIFY(!curated::isExpanded(defaults));
        curated::setExpanded(defaults, true);
        QVERIFY(curated::isExpanded(defaults));
    }

    void detail_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QString>("benchmark");
        QTest::addColumn<std::optional<QString>>("scenario");
        QTest::addColumn<std::optional<QString>>("rangeStart");
        QTest::addColumn<QString>("detail");

        const QStringList two{u"AAPL"_s, u"MSFT"_s};
        const std::optional<QString> none;
        // Two tickers plus an SPY benchmark that is not among them counts 3; the benchmark is
        // counted once whether or not it is listed.
        QTest::newRow("benchmark counted") << two << u"SPY"_s << none << none << u"3 tickers · 1Y"_s;
        QTest::newRow("benchmark listed") << QStringList{u"AAPL"_s, u"MSFT"_s, u"SPY"_s} << u"SPY"_s << none << none
                                          << u"3 tickers · 1Y"_s;
        QTest::newRow("only the benchmark") << QStringList{u"SPY"_s} << u"SPY"_s << none << none << u"1 ticker · 1Y"_s;
        // No tickers at all gives Empty, even though a benchmark is set.
        QTest::newRow("empty") << QStringList{} << u"SPY"_s << none << none << u"Empty"_s;
        // A range start without a scenario shows Custom range, even though the list has a one-year
        // timeframe.
        QTest::newRow("custom range") << two << u"QQQ"_s << none << std::optional(u"2020-01-02"_s)
                                      << u"3 tickers · Custom range"_s;
        QTest::newRow("scenario") << two << u"SPY"_s << std::optional(u"financial-crisis"_s)
                                  << std::optional(u"2007-10-09"_s) << u"3 tickers · Financial Crisis"_s;
        // A scenario id that listDetail does not know falls back to the word Scenario.
        QTest::newRow("unknown scenario") << two << u"SPY"_s << std::optional(u"gone"_s)
                                          << std::optional(u"2007-10-09"_s) << u"3 tickers · Scenario"_s;
    }

    void detail()
    {
        QFETCH(QStringList, tickers);
        QFETCH(QString, benchmark);
        QFETCH(std::optional<QString>, scenario);
        QFETCH(std::optional<QString>, rangeStart);
        QFETCH(QString, detail);
        // Every row is built with a one-year timeframe; the scenario and the range start are then
        // set from the row.
        ComparisonList list = ComparisonList::make(QUuid::createUuid(), u"L"_s, tickers, benchmark, Timeframe::oneYear);
        list.scenario = scenario;
        list.rangeStart = rangeStart;
        QCOMPARE(sidebar::listDetail(list), detail);
    }

    void collectionDetail_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QString>("detail");
        // A collection counts SPY as one more ticker unless it is listed: four tickers without SPY
        // give 5, four that include SPY give 4.
        QTest::newRow("SPY added") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << u"5 tickers"_s;
        QTest::newRow("SPY listed") << QStringList{u"A"_s, u"B"_s, u"SPY"_s, u"D"_s} << u"4 tickers"_s;
        QTest::newRow("only SPY") << QStringList{u"SPY"_s} << u"1 ticker"_s;
    }

    void collectionDetail()
    {
        QFETCH(QStringList, tickers);
        QFETCH(QString, detail);
        FeaturedCatalog::Collection collection{.id = u"c"_s, .name = u"C"_s, .tickers = tickers};
        QCOMPARE(sidebar::collectionDetail(collection), detail);
    }
};

// Only a core application is created, since no widget is used.
QTEST_GUILESS_MAIN(TestSidebarRules)
#include "tst_sidebar_rules.moc"
