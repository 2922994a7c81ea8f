// The period bar and the scale switch over a loaded comparison.
#include "page/PageHarness.h"
#include "model/DateLabel.h"
#include "model/MarketTime.h"
#include "ui/chart/ChartExportMenu.h"
#include "ui/page/PeriodBar.h"

#include <QAbstractButton>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestPeriodBar : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> p;
    ChartFocus focus;

    std::unique_ptr<FeatureFlags> flags(FeatureAccess exportAccess)
    {
        return std::make_unique<FeatureFlags>(
            std::vector<FeatureFlags::Row>{{.key = u"chartExport"_s, .access = exportAccess}}, false, *p->h.defaults,
            FeatureFlags::Environment{});
    }

private slots:
    void init()
    {
        p = std::make_unique<PageHarness>();
        p->loaded();
    }
    void cleanup() { p.reset(); }

    void textsFollowTheListAndTheComparison()
    {
        auto on = flags(FeatureAccess::free);
        int found = 0;
        PeriodBar bar(p->store(), focus, [&found] { ++found; }, on.get());
        bar.resize(900, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const Comparison c = *p->store().comparison();
        QCOMPARE(bar.chipText(), u"1Y"_s);
        QVERIFY(!bar.chipHasScenarioMark());
        QCOMPARE(bar.datesText(), DateLabel::day(c.start) + u" → "_s + DateLabel::day(c.end));
        QCOMPARE(bar.benchmarkText(), u"· vs SPY"_s);
        QVERIFY(c.lastQuote);
        QCOMPARE(bar.lastQuoteText(), std::optional(u"Last quote "_s + MarketTime::dateTime(*c.lastQuote)));
        QVERIFY(bar.exportMenu()->isVisible());
        PageHarness::snapshot(bar, u"periodbar"_s);

        // Clicking the chip, the dates or the gap only asks for the presets.
        const QAbstractButton *button = bar.periodButton();
        for (const QPoint at : {QPoint(8, 12), QPoint(button->width() - 4, 12)})
            QTest::mouseClick(bar.periodButton(), Qt::LeftButton, {}, at);
        QCOMPARE(found, 2);
        QCOMPARE(p->current().preset, Timeframe::oneYear);

        // The chip shows the new period at once; the dates stay the shown comparison's.
        p->store().setScenario(*Scenario::find(u"covid-crash"_s));
        QCOMPARE(bar.chipText(), u"COVID Crash"_s);
        QVERIFY(bar.chipHasScenarioMark());
        QCOMPARE(bar.datesText(), DateLabel::day(c.start) + u" → "_s + DateLabel::day(c.end));
        p->h.settle();
        PageHarness::snapshot(bar, u"periodbar-scenario"_s);

        p->store().alignStart({.ticker = u"AAPL"_s, .start = QDateTime(QDate(2020, 3, 2), {}, Qt::UTC).toMSecsSinceEpoch()});
        QCOMPARE(bar.chipText(), u"Custom range"_s);
        QVERIFY(!bar.chipHasScenarioMark());
    }

    void exportMenuOnlyWithTheFeature()
    {
        auto off = flags(FeatureAccess::off);
        PeriodBar bar(p->store(), focus, {}, off.get());
        bar.show();
        QVERIFY(!bar.exportMenu()->isVisible());
    }

    void scaleToggleWritesTheStore()
    {
        ScaleToggle toggle(p->store());
        toggle.show();
        QVERIFY(toggle.linearButton()->isChecked());
        QVERIFY(toggle.toolTip().startsWith(u"Log scale keeps big winners from flattening everything else ("_s));
        QVERIFY(toggle.toolTip().endsWith(u"(Ctrl+Shift+L)"_s));
        QTest::mouseClick(toggle.logButton(), Qt::LeftButton);
        QVERIFY(p->store().logScale());
        QVERIFY(p->h.defaults->boolValue(u"logScale"_s));
        // The menu's Ctrl+Shift+L writes the same setting; the switch follows.
        p->store().setLogScale(false);
        QVERIFY(toggle.linearButton()->isChecked());
        QTest::mouseClick(toggle.linearButton(), Qt::LeftButton);
        QVERIFY(!p->store().logScale());
    }
};

QTEST_MAIN(TestPeriodBar)
#include "tst_periodbar.moc"
