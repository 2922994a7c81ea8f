// The period presets bar and the scenario menu against a real store.
#include "page/PageHarness.h"
#include "ui/page/PillButton.h"
#include "ui/page/PresetsBar.h"
#include "ui/page/ScenarioMenu.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

// Each test gets a fresh harness. Unlike the period bar tests, init here does not call loaded;
// each test drives the store itself.
class TestPresetsBar : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> p;

    // Maps timeframes to their raw strings, so the comparison of the first group is made on plain
    // strings.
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
        // The groups joined in order must equal allCases exactly. A missing, repeated or reordered
        // preset fails here.
        QCOMPARE(all, QList<Timeframe>(timeframe::allCases.begin(), timeframe::allCases.end()));
        QCOMPARE(raws(PresetsBar::groups()[0]), QStringList({u"1D"_s, u"2D"_s, u"3D"_s}));
        // The fourth group starts with the ten-year preset.
        QCOMPARE(PresetsBar::groups()[3].first(), Timeframe::tenYear);
    }

    // Only the three intraday presets add a note to their tooltip. The others show only their raw
    // value.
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
        // Each raw string in the rows must name a timeframe, because the optional is dereferenced
        // without a check.
        QCOMPARE(bar.presetButton(*timeframeFromRaw(raw))->toolTip(), tip);
    }

    // A click sets the preset through the store; the mark follows the list.
    void clickSelectsThroughTheStore()
    {
        PresetsBar bar(p->store());
        bar.resize(900, 200);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The harness starts with the one-year preset chosen.
        QCOMPARE(bar.selected(), std::optional(Timeframe::oneYear));
        QTest::mouseClick(bar.presetButton(Timeframe::threeMonth), Qt::LeftButton);
        QCOMPARE(p->current().preset, Timeframe::threeMonth);
        QCOMPARE(bar.selected(), std::optional(Timeframe::threeMonth));
        // Colours are read only after the slide ends, because they blend while it runs.
        QTRY_VERIFY_WITH_TIMEOUT(!bar.sliding(), 10000);
        QCOMPARE(bar.labelColour(Timeframe::threeMonth), QColor(Qt::white));
        // Every unchosen label shares one colour, and that colour is not the chosen white.
        QCOMPARE(bar.labelColour(Timeframe::oneYear), bar.labelColour(Timeframe::oneMonth));
        QVERIFY(bar.labelColour(Timeframe::oneMonth) != QColor(Qt::white));
        PageHarness::snapshot(bar, u"presetsbar-3M"_s);

        // A scenario in force marks no preset and colours the menu's button.
        const Scenario covid = *Scenario::find(u"covid-crash"_s);
        // Triggering the action found by the scenario's id picks it without opening the menu.
        QMenu *menu = bar.scenarioMenu()->buildMenu(&bar);
        menu->findChild<QAction *>(covid.id)->trigger();
        QCOMPARE(p->current().scenario, std::optional(covid.id));
        // A scenario in force leaves no preset selected and no capsule rectangle.
        QCOMPARE(bar.selected(), std::nullopt);
        QCOMPARE(bar.selectionRect(), std::nullopt);
        QCOMPARE(bar.scenarioMenu()->title(), u"COVID Crash"_s);
        QCOMPARE(bar.scenarioMenu()->button()->look().text, QColor(Qt::white));
        bar.resize(420, 300);
        // At 420 wide, the bar's height for that width must pass 100.
        QTRY_VERIFY_WITH_TIMEOUT(bar.heightForWidth(420) > 100, 10000); // wraps onto further lines
        PageHarness::snapshot(bar, u"presetsbar-scenario-narrow"_s);
    }

    // A click slides the one capsule from the old preset to the new one with
    // the spring, across groups and lines, in every bar; the labels' colours
    // go with it.
    void capsuleSlides_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("to");
        QTest::newRow("one line, next group") << 1400 << u"10Y"_s;
        QTest::newRow("wrapped, earlier line") << 420 << u"1M"_s;
    }
    void capsuleSlides()
    {
        QFETCH(int, width);
        QFETCH(QString, to);
        const Timeframe target = *timeframeFromRaw(to);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *bar = new PresetsBar(p->store(), &window);
        // A second bar on the same store: one click on the first must start a slide in both.
        auto *pinned = new PresetsBar(p->store(), &window); // the pinned copy
        column->addWidget(bar);
        column->addWidget(pinned);
        column->addStretch();
        window.resize(width, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRectF from = bar->buttonRect(Timeframe::oneYear);
        const QRectF end = bar->buttonRect(target);
        QCOMPARE(bar->selectionRect(), std::optional(from));
        // The target sits on a different line from 1Y only at the narrow 420 width.
        QCOMPARE(width < 600, end.top() != from.top()); // on another line when narrow

        QTest::mouseClick(bar->presetButton(target), Qt::LeftButton);
        QVERIFY(bar->sliding());
        QVERIFY(pinned->sliding());
        // Sample the way: somewhere it is between the two buttons, with the
        // new label not yet white.
        // Stepped by hand, 10 ms at a time.
        auto *slide = bar->findChild<QVariantAnimation *>(u"presetSlide"_s);
        // Found by its object name, so the test can step it by hand rather than wait for real
        // time.
        QVERIFY(slide);
        bool between = false, blending = false;
        // Time advances 10 ms per step, clamped to the duration, so the last step lands exactly at
        // the end and sliding turns false.
        for (int t = 10; bar->sliding(); t += 10) {
            slide->setCurrentTime(std::min(t, slide->duration()));
            const QRectF now = *bar->selectionRect();
            const QLineF whole(from.center(), end.center());
            // The share of the centre-to-centre distance covered so far. For example, 150 px along
            // a 300 px path gives 0.5, which counts as between.
            const qreal done = QLineF(from.center(), now.center()).length() / whole.length();
            between |= done > 0.1 && done < 0.9;
            const QColor label = bar->labelColour(target);
            // 5Y is neither the start nor the target in either row, so its colour stands for an
            // unchosen label.
            blending |= label != QColor(Qt::white) && label != bar->labelColour(Timeframe::fiveYear);
        }
        QVERIFY(between);
        QVERIFY(blending);
        QCOMPARE(bar->selectionRect(), std::optional(end));
        // The pinned bar's animation runs on its own clock, so the test waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(!pinned->sliding(), 10000);
        QCOMPARE(pinned->selectionRect(), std::optional(pinned->buttonRect(target)));
        QCOMPARE(bar->labelColour(target), QColor(Qt::white));
        QCOMPARE(bar->labelColour(Timeframe::oneYear), bar->labelColour(Timeframe::fiveYear));
        PageHarness::snapshot(window, u"presetsbar-slid-%1"_s.arg(width));
    }

    // Without a preset in force there is no capsule; one chosen again is
    // drawn at its button at once.
    void capsuleGoesAndComes()
    {
        PresetsBar bar(p->store());
        bar.resize(1200, 120);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        p->store().setScenario(*Scenario::find(u"covid-crash"_s));
        QCOMPARE(bar.selectionRect(), std::nullopt);
        QVERIFY(!bar.sliding());
        // With no capsule, every label has the same colour.
        QCOMPARE(bar.labelColour(Timeframe::oneYear), bar.labelColour(Timeframe::twoYear));
        QTest::mouseClick(bar.presetButton(Timeframe::fiveYear), Qt::LeftButton);
        // A click made while no capsule is drawn places it at once, without a slide.
        QVERIFY(!bar.sliding());
        QCOMPARE(bar.selectionRect(), std::optional(bar.buttonRect(Timeframe::fiveYear)));
        QCOMPARE(bar.labelColour(Timeframe::fiveYear), QColor(Qt::white));
        // A change that no click made (another list) moves it without a slide.
        p->store().setSelection(SidebarItem::list(p->other.id));
        // Choosing another list changes the preset with no click, so the capsule jumps there
        // without sliding.
        QVERIFY(!bar.sliding());
        QCOMPARE(bar.selectionRect(), std::optional(bar.buttonRect(p->other.preset)));
    }

    // Tab reaches the scenario button and every preset; Space and Return
    // act; the focused control shows a ring.
    void keyboard()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *bar = new PresetsBar(p->store(), &window);
        column->addWidget(bar);
        window.resize(1300, 200);
        window.show();
        // The window must be active for Tab to move focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QList<QWidget *> reached;
        for (int i = 0; i < 40; ++i) {
            // While nothing has focus, the Tab goes to the window itself.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
            if (!reached.contains(QApplication::focusWidget()))
                reached.append(QApplication::focusWidget());
        }
        QVERIFY(reached.contains(bar->scenarioMenu()->button()));
        for (const Timeframe t : timeframe::allCases)
            QVERIFY2(reached.contains(bar->presetButton(t)), qPrintable(rawValue(t)));

        PillButton *threeYear = bar->presetButton(Timeframe::threeYear);
        const QImage plain = threeYear->grab().toImage();
        threeYear->setFocus(Qt::TabFocusReason);
        // The focus ring must change the button's grab.
        QVERIFY(threeYear->grab().toImage() != plain); // the ring
        QTest::keyClick(threeYear, Qt::Key_Space);
        QCOMPARE(p->current().preset, Timeframe::threeYear);
        bar->presetButton(Timeframe::fiveYear)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar->presetButton(Timeframe::fiveYear), Qt::Key_Return);
        // Polls because Return may act after the key event returns.
        QTRY_COMPARE_WITH_TIMEOUT(p->current().preset, Timeframe::fiveYear, 10000);

        // The scenario menu opens from the keyboard and its items are picked
        // with the arrows and Return.
        PillButton *scenarios = bar->scenarioMenu()->button();
        // Space on the focused scenario button must open its menu as the active popup.
        scenarios->setFocus(Qt::TabFocusReason);
        QTest::keyClick(scenarios, Qt::Key_Space);
        QMenu *menu = nullptr;
        // The assignment inside the macro keeps the popup that made the check pass.
        QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())), 10000);
        QTest::keyClick(menu, Qt::Key_Down);
        QVERIFY(menu->activeAction());
        // The action's object name is the scenario id, which is what the store records.
        const QString chosen = menu->activeAction()->objectName();
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(p->current().scenario, std::optional(chosen), 10000);
        QCOMPARE(bar->selectionRect(), std::nullopt);
        // The button grows to its new title.
        QTRY_COMPARE_WITH_TIMEOUT(scenarios->width(), scenarios->sizeHint().width(), 10000);
        PageHarness::snapshot(window, u"presetsbar-keyboard"_s);
    }

    void scenarioTitles_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        // A trailing parenthesised group is dropped. One followed by more words stays, and with
        // two groups only the last goes.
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
        // An unknown id leaves the generic title and checks no action.
        menu.setSelected(u"no-such-scenario"_s);
        QCOMPARE(menu.title(), u"Scenarios"_s);
        // Built with no parent, so the unique_ptr owns the menu and deletes it.
        std::unique_ptr<QMenu> built(menu.buildMenu(nullptr));
        QStringList sections;
        int scenarios = 0;
        for (QAction *action : built->actions()) {
            // Separators carry the section titles; every other action is a scenario.
            if (action->isSeparator())
                sections.append(action->text());
            else {
                ++scenarios;
                QVERIFY(!action->isChecked());
            }
        }
        QCOMPARE(sections, QStringList({u"Corrections and Crisis"_s, u"Bull Periods"_s, u"Mixed Periods"_s}));
        // All twenty scenarios appear, and none is checked yet.
        QCOMPARE(scenarios, 20);

        for (const Scenario::Group &group : Scenario::groups()) {
            const QList<Scenario> ordered = ScenarioMenu::ordered(group);
            // Each group is ordered with the newest start first.
            for (qsizetype i = 1; i < ordered.size(); ++i)
                QVERIFY(ordered[i - 1].start >= ordered[i].start);
        }
        // Equal starts keep their table order.
        const Scenario::Group tie{u"G"_s, {{u"a"_s, u"A"_s, u"2020-01-01"_s}, {u"b"_s, u"B"_s, u"2021-01-01"_s},
                                           {u"c"_s, u"C"_s, u"2020-01-01"_s}}};
        // Here b is newest and comes first. a and c share a start, so they keep their table order,
        // a before c.
        QStringList ids;
        for (const Scenario &s : ScenarioMenu::ordered(tie))
            ids.append(s.id);
        QCOMPARE(ids, QStringList({u"b"_s, u"a"_s, u"c"_s}));

        menu.setSelected(u"covid-crash"_s);
        // reset deletes the previous menu before the new one replaces it.
        built.reset(menu.buildMenu(nullptr));
        QAction *checked = built->findChild<QAction *>(u"covid-crash"_s);
        // The chosen scenario's action is checked and shows the full label, not the short title.
        QVERIFY(checked->isChecked());
        QCOMPARE(checked->text(), Scenario::find(u"covid-crash"_s)->label);
    }
};

QTEST_MAIN(TestPresetsBar)
#include "tst_presetsbar.moc"
