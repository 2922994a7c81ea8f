/*
 * Checks the tour's fixed content tables and how they are filtered by feature flags. featureTable
 * and biasTable pin the row counts, id uniqueness and a few exact strings of TourContent.
 * filtering builds a TourFlags fixture from flag rows and checks what shownFeatures and
 * TourDetails show for it, including the shortcut keys. countWords checks number spelling, and the
 * last test checks that every symbol named by help topics, features, biases and details resolves
 * through Symbol::has.
 */
#include "TourFixture.h"

#include "model/HelpTopic.h"
#include "platform/GlobalHotKey.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SymbolIcon.h"
#include "ui/tour/TourContent.h"

#include <QSet>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestTourContent : public QObject {
    Q_OBJECT

private slots:
    void featureTable()
    {
        const QList<TourFeature> &features = TourContent::features();
        QCOMPARE(features.size(), 8);
        // Expected point and image counts per row, index-aligned with features; the image counts
        // add up to the ten names checked at the end.
        const QList<int> points = {3, 2, 2, 3, 3, 3, 3, 3};
        const QList<int> images = {1, 2, 1, 1, 1, 1, 1, 2};
        QStringList names;
        QSet<QUuid> ids;
        for (qsizetype i = 0; i < features.size(); ++i) {
            const TourFeature &f = features[i];
            QCOMPARE(f.points.size(), points[i]);
            QCOMPARE(f.images.size(), images[i]);
            // A set drops repeats, so an equal size means no bullet point is listed twice in one
            // feature.
            QCOMPARE(QSet<QString>(f.points.begin(), f.points.end()).size(), f.points.size());
            // Each of these four checks ties a property to exactly one row: only row 0 leads with
            // its image, only row 7 uses the widget layout and names a Feature, and only row 4
            // shows metrics.
            QCOMPARE(f.layout == TourFeature::Layout::imageLeading, i == 0);
            QCOMPARE(f.layout == TourFeature::Layout::widget, i == 7);
            QCOMPARE(f.showsMetrics, i == 4);
            QCOMPARE(f.feature.has_value(), i == 7);
            // Image names are appended in row order, so the list comparison below also checks
            // their order across features.
            names << f.images;
            ids.insert(f.id);
        }
        QCOMPARE(ids.size(), 8);
        QCOMPARE(names, (QStringList{u"sidebar"_s, u"intraday"_s, u"legend"_s, u"scenario"_s, u"benchmark"_s,
                                     u"table"_s, u"highlight"_s, u"many"_s, u"widget"_s, u"readout"_s}));
        QCOMPARE(features[7].feature, Feature::floatingWidget);
        // The point embeds the global hot key as shortcutText formats it, so the expected string
        // is built the same way instead of being spelled out.
        QCOMPARE(features[7].points[2],
                 u"Press %1 in any app to bring your widgets forward"_s.arg(shortcutText(GlobalHotKey::sequence())));
        QCOMPARE(features[1].title, u"Every horizon, from today's session to forty years."_s);
        // Built once: a second read gives the same rows and ids.
        QCOMPARE(TourContent::features(), features);
        QCOMPARE(&TourContent::features(), &features);
    }

    void biasTable()
    {
        const QList<Bias> &biases = TourContent::biases();
        QCOMPARE(biases.size(), 4);
        QSet<QUuid> ids;
        for (const Bias &bias : biases) {
            QCOMPARE(bias.helps.size(), 2);
            QVERIFY(bias.helps[0] != bias.helps[1]);
            ids.insert(bias.id);
        }
        // Four distinct ids across four biases means no two share a QUuid.
        QCOMPARE(ids.size(), 4);
        QCOMPARE(biases[0].helps[1],
                 u"Leader, worst performer and \u201Cbeating SPY\u201D summarised for every period"_s);
        QCOMPARE(biases[3].text,
                 u"\"Up 12% this year\" sounds good, until a similar fund did 20% with smaller swings."_s);
        QCOMPARE(biases[1].text, u"Forecasts are confident, and can't be checked until it's too late."_s);
        QCOMPARE(TourContent::biases(), biases);
    }

    void filtering_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("features");
        QTest::addColumn<int>("details");
        QTest::addColumn<QStringList>("keys");
        // The keys as the menus show them on this desktop.
        const QString hotKey = shortcutText(GlobalHotKey::sequence());
        // All ten shortcut keys in menu order; order matters because the test compares whole
        // lists.
        const QStringList all = {u"/"_s, u"Ctrl+K"_s, u"Ctrl+1 \u2013 Ctrl+9"_s, u"Ctrl+R"_s, u"Ctrl+Shift+L"_s,
                                 u"Ctrl+Shift+C"_s, u"Ctrl+N"_s, u"Ctrl+Alt+N"_s, hotKey, u"Ctrl+,"_s};
        // Widgets off drops both widget keys, the Ctrl+Alt+N one and the global hot key; export
        // off drops only Ctrl+Shift+C.
        QStringList noWidgets = all;
        noWidgets.removeAll(u"Ctrl+Alt+N"_s);
        noWidgets.removeAll(hotKey);
        QStringList noExport = all;
        noExport.removeAll(u"Ctrl+Shift+C"_s);
        // Each row string holds flag lines of a name and a state; the expected numbers are
        // features shown, details shown and shortcut keys listed.
        QTest::newRow("all on") << u"floatingWidget,free,,,\nchartExport,free,,,\n"_s << 8 << 12 << all;
        QTest::newRow("widgets off") << u"floatingWidget,off,,,\nchartExport,free,,,\n"_s << 7 << 11 << noWidgets;
        // A missing floatingWidget line gives the same result as one set to off.
        QTest::newRow("widgets missing") << u"chartExport,free,,,\n"_s << 7 << 11 << noWidgets;
        QTest::newRow("widgets beta, release build") << u"floatingWidget,beta,,,\nchartExport,free,,,\n"_s << 7 << 11
                                                     << noWidgets;
        // Turning chart export off leaves the feature and detail counts unchanged and removes only
        // its shortcut.
        QTest::newRow("export off") << u"floatingWidget,free,,,\nchartExport,off,,,\n"_s << 8 << 12 << noExport;
    }
    void filtering()
    {
        QFETCH(QString, rows);
        QFETCH(int, features);
        QFETCH(int, details);
        QFETCH(QStringList, keys);
        TourFlags fixture(TourFlags::list(rows));

        const QList<TourFeature> shown = shownFeatures(fixture.flags);
        QCOMPARE(shown.size(), features);
        QStringList eyebrows;
        for (const TourFeature &f : shown)
            eyebrows << f.eyebrow;
        // Only the first seven eyebrows are compared, because the eighth feature exists only while
        // widgets are shown.
        QCOMPARE(eyebrows.mid(0, 7),
                 (QStringList{u"Comparison lists"_s, u"One chart, every horizon"_s, u"Scenarios"_s,
                              u"Benchmark first"_s, u"Quantitative metrics"_s, u"Highlighting"_s,
                              u"Scale and speed"_s}));

        const QList<TourDetail> shownDetails = TourDetails::details(fixture.flags);
        QCOMPARE(shownDetails.size(), details);
        // Only the widget-on rows expect 12 details, so this count tells the two cases apart.
        const bool widgets = details == 12;
        QString highlights;
        for (const TourDetail &d : shownDetails)
            if (d.title == u"Highlights remembered"_s)
                highlights = d.text;
        // The Highlights remembered detail changes its wording depending on whether floating
        // widgets are available.
        QCOMPARE(highlights, widgets ? u"Each list keeps its pinned tickers, and its floating widgets show them."_s
                                     : u"Each list keeps its pinned tickers, even after you quit."_s);
        // Fresh prices stays the last detail in every flag case.
        QCOMPARE(shownDetails.last().title, u"Fresh prices"_s);
        QCOMPARE(std::any_of(shownDetails.begin(), shownDetails.end(),
                             [](const TourDetail &d) { return d.title == u"Widgets, your way"_s; }),
                 widgets);

        QStringList shownKeys;
        for (const TourShortcut &s : TourDetails::shortcuts(fixture.flags))
            shownKeys << s.keys;
        QCOMPARE(shownKeys, keys);
    }

    void countWords_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("capitalised");
        // The rows cover zero, capitalisation and a hyphenated compound number.
        QTest::newRow("8") << 8 << u"eight"_s << u"Eight"_s;
        QTest::newRow("7") << 7 << u"seven"_s << u"Seven"_s;
        QTest::newRow("0") << 0 << u"zero"_s << u"Zero"_s;
        QTest::newRow("21") << 21 << u"twenty-one"_s << u"Twenty-one"_s;
    }
    void countWords()
    {
        QFETCH(int, count);
        QFETCH(QString, word);
        QFETCH(QString, capitalised);
        QCOMPARE(countWord(count, false), word);
        QCOMPARE(countWord(count, true), capitalised);
    }

    // A symbol without a drawing would show as a dot.
    void everySymbolHasADrawing()
    {
        QStringList names = {u"checkmark.circle.fill"_s, u"checkmark"_s, u"lightbulb.fill"_s, u"scope"_s,
                             u"keyboard"_s, u"questionmark.circle"_s, u"questionmark.circle.fill"_s,
                             u"sparkles.rectangle.stack.fill"_s, u"chevron.right"_s};
        // Help topic symbols are read through content with shortcutText, the same formatter the
        // tour uses.
        for (HelpTopic t : helpTopic::allCases)
            names << content(t, shortcutText).symbol;
        for (const TourFeature &f : TourContent::features())
            names << f.symbol;
        for (const Bias &b : TourContent::biases())
            names << b.symbol;
        // allDetails rather than details(flags), so symbols of details that a flag could hide are
        // checked too.
        for (const TourDetail &d : TourDetails::allDetails())
            names << d.symbol;
        for (const QString &name : names)
            QVERIFY2(Symbol::has(name), qPrintable(name));
    }
};

QTEST_MAIN(TestTourContent)
#include "tst_tourcontent.moc"
