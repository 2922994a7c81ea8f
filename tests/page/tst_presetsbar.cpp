// The period presets bar and the scenario menu against a real store.
#include "page/PageHarness.h"
#include "ui/page/PillButton.h"
#include "ui/page/PresetsBar.h"
#include "ui/page/ScenarioMenu.h"

#include <QMenu>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestPresetsBar : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> p;

    static QStringList raws(const QList<Timeframe> &list)
    {
        QStringList out;
        for (Timeframe t : list)
            out.append(rawValue(t));
        return out;
    }

private slots:
    void init() { p = std::make_unique<PageHarness>(); }
    void cleanup() { p.reset(); }

    void groupsHoldEveryPresetOnceInOrder()
    {
        QList<Timeframe> all;
        for (const auto &group : PresetsBar::groups())
            all += group;
        QCOMPARE(all, QList<Timeframe>(timeframe::allCases.begin(), timeframe::allCases.end()));
        QCOMPARE(raws(PresetsBar::groups()[0]), QStringList({u"1D"_s, u"2D"_s, u"3D"_s}));
        QCOMPARE(PresetsBar::groups()[3].first(), Timeframe::tenYear);
    }

    void tooltips_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("tip");
        QTest::newRow("1D") << u"1D"_s << u"1D · 15-minute intraday"_s;
        QTest::newRow("2D") << u"2D"_s << u"2D · 15-minute intraday"_s;
        QTest::newRow("3D") << u"3D"_s << u"3D · 15-minute intraday"_s;
        QTest::newRow("1W") << u"1W"_s << u"1W"_s;
        QTest::newRow("15D") << u"15D"_s << u"15D"_s;
    }
    void tooltips()
    {
        QFETCH(QString, raw);
        QFETCH(QString, tip);
        PresetsBar bar(p->store());
        QCOMPARE(bar.presetButton(*timeframeFromRaw(raw))->toolTip(), tip);
    }

    // A click sets the preset through the store; the mark follows the list.
    void clickSelectsThroughTheStore()
    {
        PresetsBar bar(p->store());
        bar.resize(900, 200);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.selected(), std::optional(Timeframe::oneYear));
        QTest::mouseClick(bar.presetButton(Timeframe::threeMonth), Qt::LeftButton);
        QCOMPARE(p->current().preset, Timeframe::threeMonth);
        QCOMPARE(bar.selected(), std::optional(Timeframe::threeMonth));
        QCOMPARE(bar.presetButton(Timeframe::threeMonth)->look().text, QColor(Qt::white));
        QVERIFY(bar.presetButton(Timeframe::oneMonth)->look().text != QColor(Qt::white));
        PageHarness::snapshot(bar, u"presetsbar-3M"_s);

        // A scenario in force marks no preset and colours the menu's button.
        const Scenario covid = *Scenario::find(u"covid-crash"_s);
        QMenu *menu = bar.scenarioMenu()->buildMenu(&bar);
        menu->findChild<QAction *>(covid.id)->trigger();
        QCOMPARE(p->current().scenario, std::optional(covid.id));
        QCOMPARE(bar.selected(), std::nullopt);
        QCOMPARE(bar.scenarioMenu()->title(), u"COVID Crash"_s);
        QCOMPARE(bar.scenarioMenu()->button()->look().text, QColor(Qt::white));
        bar.resize(420, 300);
        QTRY_VERIFY(bar.heightForWidth(420) > 100); // wraps onto further lines
        PageHarness::snapshot(bar, u"presetsbar-scenario-narrow"_s);
    }

    void scenarioTitles_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::newRow("dates") << u"COVID Crash (Feb-Mar 2020)"_s << u"COVID Crash"_s;
        QTest::newRow("none") << u"9/11 Market Reaction"_s << u"9/11 Market Reaction"_s;
        QTest::newRow("words after") << u"Rally (2019) recovery"_s << u"Rally (2019) recovery"_s;
        QTest::newRow("two parts") << u"Boom (US) (2023-Present)"_s << u"Boom (US)"_s;
    }
    void scenarioTitles()
    {
        QFETCH(QString, label);
        QFETCH(QString, title);
        QCOMPARE(ScenarioMenu::shortLabel(label), title);
    }

    void scenarioMenuEntries()
    {
        ScenarioMenu menu;
        QCOMPARE(menu.title(), u"Scenarios"_s);
        menu.setSelected(u"no-such-scenario"_s);
        QCOMPARE(menu.title(), u"Scenarios"_s);
        std::unique_ptr<QMenu> built(menu.buildMenu(nullptr));
        QStringList sections;
        int scenarios = 0;
        for (QAction *action : built->actions()) {
            if (action->isSeparator())
                sections.append(action->text());
            else {
                ++scenarios;
                QVERIFY(!action->isChecked());
            }
        }
        QCOMPARE(sections, QStringList({u"Corrections and Crisis"_s, u"Bull Periods"_s, u"Mixed Periods"_s}));
        QCOMPARE(scenarios, 20);

        for (const Scenario::Group &group : Scenario::groups()) {
            const QList<Scenario> ordered = ScenarioMenu::ordered(group);
            for (qsizetype i = 1; i < ordered.size(); ++i)
                QVERIFY(ordered[i - 1].start >= ordered[i].start);
        }
        // Equal starts keep their table order.
        const Scenario::Group tie{u"G"_s, {{u"a"_s, u"A"_s, u"2020-01-01"_s}, {u"b"_s, u"B"_s, u"2021-01-01"_s},
                                           {u"c"_s, u"C"_s, u"2020-01-01"_s}}};
        QStringList ids;
        for (const Scenario &s : ScenarioMenu::ordered(tie))
            ids.append(s.id);
        QCOMPARE(ids, QStringList({u"b"_s, u"a"_s, u"c"_s}));

        menu.setSelected(u"covid-crash"_s);
        built.reset(menu.buildMenu(nullptr));
        QAction *checked = built->findChild<QAction *>(u"covid-crash"_s);
        QVERIFY(checked->isChecked());
        QCOMPARE(checked->text(), Scenario::find(u"covid-crash"_s)->label);
    }
};

QTEST_MAIN(TestPresetsBar)
#include "tst_presetsbar.moc"
