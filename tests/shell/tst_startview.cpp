/*
 * Checks the start page: its greeting, its brand mark, and its two StartButtons — how they lay
 * out, take clicks and react to hover — and how the curated-lists notice wraps. The helpers send
 * synthetic enter and leave events, read one pixel from a button's grab, compare colours channel
 * by channel, and turn an alpha value into whole percent. StartView takes two callbacks, one for a
 * new list and one for browsing the curated lists, and the tests count how often each is called.
 */
#include "model/Palette.h"
#include "ui/common/BrandMark.h"
#include "ui/shell/StartView.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// The events are sent directly rather than by moving the mouse, so the hover state changes at once
// and the checks can follow on the next line.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        // The local and window positions are both (5, 5); the global position is mapped from the
        // widget.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// The colour inside the capsule's rounded left end, before the icon.
QColor capsuleColour(StartButton *button)
{
    // Samples x=10 on the middle row; for a 40-pixel-high button, that is the pixel at (10, 20).
    const QImage image = button->grab().toImage();
    return image.pixelColor(10, button->height() / 2);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Red, green and blue must each differ by at most tolerance, and alpha is ignored; for
    // example, with tolerance 20, #3a7bd5 against #4a80d0 differs by 16, 5 and 5, so it passes.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Rounds alpha to whole percent, so 0.298 gives 30, which lets float alphas be compared exactly.
int percent(qreal alpha) { return qRound(alpha * 100); }

} // namespace

class TestStartView : public QObject {
    Q_OBJECT

private slots:
    void greetsAndOffersTwoWaysToBegin()
    {
        int newLists = 0;
        int browses = 0;
        StartView view([&] { ++newLists; }, [&] { ++browses; });
        view.resize(1060, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QStringList texts;
        for (auto *label : view.findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(u"Start a comparison"_s));
        QVERIFY(texts.contains(u"Create your own list, or start from one of the curated lists."_s));
        auto *mark = view.findChild<BrandMark *>();
        QVERIFY(mark);
        // The brand mark is drawn 64 pixels high.
        QCOMPARE(mark->height(), 64);

        StartButton *newList = view.newListButton();
        StartButton *browse = view.browseCuratedButton();
        QCOMPARE(newList->text(), u"New Comparison List"_s);
        QCOMPARE(browse->text(), u"Browse Curated Lists"_s);
        // Only the new-list button is prominent.
        QVERIFY(newList->isProminent() && !browse->isProminent());
        QCOMPARE(newList->y(), browse->y());
        // right() is the last pixel column, so x minus right minus one is the free space between
        // the buttons, which must be 12 pixels.
        QCOMPARE(browse->x() - newList->geometry().right() - 1, 12);

        QTest::mouseClick(newList, Qt::LeftButton);
        QCOMPARE(newLists, 1);
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(browses, 1);
        // Only the capsule takes clicks, not its square corners.
        QTest::mouseClick(browse, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(browses, 1);

        const QImage image = view.grab().toImage();
        // Set KV_SAVE_IMAGES to a folder to keep a picture of the whole page.
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES"))
            image.save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/startview.png"_s);
        // The brand's gradient: between the brand colour and a touch lighter.
        QVERIFY2(near(capsuleColour(newList), Palette::brand(), 20), qPrintable(capsuleColour(newList).name()));
    }

    void hoverDeepensAtOnce()
    {
        StartView view({}, {});
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        StartButton *newList = view.newListButton();
        StartButton *browse = view.browseCuratedButton();
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(newList->graphicsEffect());
        QVERIFY(shadow);
        // Only the prominent button has a drop shadow.
        QVERIFY(!browse->graphicsEffect());
        // At rest, the shadow has 30% alpha and sits 3 pixels down.
        QCOMPARE(percent(shadow->color().alphaF()), 30);
        QCOMPARE(shadow->offset(), QPointF(0, 3));
        const qreal restingBlur = shadow->blurRadius();

        hover(newList, true);
        QVERIFY(newList->isHovering());
        QCOMPARE(percent(shadow->color().alphaF()), 45);
        QVERIFY(shadow->blurRadius() > restingBlur);
        // The hovered blur is 10/6 of the resting blur; for example, a resting blur of 12 becomes
        // 20.
        QCOMPARE(shadow->blurRadius() * 6, restingBlur * 10);
        hover(newList, false);
        QCOMPARE(percent(shadow->color().alphaF()), 30);

        const QColor resting = capsuleColour(browse);
        hover(browse, true);
        const QColor hovered = capsuleColour(browse);
        // The secondary button darkens on hover instead of casting a deeper shadow.
        QVERIFY2(hovered.lightness() < resting.lightness(),
                 qPrintable(resting.name() + u" -> "_s + hovered.name()));
        // Its tint opacity goes from 0.1 at rest to 0.18 while hovered.
        QCOMPARE(browse->tintOpacity(), 0.18);
        hover(browse, false);
        QCOMPARE(browse->tintOpacity(), 0.1);
    }

    void buttonsKeepTheirTitlesInANarrowColumn()
    {
        StartView view({}, {});
        view.resize(420, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (StartButton *button : {view.newListButton(), view.browseCuratedButton()}) {
            // Even in a 420-wide view, each button keeps its size hint instead of shrinking, with
            // more than 40 pixels to spare beyond the width of its title.
            QCOMPARE(button->size(), button->sizeHint());
            const QFontMetrics metrics(button->font());
            QVERIFY(button->width() > metrics.horizontalAdvance(button->text()) + 40);
        }
        // The page keeps a 40-pixel margin on every side.
        QCOMPARE(view.layout()->contentsMargins(), QMargins(40, 40, 40, 40));
    }

    // The curated lists' failure shows every line of its reason, wide or narrow.
    void curatedNoticeShowsItsWholeReason_data()
    {
        // Widths from narrow to wide, so the wrapped height is checked at several column widths.
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("minimum page") << 800;
        QTest::newRow("wide") << 1600;
    }
    void curatedNoticeShowsItsWholeReason()
    {
        QFETCH(int, width);
        StartView view({}, {});
        view.resize(width, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString reason = u"Couldn't load the curated lists. Couldn't reach the market-data service at "
                               "api.example.test:443: the connection was refused. Check the connection and try again."_s;
        // The notice is set before the button is clicked; the test then waits for it to be shown
        // and laid out.
        view.setCuratedNotice(reason, true);
        QTest::mouseClick(view.browseCuratedButton(), Qt::LeftButton);
        QLabel *notice = view.curatedNotice();
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(notice->width() > 0, 10000);
        QCOMPARE(notice->text(), reason);
        const QFontMetrics metrics(notice->font());
        // The height the reason needs when wrapped and centred at the label's current content
        // width, measured in a box 10000 pixels tall so it is never clipped.
        const QRect needed = metrics.boundingRect(QRect(0, 0, notice->contentsRect().width(), 10000),
                                                  Qt::TextWordWrap | Qt::AlignHCenter, reason);
        // Guards the check below: if the reason fit on one line, it would prove nothing about
        // wrapping.
        QVERIFY2(needed.height() > metrics.lineSpacing(), "the reason takes more than one line");
        // Retried with a timeout, because the label's height can settle only after later layout
        // passes.
        QTRY_VERIFY2_WITH_TIMEOUT(notice->contentsRect().height() >= needed.height(), 
                                  qPrintable(u"%1 < %2"_s.arg(notice->contentsRect().height()).arg(needed.height())), 10000);
        // The whole notice must lie inside the view, not cut off at its edge.
        QVERIFY(view.rect().contains(notice->geometry()));
    }
};

QTEST_MAIN(TestStartView)
#include "tst_startview.moc"
