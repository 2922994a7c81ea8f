// The period bar and the scale switch over a loaded comparison.
#include "page/PageHarness.h"
#include "model/Contrast.h"
#include "model/DateLabel.h"
#include "model/MarketTime.h"
#include "ui/chart/ChartExportMenu.h"
#include "ui/common/Appearance.h"
#include "ui/page/PeriodBar.h"
#include "support/PaintedText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

// Each test gets a fresh PageHarness from init, already loaded, and cleanup drops it, so store
// settings changed by one test never reach the next.
class TestPeriodBar : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> p;
    // Every PeriodBar built here is given this one object. As a member it outlives each bar,
    // because every bar is a local or the child of a local window.
    ChartFocus focus;

    // Builds flags whose only row is chartExport at the given access, so a test can show or hide
    // the bar's export menu. It reads the harness's defaults, so it works only after init has made
    // the harness.
    std::unique_ptr<FeatureFlags> flags(FeatureAccess exportAccess)
    {
        return std::make_unique<FeatureFlags>(
            std::vector<FeatureFlags::Row>{{.key = u"chartExport"_s, .access = exportAccess}}, false, *p->h.defaults,
            FeatureFlags::Environment{});
    }

private slots:
    void init()
    {
        // Qt Test calls init before every test function. Calling loaded here means
        // store().comparison() already has a value when a test body reads it.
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
        // Copied before the scenario change below, so the dates can still be checked against the
        // comparison the bar was first shown with.
        const Comparison c = *p->store().comparison();
        // The loaded harness is on the one-year preset; the check after the clicks confirms the
        // clicks leave it there.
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
        // One click lands near the button's left edge and one four pixels from its right edge.
        // Each calls the callback once, so found ends at 2.
        for (const QPoint at : {QPoint(8, 12), QPoint(button->width() - 4, 12)})
            QTest::mouseClick(bar.periodButton(), Qt::LeftButton, {}, at);
        QCOMPARE(found, 2);
        QCOMPARE(p->current().preset, Timeframe::oneYear);

        // The chip shows the new period at once; the dates stay the shown comparison's.
        p->store().setScenario(*Scenario::find(u"covid-crash"_s));
        // The chip follows the store at once, before any settling, while the dates stay those of
        // the copied comparison.
        QCOMPARE(bar.chipText(), u"COVID Crash"_s);
        QVERIFY(bar.chipHasScenarioMark());
        QCOMPARE(bar.datesText(), DateLabel::day(c.start) + u" → "_s + DateLabel::day(c.end));
        // Lets the harness settle before the scenario snapshot is taken.
        p->h.settle();
        PageHarness::snapshot(bar, u"periodbar-scenario"_s);

        // An aligned start is neither a preset nor a scenario, so the chip falls back to Custom
        // range and loses the scenario mark.
        p->store().alignStart({.ticker = u"AAPL"_s, .start = QDateTime(QDate(2020, 3, 2), {}, Qt::UTC).toMSecsSinceEpoch()});
        QCOMPARE(bar.chipText(), u"Custom range"_s);
        QVERIFY(!bar.chipHasScenarioMark());
    }

    void exportMenuOnlyWithTheFeature()
    {
        auto off = flags(FeatureAccess::off);
        // With chartExport off, the menu stays hidden even though the bar is shown. The callback
        // is empty because nothing is clicked.
        PeriodBar bar(p->store(), focus, {}, off.get());
        bar.show();
        QVERIFY(!bar.exportMenu()->isVisible());
    }

    // Space and Return on the focused chip ask for the presets like a click.
    void periodChipFromTheKeyboard()
    {
        int found = 0;
        // No flags are passed here: only the chip and its callback are tested.
        PeriodBar bar(p->store(), focus, [&found] { ++found; });
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QAbstractButton *chip = bar.periodButton();
        QVERIFY(chip->focusPolicy() & Qt::TabFocus);
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, Qt::Key_Space);
        QTest::keyClick(chip, Qt::Key_Return);
        // Polls for up to ten seconds until both key presses have reached the callback.
        QTRY_COMPARE_WITH_TIMEOUT(found, 2, 10000);
    }

    void scaleToggleWritesTheStore()
    {
        ScaleToggle toggle(p->store());
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        // The fresh harness starts on a linear scale.
        QVERIFY(!toggle.isLog());
        QVERIFY(toggle.toolTip().startsWith(u"Log scale keeps big winners from flattening everything else ("_s));
        QVERIFY(toggle.toolTip().endsWith(u"(Ctrl+Shift+L)"_s));
        // Clicking at the centre of the log segment writes both the store and the stored logScale
        // default.
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.segmentRect(true).center());
        QVERIFY(p->store().logScale());
        QVERIFY(p->h.defaults->boolValue(u"logScale"_s));
        // The menu's Ctrl+Shift+L writes the same setting; the switch follows.
        p->store().setLogScale(false);
        // A store change made from elsewhere shows in the toggle with no click.
        QVERIFY(!toggle.isLog());
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.segmentRect(true).center());
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.segmentRect(false).center());
        QVERIFY(!p->store().logScale());
    }

    // Right and Down choose log, and Right at log stays log. Left and Up choose linear. Space and
    // Return move from the starting state to the other.
    void scaleToggleFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("from");
        QTest::addColumn<bool>("to");
        QTest::newRow("right") << int(Qt::Key_Right) << false << true;
        QTest::newRow("right at log") << int(Qt::Key_Right) << true << true;
        QTest::newRow("left") << int(Qt::Key_Left) << true << false;
        QTest::newRow("down") << int(Qt::Key_Down) << false << true;
        QTest::newRow("up") << int(Qt::Key_Up) << true << false;
        QTest::newRow("space") << int(Qt::Key_Space) << false << true;
        QTest::newRow("space back") << int(Qt::Key_Space) << true << false;
        QTest::newRow("return") << int(Qt::Key_Return) << true << false;
    }
    void scaleToggleFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, from);
        QFETCH(bool, to);
        // The line edit sits before the toggle, so Tab moves focus onto the toggle the way a
        // keyboard user reaches it.
        QWidget window;
        auto *field = new QLineEdit(&window);
        auto *toggle = new ScaleToggle(p->store(), &window);
        toggle->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Set after the window is shown, so the toggle starts in the row's from state.
        p->store().setLogScale(from);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(toggle->hasFocus());
        QTest::keyClick(toggle, Qt::Key(key));
        QCOMPARE(p->store().logScale(), to);
    }

    // The chosen segment stands apart from the other in light and dark, and
    // the focus ring shows around the control.
    void scaleToggleReadsChosen_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void scaleToggleReadsChosen()
    {
        QFETCH(bool, dark);
        // Saved so the dark row can put back the application palette at the end.
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(Appearance::darkPalette());
        QWidget window;
        window.setAutoFillBackground(true);
        auto *toggle = new ScaleToggle(p->store(), &window);
        toggle->move(4, 4);
        window.resize(toggle->sizeHint() + QSize(8, 8));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Grabs the toggle again on each call, so the colours read are those after the latest
        // store change.
        const auto plateLightness = [toggle](bool log) {
            const QImage image = toggle->grab().toImage();
            // Left of the text, inside the plate.
            const QRect seg = toggle->segmentRect(log);
            // Reads one pixel five to the right of the segment's left edge, at its vertical
            // middle, so it samples the plate rather than the text.
            return image.pixelColor(seg.left() + 5, seg.center().y()).lightness();
        };
        for (const bool log : {false, true}) {
            p->store().setLogScale(log);
            const int chosen = plateLightness(log);
            const int other = plateLightness(!log);
            // QColor lightness runs from 0 to 255. For example, 200 against 170 passes, and 200
            // against 185 fails.
            QVERIFY2(std::abs(chosen - other) >= 20, qPrintable(u"%1 vs %2"_s.arg(chosen).arg(other)));
        }
        // Focus is cleared first, so the next grab is the unfocused picture that the ring must
        // change.
        toggle->clearFocus();  // activating the window focused it, without a ring
        const QImage plain = window.grab().toImage();
        toggle->setFocus(Qt::TabFocusReason);
        QVERIFY(toggle->hasFocus());
        const QImage ring = window.grab().toImage();
        // The tab-reason focus must change at least one pixel of the window grab.
        QVERIFY(plain != ring);
        PageHarness::snapshot(window, dark ? u"scaletoggle-dark"_s : u"scaletoggle-light"_s);
        QApplication::setPalette(before);
    }

    // The "PERIOD" caption reads at 4.5 : 1 on the page, its colour taken
    // again when the appearance changes under it.
    void captionReads_data() { scaleToggleReadsChosen_data(); }
    void captionReads()
    {
        QFETCH(bool, dark);
        auto on = flags(FeatureAccess::free);
        QWidget window;
        window.setAutoFillBackground(true);
        auto *bar = new PeriodBar(p->store(), focus, {}, on.get(), &window);
        window.resize(bar->sizeHint() + QSize(8, 8));
        bar->move(4, 4);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The palette is changed after the window is shown, so the caption must take its colour
        // again on the change, not only when it is built.
        window.setPalette(dark ? Appearance::darkPalette() : QPalette());
        QLabel *caption = nullptr;
        // If several labels read PERIOD, the last one found is the one measured.
        for (QLabel *label : bar->findChildren<QLabel *>())
            if (label->text() == u"PERIOD"_s)
                caption = label;
        QVERIFY(caption);
        const QImage image = window.grab().toImage();
        const kv::test::PaintedText text =
            kv::test::paintedText(image, QRect(caption->mapTo(&window, QPoint()), caption->size()));
        // The ratio is measured from the painted pixels inside the caption's rectangle in the
        // window grab.
        QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(text.describe()));
    }

    // However narrow the page, the dates and the last quote keep every
    // character: the benchmark's name gives way, then the trailing group
    // takes a second row; nothing leaves the bar.
    void narrowBarKeepsValuesWhole_data()
    {
        QTest::addColumn<QString>("locale");
        // A natural width of 760 gives a test width of 680.
        QTest::addColumn<int>("width"); // 0: a little short of one row
        for (const char *locale : {"en_US", "de_DE"}) {
            QTest::addRow("%s, a little short", locale) << QString::fromLatin1(locale) << 0;
            QTest::addRow("%s, 1020 window", locale) << QString::fromLatin1(locale) << 703;
            QTest::addRow("%s, narrowest", locale) << QString::fromLatin1(locale) << 480;
        }
    }
    void narrowBarKeepsValuesWhole()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        const QLocale before;
        // The guard puts back the previous default locale on every exit from the function,
        // including a failed check.
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        // The scenario's dates fall in 2020, which the wrapped bar must still show in full.
        p->store().setScenario(*Scenario::find(u"covid-crash"_s));
        p->h.settle();
        auto on = flags(FeatureAccess::free);
        PeriodBar bar(p->store(), focus, {}, on.get());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Widened first, so the bar's natural width is read while it sits on one row.
        bar.resize(1600, bar.sizeHint().height());
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isWrapped(), 10000);
        QWidget *quote = bar.findChild<QWidget *>(u"lastQuote"_s);
        const int natural = bar.sizeHint().width();
        bar.resize(width ? width : natural - 80, bar.sizeHint().height());
        QTRY_VERIFY_WITH_TIMEOUT(bar.isWrapped(), 10000);
        // The height is set to the wrapped size hint so the second row fits before the bounds
        // check.
        bar.resize(bar.width(), bar.sizeHint().height());
        // Lets the pending layout run before child sizes are read.
        QCoreApplication::processEvents();
        QVERIFY(bar.datesText().contains(u"2020"_s));
        QCOMPARE(bar.periodButton()->width(), bar.periodButton()->sizeHint().width());
        QVERIFY(quote->isVisible());
        QCOMPARE(quote->width(), quote->sizeHint().width());
        for (QWidget *child : bar.findChildren<QWidget *>()) {
            if (!child->isVisibleTo(&bar))
                continue;
            const QRect at(child->mapTo(&bar, QPoint()), child->size());
            // QRect's bottom is top plus height minus one. Testing bottom against height plus one
            // therefore allows one pixel past the lower edge, while the right edge gets no slack.
            QVERIFY2(at.right() < bar.width() && at.bottom() < bar.height() + 1,
                     qPrintable(QString::fromLatin1(child->metaObject()->className())));
        }
        PageHarness::snapshot(bar, u"periodbar-narrow-%1-%2"_s.arg(locale).arg(bar.width()));
        // Wide again, one row.
        bar.resize(1600, bar.height());
        // Once widened again, the bar must go back to one row.
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isWrapped(), 10000);
    }
};

QTEST_MAIN(TestPeriodBar)
#include "tst_periodbar.moc"
