// The header's jump pills and the rankings tabs kept in the user defaults.
#include "page/PageHarness.h"
#include "model/Palette.h"
#include "ui/page/PillButton.h"
#include "ui/page/SectionJumpBar.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestSectionJumpBar : public QObject {
    Q_OBJECT

private slots:
    void itemsJumpAndOpen()
    {
        QList<SectionJumpBar::Section> jumps;
        int opened = 0;
        // Collects every jump section and counts every open call, so the clicks below can be
        // checked.
        SectionJumpBar bar(12, [&jumps](SectionJumpBar::Section s) { jumps.append(s); }, [&opened] { ++opened; });
        bar.show();
        QStringList titles;
        // The first three items report their section to the jump callback. The fourth, "Widget",
        // calls the open callback instead, giving three jumps and one open.
        for (PillButton *item : bar.items()) {
            titles.append(item->text());
            QTest::mouseClick(item, Qt::LeftButton);
        }
        QCOMPARE(titles, QStringList({u"Chart"_s, u"Rankings"_s, u"Multi-period"_s, u"Widget"_s}));
        QCOMPARE(jumps, QList({SectionJumpBar::Section::chart, SectionJumpBar::Section::rankings,
                               SectionJumpBar::Section::multiPeriod}));
        QCOMPARE(opened, 1);
        QCOMPARE(bar.items()[2]->toolTip(), u"Jump to returns over several periods"_s);
        QCOMPARE(bar.items()[3]->toolTip(), u"Open this list as a small floating widget (Ctrl+Alt+N). Press "
                                             "Ctrl+Alt+Super+E in any app to show your widgets."_s);

        // The badge grows; the pill keeps its whole title.
        const int narrow = bar.items()[1]->sizeHint().width();
        // A four-digit count widens the Rankings pill, and its title must not be shortened for it.
        bar.setRankings(1234);
        QVERIFY(bar.items()[1]->sizeHint().width() > narrow);
        PageHarness::snapshot(bar, u"jumpbar"_s);

        // With both callbacks empty, the bar has three items instead of four.
        SectionJumpBar without(3, {}, {});
        QCOMPARE(without.items().size(), 3);
    }

    void tabsFromRaw_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // A null string means the key is never written, so the tabs read an unset value.
        QTest::newRow("unset") << QString() << u"metrics"_s;
        QTest::newRow("metrics") << u"metrics"_s << u"metrics"_s;
        QTest::newRow("multi") << u"multiPeriod"_s << u"multiPeriod"_s;
        // Matching is case-sensitive: "MultiPeriod" is unknown and falls back to metrics.
        QTest::newRow("unknown") << u"MultiPeriod"_s << u"metrics"_s;
    }
    void tabsFromRaw()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // Each row gets its own temporary INI file, so no value carries over between rows.
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(u"d.ini"_s));
        if (!stored.isNull())
            defaults.setValue(RankingsTabs::defaultsKey, stored);
        RankingsTabs tabs(defaults);
        QCOMPARE(rawValue(tabs.selection()), shown);
    }

    void clickStoresTheTab()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(u"d.ini"_s));
        RankingsTabs tabs(defaults);
        tabs.show();
        QSignalSpy changes(&tabs, &RankingsTabs::selectionChanged);
        QTest::mouseClick(tabs.tab(RankingsTab::multiPeriod), Qt::LeftButton);
        // The click writes "multiPeriod" under "rankingsTab" at once.
        QCOMPARE(defaults.value(u"rankingsTab"_s).toString(), u"multiPeriod"_s);
        QCOMPARE(tabs.selection(), RankingsTab::multiPeriod);
        // The highlight eases over in 0.15 s; the colours follow it. Stepped
        // by hand, so a busy machine's late frames do not count.
        const auto text = [&tabs] { return tabs.tab(RankingsTab::multiPeriod)->look().text; };
        const QColor start = text();
        // Right after the click, the text colour has not yet reached the brand colour, so the
        // colour change is still animating.
        QVERIFY(start != Palette::brand());
        // The ease is found as the tabs' only QVariantAnimation child.
        auto *ease = tabs.findChild<QVariantAnimation *>();
        QVERIFY(ease);
        QCOMPARE(ease->state(), QAbstractAnimation::Running);
        QCOMPARE(ease->duration(), RankingsTabs::easeMs);
        // Halfway through, the colour must lie between the start colour and the brand colour.
        ease->setCurrentTime(RankingsTabs::easeMs / 2);
        QVERIFY(text() != start && text() != Palette::brand());
        ease->setCurrentTime(RankingsTabs::easeMs);
        QCOMPARE(text(), Palette::brand());
        // Clicking the selected tab again adds no selectionChanged signal.
        QTest::mouseClick(tabs.tab(RankingsTab::multiPeriod), Qt::LeftButton); // again: no change
        QCOMPARE(changes.size(), 1);
        PageHarness::snapshot(tabs, u"rankingstabs"_s);
        // A jump elsewhere on the page writes the defaults; the tabs follow.
        RankingsTabs::store(defaults, RankingsTab::metrics);
        QCOMPARE(tabs.selection(), RankingsTab::metrics);
    }
};

QTEST_MAIN(TestSectionJumpBar)
#include "tst_sectionjumpbar.moc"
