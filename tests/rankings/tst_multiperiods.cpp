/*
 * Tests how the chosen period list is read from and written to its setting text, and the chip
 * strip that edits it. decode and toggled are checked as pure string functions. The chip tests
 * then drive a MultiPeriodChips through the mouse, the keyboard and the accessibility interface,
 * each on its own settings file in a temporary folder, so no choice carries over between tests.
 */
#include "model/MultiPeriods.h"
#include "model/Palette.h"
#include "store/Defaults.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/rankings/MultiPeriodChips.h"

#include <QAccessible>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Encoding the decoded list turns the comparison into a plain string comparison.
QString rawValues(const QList<Timeframe> &periods) { return MultiPeriods::encode(periods); }

// The chosen state is read from pixels: a chosen chip is filled with the brand colour, an unchosen
// one is not.
QColor chipFill(MultiPeriodChips &chips, Timeframe t)
{
    // A point inside the capsule, clear of the label.
    const QRectF r = chips.chipRect(t);
    // r.height() / 2 from the left is the centre of the capsule's rounded end, and 2 below the top
    // keeps the sample inside the fill and away from the centred label.
    return chips.grab().toImage().pixelColor(QPointF(r.left() + r.height() / 2 + 1, r.top() + 2).toPoint());
}

} // namespace

class TestMultiPeriods : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Empty or entirely unknown text falls back to the defaults. Otherwise known names are kept
    // once each and in the canonical order, whatever order they were written in.
    void decode_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");
        const QString defaults = u"1D,1W,1M,6M,1Y,3Y,5Y,10Y"_s;
        QTest::newRow("empty") << QString() << defaults;
        QTest::newRow("unknown") << u"abc"_s << defaults;
        QTest::newRow("canonical order, once") << u"10Y,1D,1D"_s << u"1D,10Y"_s;
        QTest::newRow("empty pieces") << u",1D,,1W,"_s << u"1D,1W"_s;
        // Names match exactly, with no trimming or case folding, so only 40Y survives here.
        QTest::newRow("exact names only") << u" 1D,1d,40Y"_s << u"40Y"_s;
    }
    void decode()
    {
        QFETCH(QString, value);
        QFETCH(QString, decoded);
        QCOMPARE(rawValues(MultiPeriods::decode(value)), decoded);
    }

    void toggled_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("result");
        const QString defaults = MultiPeriods::defaultValue();
        QTest::newRow("on at the end") << defaults << u"40Y"_s << u"1D,1W,1M,6M,1Y,3Y,5Y,10Y,40Y"_s;
        QTest::newRow("off") << u"1D,1W,1M,6M,1Y,3Y,5Y,10Y,40Y"_s << u"1M"_s << u"1D,1W,6M,1Y,3Y,5Y,10Y,40Y"_s;
        // Toggling on a setting with no known names starts from the defaults and inserts 2D in its
        // canonical place.
        QTest::newRow("on in its place") << u"xyz"_s << u"2D"_s << u"1D,2D,1W,1M,6M,1Y,3Y,5Y,10Y"_s;
        QTest::newRow("last one stays") << u"1D"_s << u"1D"_s << u"1D"_s;
        // The last chosen period cannot be switched off, and in that case the text is returned
        // unchanged, unknown name included.
        QTest::newRow("last one stays, text untouched") << u"1D,xyz"_s << u"1D"_s << u"1D,xyz"_s;
        QTest::newRow("unknown names dropped") << u"1D,xyz"_s << u"1W"_s << u"1D,1W"_s;
    }
    void toggled()
    {
        QFETCH(QString, value);
        QFETCH(QString, period);
        QFETCH(QString, result);
        QCOMPARE(MultiPeriods::toggled(*timeframeFromRaw(period), value), result);
    }

    void chipsToggleAndFollowTheKey()
    {
        // Each test uses its own file in m_dir, so writes from one test never reach another.
        Defaults defaults(m_dir.filePath(u"chips.ini"_s));
        MultiPeriodChips chips(defaults);
        chips.resize(420, chips.heightForWidth(420));
        QCOMPARE(chips.chosen(), MultiPeriods::defaults());
        QCOMPARE(chipFill(chips, Timeframe::oneDay), Palette::brand());
        QVERIFY(chipFill(chips, Timeframe::twoDay) != Palette::brand());

        // Equal columns of at least 46, wrapping rows.
        QCOMPARE(chips.chipRect(Timeframe::oneDay).width(), chips.chipRect(Timeframe::fortyYear).width());
        QVERIFY(chips.chipRect(Timeframe::oneDay).width() >= 46);
        QVERIFY(chips.chipRect(Timeframe::fortyYear).bottom() <= chips.height());

        QTest::mouseClick(&chips, Qt::LeftButton, {}, chips.chipRect(Timeframe::fortyYear).center().toPoint());
        QCOMPARE(defaults.stringValue(u"multiPeriods"_s), u"1D,1W,1M,6M,1Y,3Y,5Y,10Y,40Y"_s);
        QCOMPARE(chipFill(chips, Timeframe::fortyYear), Palette::brand());
        QTest::mouseClick(&chips, Qt::LeftButton, {}, chips.chipRect(Timeframe::oneMonth).center().toPoint());
        QCOMPARE(defaults.stringValue(u"multiPeriods"_s), u"1D,1W,6M,1Y,3Y,5Y,10Y,40Y"_s);

        // A press on one chip and a release on another is no click; nor is the gap.
        QTest::mousePress(&chips, Qt::LeftButton, {}, chips.chipRect(Timeframe::twoDay).center().toPoint());
        QTest::mouseRelease(&chips, Qt::LeftButton, {}, chips.chipRect(Timeframe::threeDay).center().toPoint());
        const QRectF first = chips.chipRect(Timeframe::oneDay);
        QTest::mouseClick(&chips, Qt::LeftButton, {}, QPointF(first.right() + 3, first.center().y()).toPoint());
        QCOMPARE(defaults.stringValue(u"multiPeriods"_s), u"1D,1W,6M,1Y,3Y,5Y,10Y,40Y"_s);

        // Written elsewhere (the grid's menu): shown at once.
        defaults.setValue(u"multiPeriods"_s, u"3D"_s);
        QCOMPARE(chips.chosen(), QList{Timeframe::threeDay});
        QCOMPARE(chipFill(chips, Timeframe::threeDay), Palette::brand());
        QVERIFY(chipFill(chips, Timeframe::oneDay) != Palette::brand());
        // 3D is the only chosen period, so clicking it leaves it on.
        QTest::mouseClick(&chips, Qt::LeftButton, {}, chips.chipRect(Timeframe::threeDay).center().toPoint());
        QCOMPARE(defaults.stringValue(u"multiPeriods"_s), u"3D"_s);

        // The rendered strip is saved to the system temp folder so a person can look at it. The
        // test only checks that the save works.
        const QString path = QDir::temp().filePath(u"kv-multiperiodchips.png"_s);
        QVERIFY(chips.grab().save(path));
        qInfo("rendered %s", qPrintable(path));
    }

    // A screen reader reads each chip as a check box; the keyboard's chip is
    // the focused one, and its moves and switches are announced.
    void chipsReadAsCheckBoxes()
    {
        Defaults defaults(m_dir.filePath(u"read.ini"_s));
        MultiPeriodChips chips(defaults);
        chips.resize(420, chips.heightForWidth(420));
        chips.show();
        QVERIFY(QTest::qWaitForWindowActive(&chips));
        QList<std::pair<QAccessible::Event, QAccessibleInterface *>> announced;
        a11y::observeAnnouncements(
            [&announced](QAccessibleEvent *event) { announced.append({event->type(), event->accessibleInterface()}); });
        // The scope guard removes the observer on every exit, a failed check included, so later
        // tests are not recorded into a list that no longer exists.
        const auto restore = qScopeGuard([] { a11y::observeAnnouncements({}); });

        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&chips);
        // There is one accessible child per timeframe, in the order of allCases, so child 0 is 1D
        // and child 1 is 2D.
        QCOMPARE(read->childCount(), int(timeframe::allCases.size()));
        QAccessibleInterface *oneDay = read->child(0), *twoDay = read->child(1);
        QCOMPARE(oneDay->role(), QAccessible::CheckBox);
        QCOMPARE(oneDay->text(QAccessible::Name), u"1D"_s);
        QCOMPARE(twoDay->text(QAccessible::Name), u"2D"_s);
        QVERIFY(oneDay->state().checked && !twoDay->state().checked);
        // Toggling through the accessible action changes the stored choice, just as a click does.
        twoDay->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(chips.chosen().contains(Timeframe::twoDay));
        QVERIFY(twoDay->state().checked);

        chips.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&chips, Qt::Key_Right);
        QCOMPARE(read->focusChild(), twoDay);
        QVERIFY(twoDay->state().focused);
        // The focus announcement may be sent later than the key event, hence the polling wait.
        QTRY_VERIFY_WITH_TIMEOUT(announced.contains(std::pair{QAccessible::Focus, twoDay}), 10000);
        QTest::keyClick(&chips, Qt::Key_Space);
        QVERIFY(!twoDay->state().checked);
        QVERIFY(announced.contains(std::pair{QAccessible::StateChanged, twoDay}));
    }

    void narrowWidthKeepsOneColumn()
    {
        Defaults defaults(m_dir.filePath(u"narrow.ini"_s));
        MultiPeriodChips chips(defaults);
        // 30 is narrower than one 46 wide column, so the strip keeps a single column and stacks
        // every chip.
        chips.resize(30, chips.heightForWidth(30));
        const qreal h = chips.chipRect(Timeframe::oneDay).height();
        // Rows are the chip height plus a 6 gap apart, starting at 0, so 40Y, the 24th chip, has
        // its top at 23 × (h + 6).
        QCOMPARE(chips.chipRect(Timeframe::fortyYear).top(), 23 * (h + 6));
        // Widths of 30 and 46 both fit only one column, so they need the same height.
        QCOMPARE(chips.heightForWidth(30), chips.heightForWidth(46));
    }
};

QTEST_MAIN(TestMultiPeriods)
#include "tst_multiperiods.moc"
