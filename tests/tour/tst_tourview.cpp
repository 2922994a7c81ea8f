/*
 * Shows a real TourWindow and checks its layout, content filtering, screen-reader text, contrast,
 * pictures and keyboard behaviour. The Shown helper builds a TourFlags fixture from a flag list
 * and constructs the window from its flags, with a callback that counts Start Comparing requests.
 * It then resizes, shows, waits for exposure and processes events, so layout has settled before
 * any test reads geometry. Tests walk the widget tree with findChildren, use labelWithText to find
 * a TourLabel by its exact text, and compare labelTexts, accessibleTexts or grabbed pixels against
 * expected values. A few tests build single widgets such as HelpSheet, TourHeading or TourImage
 * directly, without a window.
 */
#include "TourFixture.h"

#include "model/Contrast.h"
#include "support/AccessibleTree.h"
#include "ui/common/Appearance.h"
#include "ui/shell/SceneWindows.h"
#include "ui/tour/HelpSheet.h"
#include "ui/tour/TourSections.h"
#include "ui/tour/TourStyle.h"
#include "ui/tour/TourView.h"
#include "ui/tour/TourWidgets.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace kv::tour;
using namespace Qt::StringLiterals;

namespace {

// Returns the first TourLabel under root whose text matches exactly, or nullptr; callers either
// QVERIFY the result or use it directly.
TourLabel *labelWithText(QWidget *root, const QString &text)
{
    for (auto *label : root->findChildren<TourLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

} // namespace

class TestTourView : public QObject {
    Q_OBJECT

    struct Shown {
        // Members are initialised in declaration order, fixture, then comparisons, then window, so
        // fixture.flags exists before the window reads it. The lambda captures this and increments
        // comparisons on each Start Comparing request.
        explicit Shown(const QString &list, QSize size = TourWindow::minimumContentSize)
            : fixture(list), window(fixture.flags, [this] { ++comparisons; })
        {
            window.resize(size);
            window.show();
            // Waiting for exposure and then processing events lets pending layout run, so sizes
            // read afterwards are final.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCoreApplication::processEvents();
        }
        TourView &view() { return *window.view(); }
        TourFlags fixture;
        int comparisons = 0;
        // Declared last so that it is built after, and destroyed before, the fixture whose flags
        // it was given.
        TourWindow window;
    };

private slots:
    void windowAndColumn()
    {
        Shown shown(TourFlags::allOn());
        QCOMPARE(shown.window.windowTitle(), u"Kestrelview Tour"_s);
        QCOMPARE(shown.window.objectName(), u"tour"_s);
        // The window's minimum size is smaller than the size it is given by default.
        QCOMPARE(shown.window.minimumSize(), QSize(820, 600));
        QCOMPARE(TourWindow::defaultSize, QSize(1180, 860));

        // At the minimum width the column keeps its 48 points on each side.
        QWidget *column = shown.view().column();
        // The viewport width, not the window width, is what the column is laid out in.
        const int viewport = shown.view().scrollArea()->viewport()->width();
        QCOMPARE(column->x(), TourView::sidePadding);
        // For example, a viewport 800 wide with a side padding of 48 gives a column 704 wide.
        QCOMPARE(column->width(), viewport - 2 * TourView::sidePadding);
        QCOMPARE(column->y(), TourView::verticalPadding);

        // Wide: at most 940, centred.
        shown.window.resize(1800, 900);
        QCoreApplication::processEvents();
        const int wide = shown.view().scrollArea()->viewport()->width();
        QCOMPARE(column->width(), TourView::maxColumnWidth);
        // Centring: with a hypothetical viewport 1790 wide and a column capped at 940, x is (1790
        // - 940) / 2 = 425.
        QCOMPARE(column->x(), (wide - TourView::maxColumnWidth) / 2);
    }

    // Every text wraps to its whole height inside its column: nothing cut
    // off at the narrowest window, nothing wider than the column.
    void nothingCutOff_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("minimum") << 820;
        QTest::newRow("wide") << 1400;
    }
    void nothingCutOff()
    {
        QFETCH(int, width);
        Shown shown(TourFlags::allOn(), QSize(width, 700));
        QWidget *page = shown.view().scrollArea()->widget();
        // A height at least heightForWidth means the scrolled page has room for all of its wrapped
        // content.
        QVERIFY(page->height() >= page->heightForWidth(page->width()));
        QWidget *column = shown.view().column();
        QVERIFY(column->height() >= column->heightForWidth(column->width()));
        const QRect columnRect(QPoint(0, 0), column->size());
        const auto labels = column->findChildren<TourLabel *>();
        // The lower bound keeps an empty or broken search from passing the loop trivially.
        QVERIFY(labels.size() > 150);
        for (TourLabel *label : labels) {
            // Hidden labels have no meaningful geometry, so they are skipped.
            if (!label->isVisibleTo(column))
                continue;
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            // The label's rectangle in column coordinates must lie inside the column.
            const QRect inColumn(label->mapTo(column, QPoint(0, 0)), label->size());
            QVERIFY2(columnRect.contains(inColumn), qPrintable(label->text()));
            // Its parent shows all of it.
            QVERIFY2(QRect(QPoint(0, 0), label->parentWidget()->size()).contains(label->geometry()),
                     qPrintable(label->text()));
        }
    }

    // Cards in one grid row are equally tall and as wide as each other.
    void gridRowsShareTheirHeight()
    {
        Shown shown(TourFlags::allOn());
        int grids = 0;
        for (QWidget *widget : shown.view().column()->findChildren<QWidget *>()) {
            // Only layouts of type GridLayout with at least two items are checked; a single cell
            // has nothing to match.
            auto *grid = dynamic_cast<GridLayout *>(widget->layout());
            if (!grid || grid->count() < 2)
                continue;
            ++grids;
            for (int i = 1; i < grid->count(); ++i) {
                // i - i % columns is the index of the first item in i's row; with 3 columns, i = 4
                // gives 3. Each cell must match that first cell in height, width and top.
                const QRect first = grid->itemAt(i - i % grid->columns())->geometry();
                const QRect cell = grid->itemAt(i)->geometry();
                QCOMPARE(cell.height(), first.height());
                QCOMPARE(cell.width(), first.width());
                QCOMPARE(cell.top(), first.top());
            }
        }
        // badges, step 1 points, outputs, biases, overview, glossary, details, shortcuts
        QCOMPARE(grids, 8);

        // The helps boxes of two bias cards of a row line up at the bottom.
        const auto cards = shown.view().column()->findChildren<BiasCard *>();
        QCOMPARE(cards.size(), 4);
        // Cards 0 and 1 share the first row, so their heights must match.
        QCOMPARE(cards[0]->height(), cards[1]->height());
        QVERIFY(labelWithText(cards[0], u"HOW KESTRELVIEW HELPS"_s));
    }

    void featuresFollowTheRegistry_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("word");
        // Keeps allOn() from its second line on; that list still includes floatingWidget.
        QTest::newRow("on") << TourFlags::allOn().section('\n', 1) << u"eight"_s;
        QTest::newRow("off") << u"floatingWidget,off,,,\nchartExport,free,,,\n"_s << u"seven"_s;
        QTest::newRow("missing") << u"chartExport,free,,,\n"_s << u"seven"_s;
    }
    void featuresFollowTheRegistry()
    {
        QFETCH(QString, rows);
        QFETCH(QString, word);
        Shown shown(TourFlags::list(rows));
        QWidget *column = shown.view().column();
        const auto sections = column->findChildren<FeatureSection *>();
        QCOMPARE(sections.size(), word == u"eight"_s ? 8 : 7);
        for (int i = 0; i < sections.size(); ++i)
            QCOMPARE(sections[i]->feature().id, TourContent::features()[i].id);
        // Upper-cases only the first letter, for example seven becomes Seven.
        const QString capitalised = word.left(1).toUpper() + word.mid(1);
        QVERIFY(labelWithText(column, capitalised + u" features for comparing investments side by side."_s));
        QVERIFY(labelWithText(column, u"Beyond the "_s + word +
                                          u" headline features, many smaller tools remove a step or answer a question "
                                          u"without leaving the chart."_s));
        // The floating widget's section and its detail appear only when all eight features are
        // shown.
        QCOMPARE(labelTexts(column).contains(u"Floating widget"_s), word == u"eight"_s);
        QCOMPARE(labelTexts(column).contains(u"Widgets, your way"_s), word == u"eight"_s);
    }

    // The tour and the fifteen help sheets name keys as this desktop's menus
    // do, and no text names the Mac.
    void linuxKeysAndNoMac()
    {
        Shown shown(TourFlags::allOn());
        QStringList texts = labelTexts(shown.view().column());
        for (HelpTopic topic : helpTopic::allCases) {
            // A HelpSheet is built for each topic without showing it; only its label texts are
            // read.
            HelpSheet sheet(topic);
            texts += labelTexts(&sheet);
        }
        // Matches the word Mac on word boundaries, or any of four modifier-key glyphs.
        static const QRegularExpression mac(u"[\u2318\u2325\u2303\u21E7]|\\bMac\\b"_s);
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!mac.match(text).hasMatch(), qPrintable(text));
        // These exact texts must appear, with keys written in the desktop's Ctrl form.
        for (const QString &text :
             {u"Open a curated list or create your own, then press Ctrl+K to add tickers."_s,
              u"Press Ctrl+Shift+L to switch."_s,
              u"Refresh any time with Ctrl+R. The time of the latest quote, in US Eastern time, is shown above the "
              u"chart."_s,
              u"Ctrl+Shift+L"_s, u"Ctrl+1 \u2013 Ctrl+9"_s, u"Ctrl+,"_s})
            QVERIFY2(texts.contains(text), qPrintable(text));
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [](const QString &t) { return t.contains(u"one live comparison on your computer: "_s); }));
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString &t) {
            return t.contains(u"Kestrelview draws the chart natively"_s);
        }));
    }

    // A screen reader reads every text of the page, not only its button.
    void screenReaderReadsThePage()
    {
        Shown shown(TourFlags::allOn());
        const QStringList texts = accessibleTexts(&shown.window);
        // The accessible texts must equal the column's label texts one for one and in the same
        // order.
        QCOMPARE(texts, labelTexts(shown.view().column()));
        QVERIFY(texts.contains(u"Start with a curated list."_s));
        QVERIFY(texts.contains(u"HOW KESTRELVIEW HELPS"_s));
        // Lists focusable widgets that have no accessible name; the failure message joins their
        // names.
        const QStringList unnamed = tree::unnamedFocusable(&shown.window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
    }

    // Every text reads at 4.5 : 1 on what lies behind it, in both
    // appearances; a fixed colour that falls short takes a tint of its own
    // hue (dark green on the dark card: 2.1 : 1 as it stands).
    void textReadsInBothAppearances_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void textReadsInBothAppearances()
    {
        QFETCH(bool, dark);
        Shown shown(TourFlags::allOn());
        // The palette is switched after showing, so this case also covers a live change of
        // appearance.
        if (dark)
            shown.window.setPalette(Appearance::darkPalette());
        QCoreApplication::processEvents();
        int checked = 0;
        for (TourLabel *label : shown.window.findChildren<TourLabel *>()) {
            const QColor ground = groundOf(label);
            for (const Run &run : label->runs()) {
                // White runs and gradient brushes are skipped below, so only solid runs get their
                // ratio measured.
                const QBrush brush = label->brushOf(run, QRectF(label->rect()));
                // White lies on filled badges, the gradient on the large titles.
                if (run.ink == Ink::white || brush.style() != Qt::SolidPattern)
                    continue;
                ++checked;
                // Contrast::smallText is the 4.5 : 1 threshold named in the comment above.
                QVERIFY2(Contrast::ratio(brush.color(), ground) >= Contrast::smallText, qPrintable(run.text));
            }
        }
        // A lower bound on how many runs were measured, so the loop cannot pass by skipping
        // everything.
        QVERIFY(checked > 50);

        TourLabel *helps = labelWithText(shown.view().column(), u"HOW KESTRELVIEW HELPS"_s);
        QVERIFY(helps);
        // In light appearance the first run keeps darkGreen as it is; in dark it must be lighter
        // with a hue within 4 degrees.
        const QColor shownInk = helps->brushOf(helps->runs().first(), {}).color();
        if (!dark) {
            QCOMPARE(shownInk, darkGreen());
        } else {
            QVERIFY(shownInk.lightness() > darkGreen().lightness());
            QVERIFY(qAbs(shownInk.hsvHue() - darkGreen().hsvHue()) <= 4);
        }
        // The ground is what the cards paint there: beside the text, in the box's padding.
        QWidget *card = helps->parentWidget();
        // Climbs from the label to its BiasCard, whose painting is the ground actually behind it.
        while (card && !qobject_cast<BiasCard *>(card))
            card = card->parentWidget();
        QVERIFY(card);
        const QImage picture = card->grab().toImage();
        // Samples 4 points left of the label at its vertical middle; grab() returns device pixels,
        // so the point is scaled, for example (30, 10) at ratio 2 becomes (60, 20).
        const QPoint beside = helps->mapTo(card, QPoint(-4, helps->height() / 2)) * picture.devicePixelRatio();
        const QColor painted = picture.pixelColor(beside), ground = groundOf(helps);
        // A tolerance of 2 per channel allows for rounding between the computed ground and the
        // painted pixels.
        QVERIFY2(qAbs(painted.red() - ground.red()) <= 2 && qAbs(painted.green() - ground.green()) <= 2
                     && qAbs(painted.blue() - ground.blue()) <= 2,
                 qPrintable(painted.name() + u" against "_s + ground.name()));
    }

    void relatedTickersPoint()
    {
        // Each pass builds a fresh window, so the second pass does not reuse the first pass's
        // layout.
        for (bool on : {true, false}) {
            Shown shown(TourFlags::list(on ? u"relatedTickers,free,,,\n"_s : u"relatedTickers,off,,,\n"_s));
            auto *workflow = shown.view().column()->findChild<TourWorkflow *>();
            QVERIFY(workflow);
            QCOMPARE(labelTexts(workflow).contains(
                         u"Related tickers: Kestrelview suggests what to compare next, based on what you've entered."_s),
                     on);
            // The curated lists point shows whether or not related tickers are on.
            QVERIFY(labelTexts(workflow).contains(
                u"40 curated lists: jump-start from broad ETFs to focused themes like AI and hyperscalers."_s));
        }
    }

    void headingsAndBadges()
    {
        // Numbers are one-based with at least two digits: 0 gives 01, 9 gives 10, and 99 gives
        // 100, which is not cut short.
        QCOMPARE(HeroBadges::number(0), u"01"_s);
        QCOMPARE(HeroBadges::number(9), u"10"_s);
        QCOMPARE(HeroBadges::number(99), u"100"_s);

        TourHeading bare(u"Why Kestrelview"_s, u"Title"_s);
        // The eyebrow is shown in capitals; a heading with no text argument has only these two
        // labels.
        QCOMPARE(labelTexts(&bare), (QStringList{u"WHY KESTRELVIEW"_s, u"Title"_s}));
        TourHeading full(u"Thoughtful details"_s, u"Title"_s, u"Text"_s);
        full.resize(1200, 400);
        full.show();
        QCoreApplication::processEvents();
        // The text gives the same height at widths of 2000 and 720.
        QVERIFY(labelWithText(&full, u"Text"_s)->heightForWidth(2000) ==
                labelWithText(&full, u"Text"_s)->heightForWidth(720));
    }

    void glossaryFromTheHelpTopics()
    {
        // The glossary rows are read statically before any window exists; there are six, from
        // Return to Max drawdown.
        const QList<MetricsGlossary::Row> rows = MetricsGlossary::rows();
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].name, u"Return"_s);
        QCOMPARE(rows[0].what, u"The total gain or loss over the selected period."_s);
        QCOMPARE(rows[0].why, u"The starting point for every comparison."_s);
        QCOMPARE(rows[5].name, u"Max drawdown"_s);
        Shown shown(TourFlags::allOn());
        const auto glossaries = shown.view().column()->findChildren<MetricsGlossary *>();
        QCOMPARE(glossaries.size(), 1);
        QVERIFY(labelTexts(glossaries[0]).contains(u"Sharpe ratio"_s));
    }

    void shortcutChips()
    {
        Shown shown(TourFlags::allOn());
        auto *card = shown.view().column()->findChild<ShortcutsCard *>();
        QVERIFY(card);
        int chips = 0;
        for (TourLabel *label : card->findChildren<TourLabel *>()) {
            // The title and any label whose parent is wider than 200 are skipped; the rest count
            // as key chips.
            if (label->text() == u"Keyboard shortcuts"_s || label->parentWidget()->width() > 200)
                continue;
            ++chips;
            QVERIFY(label->parentWidget()->width() >= ShortcutsCard::chipMinimumWidth);
        }
        // Ten chips match the ten shortcut keys listed with every flag on.
        QCOMPARE(chips, 10);
    }

    // Every picture the tour names is shipped and readable.
    void picturesShipped()
    {
        // Five fixed pictures plus the ten feature images make the fifteen counted below.
        QStringList names = {u"hero"_s, u"workflow-input"_s, u"workflow-chart"_s, u"workflow-rankings"_s,
                             u"alignment"_s};
        for (const TourFeature &feature : TourContent::features())
            names << feature.images;
        QCOMPARE(names.size(), 15);
        for (const QString &name : names) {
            TourImage image(name, 14);
            QVERIFY2(image.hasImage(), qPrintable(name));
            QVERIFY(image.heightForWidth(500) > 0);
        }
    }

    // No picture is drawn larger than it was taken, at the narrowest and a
    // wide window; on a screen of twice the density, a picture shown at its
    // natural size puts its pixels one to one on the screen's.
    void picturesAreSharp()
    {
        // The same check runs at the minimum width and at the default width.
        for (int width : {820, 1180}) {
            Shown shown(TourFlags::allOn(), QSize(width, 860));
            const auto images = shown.view().column()->findChildren<TourImage *>();
            QCOMPARE(images.size(), 15);
            for (TourImage *image : images) {
                QVERIFY2(image->imageRect().width() > 0, qPrintable(image->name()));
                // The drawn width may shrink but never exceed the natural width, so a picture is
                // never upscaled.
                QVERIFY2(image->imageRect().width() <= image->naturalSize().width(), qPrintable(image->name()));
            }
        }
        // Converted to the same premultiplied format as the render target so the pixel comparison
        // is like for like.
        const QImage source = QImage(TourImage::resourcePath(u"benchmark"_s))
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        TourImage image(u"benchmark"_s, 0);
        const QSize natural = image.naturalSize().toSize();
        // The natural size is half the file's pixel size, so a ratio-2 screen shows the file one
        // to one.
        QCOMPARE(natural * 2, source.size());
        image.resize(natural);
        // A transparent ratio-2 image of the source's pixel size stands in for a double-density
        // screen.
        QImage screen(source.size(), QImage::Format_ARGB32_Premultiplied);
        screen.setDevicePixelRatio(2);
        screen.fill(Qt::transparent);
        image.render(&screen);
        // Inside the faint border the pixels are the picture's own.
        const QRect inside = source.rect().adjusted(4, 4, -4, -4);
        QImage shown = screen.copy(inside);
        // Set back to ratio 1 so the copy matches the ratio of the source copy it is compared
        // with.
        shown.setDevicePixelRatio(1);
        QCOMPARE(shown, source.copy(inside));
    }

    // A picture that is not in the resources shows nothing and takes no room.
    void missingPicture()
    {
        TourImage image(u"no-such-picture"_s, 14);
        QVERIFY(!image.hasImage());
        // A missing picture hides its widget, and its height for any width is zero.
        QVERIFY(image.isHidden());
        QCOMPARE(image.heightForWidth(500), 0);
    }

    void startComparingByKeyboard()
    {
        Shown shown(TourFlags::allOn());
        auto *button = shown.view().findChild<QPushButton *>(u"startComparing"_s);
        QVERIFY(button);
        QCOMPARE(button->text(), u"Start Comparing"_s);
        // The button must take Tab focus so that it can be reached without a mouse.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        button->setFocus();
        // Space on the focused button and a mouse click each fire the callback once, raising the
        // count to 1 and then 2.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(shown.comparisons, 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(shown.comparisons, 2);
    }

    // Colours come from the palette when the page paints: a switch to dark
    // while open turns the heading text light.
    void followsTheAppearance()
    {
        Shown shown(TourFlags::allOn());
        TourLabel *heading = labelWithText(shown.view().column(), u"Start with a curated list."_s);
        QVERIFY(heading);
        // Grabs the heading, ignores pixels within 40 lightness of the window colour as
        // background, and returns the darkest and lightest remaining ink.
        const auto inkLightness = [heading] {
            const QImage image = heading->grab().toImage();
            const QColor background = heading->palette().color(QPalette::Window);
            int darkest = 255, lightest = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (qAbs(c.lightness() - background.lightness()) < 40)
                        continue;
                    darkest = qMin(darkest, c.lightness());
                    lightest = qMax(lightest, c.lightness());
                }
            return std::pair{darkest, lightest};
        };
        // Dark ink before the switch and light ink after it show that colours are read from the
        // palette at paint time.
        QVERIFY(inkLightness().first < 60);
        shown.window.setPalette(Appearance::darkPalette());
        QCoreApplication::processEvents();
        QVERIFY(inkLightness().second > 200);
    }
};

QTEST_MAIN(TestTourView)
#include "tst_tourview.moc"
