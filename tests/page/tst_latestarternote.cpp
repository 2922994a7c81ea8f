// The late-starter note: its sentence, its chips and the overflow menu.
#include "page/PageHarness.h"
#include "model/Contrast.h"
#include "model/DateLabel.h"
#include "support/PaintedText.h"
#include "ui/page/LateStarterNote.h"
#include "ui/common/Appearance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QToolButton>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a late starter whose first moment lies the given number of days after a fixed midnight
// UTC. Fractional days count, so 59.9 days lands just short of 60.
Comparison::LateStarter after(const QString &ticker, double days)
{
    const qint64 start = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return {ticker, start + qint64(days * 86400000.0)};
}

} // namespace

class TestLateStarterNote : public QObject {
    Q_OBJECT

private slots:
    void summary_data()
    {
        // Below 365 days the rows fit whole months as days / 30 rounded down, with a floor of 1:
        // 10 gives 1, 59.9 gives 1, 60 gives 2 and 364.9 gives 12. From 365 on, years are shown
        // with one decimal: 800 / 365 = 2.19, shown as 2.2.
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("amount");
        QTest::newRow("45 days") << 45.0 << u"1 month"_s;
        QTest::newRow("10 days") << 10.0 << u"1 month"_s;
        QTest::newRow("59.9") << 59.9 << u"1 month"_s;
        QTest::newRow("60") << 60.0 << u"2 months"_s;
        QTest::newRow("364.9") << 364.9 << u"12 months"_s;
        QTest::newRow("365") << 365.0 << u"1.0 years"_s;
        QTest::newRow("800") << 800.0 << u"2.2 years"_s;
    }
    void summary()
    {
        QFETCH(double, days);
        QFETCH(QString, amount);
        // The period start passed here is the same instant after() counts from, so the amount
        // covers the whole gap.
        QCOMPARE(LateStarterNote::summary({after(u"ARM"_s, days)}, u"2020-01-01T00:00:00"_s),
                 u"ARM starts "_s + amount + u" after this period begins"_s);
    }

    void otherSentences()
    {
        // With two or more starters the sentence gives a count instead of names. A period start
        // that does not parse as a day drops the amount from the sentence.
        QCOMPARE(LateStarterNote::summary({after(u"A"_s, 40), after(u"B"_s, 90)}, u"2020-01-01"_s),
                 u"2 tickers start later than this period"_s);
        QCOMPARE(LateStarterNote::summary({after(u"A"_s, 40)}, u"not a day"_s), u"A starts after this period begins"_s);
        const auto s = after(u"ARM"_s, 45);
        QCOMPARE(LateStarterNote::chipTooltip(s),
                 u"Start every ticker on "_s + LateStarterNote::dayLabel(s) + u", ARM's first day"_s);
        // dayLabel is the starter's first day, 45 days after the base, in DateLabel's day form.
        QCOMPARE(LateStarterNote::dayLabel(s), DateLabel::day(u"2020-02-15"_s));
        // The menu shows an "&" in a ticker as itself, not as a shortcut mark.
        const QString item = LateStarterNote::menuItem(after(u"A&B"_s, 45));
        // The "&" is doubled so the menu shows it literally, and the item therefore carries no
        // mnemonic shortcut.
        QCOMPARE(item, u"A&&B · "_s + LateStarterNote::dayLabel(s));
        QVERIFY(QKeySequence::mnemonic(item).isEmpty());
    }

    // The note's grey texts read at 4.5 : 1 on its brand tint, and a chip's
    // day on the chip's tint over it.
    void textsRead_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void textsRead()
    {
        QFETCH(bool, dark);
        PageHarness p({u"KO"_s, u"ARM"_s});
        // Over twenty years exactly one of the two tickers starts late.
        p.store().setTimeframe(Timeframe::twentyYear);
        p.loaded();
        // The comparison is computed in the background, so the test waits for it before building
        // the note.
        QTRY_VERIFY_WITH_TIMEOUT(p.store().comparison()->lateStarters.size() == 1, backgroundLimitMs);
        QWidget page;
        page.setPalette(dark ? Appearance::darkPalette() : QPalette());
        page.setAutoFillBackground(true);
        // The note sits in a page that fills its background from the chosen palette, so the
        // snapshot measures text against the backdrop it really has.
        auto *note = new LateStarterNote(p.store(), &page);
        note->setGeometry(10, 10, 760, note->heightForWidth(760));
        page.resize(780, note->height() + 20);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The chips appear only after a delay, so the snapshot waits for them.
        QTRY_VERIFY_WITH_TIMEOUT(note->chips().first()->isVisible(), 10000);
        const QImage image = PageHarness::snapshot(page, dark ? u"late-starters-dark"_s : u"late-starters-light"_s);
        QLabel *startFrom = nullptr;
        for (QLabel *label : note->findChildren<QLabel *>())
            if (label->text() == u"· Start from"_s)
                startFrom = label;
        QVERIFY(startFrom);
        // The chip's rectangle is mapped into page coordinates, because the image is a snapshot of
        // the whole page.
        const QRect chip(note->chips().first()->mapTo(&page, QPoint()), note->chips().first()->size());
        const QList<std::pair<const char *, QRect>> texts{
            {"Start from", QRect(startFrom->mapTo(&page, QPoint()), startFrom->size())},
            // The day, right of the ticker.
            {"chip's day", QRect(chip.left() + chip.width() * 6 / 10, chip.top() + 6, chip.width() * 4 / 10 - 10,
                                 chip.height() - 12)}};
        for (const auto &[what, area] : texts) {
            const PaintedText text = paintedText(image, area);
            // On failure the message names the area being measured and describes what was found
            // there.
            QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(QString::fromLatin1(what) + u": "_s + text.describe()));
        }
    }

    // Eight late starters over 20 years: six chips, latest first, and the
    // two earliest in the menu; a chip moves the period's start.
    void chipsAndOverflow()
    {
        // Nine tickers over twenty years: all of them except KO start late, which gives the eight
        // starters waited for below.
        PageHarness p({u"KO"_s, u"ARM"_s, u"PLTR"_s, u"SNOW"_s, u"DDOG"_s, u"NET"_s, u"CRWD"_s, u"ZM"_s, u"DELL"_s});
        p.store().setTimeframe(Timeframe::twentyYear);
        p.loaded();
        QTRY_VERIFY_WITH_TIMEOUT(p.store().comparison()->lateStarters.size() == 8, backgroundLimitMs);
        LateStarterNote note(p.store());
        note.resize(760, note.heightForWidth(760));
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        QTRY_VERIFY_WITH_TIMEOUT(note.chips().first()->isVisible(), 10000);
        // The note is resized again now that the chips are shown, to the height it asks for with
        // them.
        note.resize(760, note.heightForWidth(760));
        QCOMPARE(note.summaryText(), u"8 tickers start later than this period"_s);
        QStringList chips;
        for (const QAbstractButton *chip : note.chips())
            chips.append(chip->text());
        // Only six chips are shown, and the two remaining starters are counted on the overflow
        // button.
        QCOMPARE(chips, QStringList({u"ARM"_s, u"PLTR"_s, u"SNOW"_s, u"DDOG"_s, u"NET"_s, u"CRWD"_s}));
        QVERIFY(note.overflow()->isVisible());
        QCOMPARE(note.overflow()->text(), u"+2 more"_s);
        PageHarness::snapshot(note, u"latestarternote"_s);

        // Return on the focused "+2 more" opens its menu, with the other two.
        QSignalSpy opened(note.overflow()->menu(), &QMenu::aboutToShow);
        // Opening the menu from the tool button runs the menu's own event loop. The timer, queued
        // beforehand, closes the menu from inside that loop so that keyClick can return.
        QTimer::singleShot(100, note.overflow()->menu(), &QMenu::close);
        note.overflow()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(note.overflow(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        const QList<QAction *> items = note.overflow()->menu()->actions();
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0]->text().startsWith(u"ZM · "_s));
        QVERIFY(items[1]->text().startsWith(u"DELL · "_s));

        // From CRWD's first day on, five tickers start late: the chips kept
        // from before read and act as a fresh note's.
        const Comparison::LateStarter crwd = p.store().comparison()->lateStarters.at(2);
        QCOMPARE(crwd.ticker, u"CRWD"_s);
        // The last chip is CRWD. Clicking it moves the start to CRWD's first day, which leaves
        // ARM, PLTR, SNOW, DDOG and NET starting later.
        QTest::mouseClick(note.chips().last(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.store().isLoading() && p.store().comparison()->lateStarters.size() == 5, backgroundLimitMs);
        {
            LateStarterNote fresh(p.store());
            // The existing note rebuilt its chips to match, in count and in each chip's text,
            // tooltip and accessible name, a note made after the change.
            QCOMPARE(note.chips().size(), 5);
            QCOMPARE(fresh.chips().size(), 5);
            for (qsizetype i = 0; i < 5; ++i) {
                QCOMPARE(note.chips()[i]->text(), fresh.chips()[i]->text());
                QCOMPARE(note.chips()[i]->toolTip(), fresh.chips()[i]->toolTip());
                QCOMPARE(note.chips()[i]->accessibleName(), fresh.chips()[i]->accessibleName());
            }
            // Five chips fit without overflow, so the "+2 more" button is hidden again.
            QVERIFY(!note.overflow()->isVisibleTo(&note));
        }

        const Comparison::LateStarter arm = p.store().comparison()->lateStarters.last();
        QCOMPARE(arm.ticker, u"ARM"_s);
        // Clicking ARM's chip sets the range start to ARM's first instant in the parser's string
        // form, while the twenty-year preset is kept.
        QTest::mouseClick(note.chips().first(), Qt::LeftButton);
        QCOMPARE(p.current().rangeStart, std::optional(DateLabel::parser().string(
                                             QDateTime::fromMSecsSinceEpoch(arm.start, Qt::UTC))));
        QCOMPARE(p.current().preset, Timeframe::twentyYear);
    }

    // Tab walks the chips and then the menu; Space and Return on a chip act
    // like a click; the focused chip wears a ring. A light/dark switch while
    // shown repaints the chips as freshly made ones.
    void chipsFromTheKeyboardAndAfterAThemeSwitch()
    {
        PageHarness p({u"KO"_s, u"ARM"_s, u"PLTR"_s});
        p.store().setTimeframe(Timeframe::tenYear);
        p.loaded();
        // Ten years back, ARM and PLTR both start late.
        QTRY_VERIFY_WITH_TIMEOUT(p.store().comparison()->lateStarters.size() == 2, backgroundLimitMs);
        const auto showNote = [&p](LateStarterNote &note) {
            note.resize(700, note.heightForWidth(700));
            note.show();
            return QTest::qWaitForWindowExposed(&note);
        };
        LateStarterNote note(p.store());
        QVERIFY(showNote(note));
        const QList<QAbstractButton *> chips = note.chips();
        QCOMPARE(chips.size(), 2);

        const QImage plain = chips[0]->grab().toImage();
        chips[0]->setFocus(Qt::TabFocusReason);
        // The focus ring changes the chip's pixels compared with its unfocused image.
        QVERIFY(chips[0]->grab().toImage() != plain);
        // Tab moves from the first chip to the second, before reaching any menu.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), chips[1]);

        const QPalette light = QApplication::palette();
        QApplication::setPalette(Appearance::darkPalette());
        // Changing the application palette is delivered through events, so they are processed
        // before grabbing.
        QCoreApplication::processEvents();
        // Focus is cleared so that a ring does not make the note differ from the fresh one.
        chips[1]->clearFocus();
        const QImage switched = note.grab().toImage();
        {
            LateStarterNote fresh(p.store());
            QVERIFY(showNote(fresh));
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();  // showing it focused its first control
            // After the switch, the existing note must match a note built under the dark palette
            // pixel for pixel.
            QCOMPARE(switched, fresh.grab().toImage());
        }
        PageHarness::snapshot(note, u"latestarternote-dark"_s);
        QApplication::setPalette(light);
        QCoreApplication::processEvents();
        // Back on the light palette, and unfocused since the Tab, the first chip paints exactly as
        // it did at the start.
        QCOMPARE(chips[0]->grab().toImage(), plain);

        // The earliest starter comes last.
        const Comparison::LateStarter earliest = p.store().comparison()->lateStarters.first();
        QCOMPARE(chips[1]->text(), earliest.ticker);
        chips[1]->setFocus(Qt::TabFocusReason);
        // Return on a focused chip acts like a click. The range change is awaited rather than
        // checked at once.
        QTest::keyClick(chips[1], Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(p.current().rangeStart, std::optional(DateLabel::parser().string(
                                                 QDateTime::fromMSecsSinceEpoch(earliest.start, Qt::UTC))), 10000);
    }
};

QTEST_MAIN(TestLateStarterNote)
#include "tst_latestarternote.moc"
