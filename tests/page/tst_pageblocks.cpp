// The page's card, banner, loading skeleton and backdrop.
#include "page/PageHarness.h"
#include "platform/WorkerPool.h"
#include "ui/common/Appearance.h"
#include "ui/common/Spinner.h"
#include "ui/page/PageBlocks.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTimer>
#include <QtConcurrent>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <atomic>
#include <memory>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestPageBlocks : public QObject {
    Q_OBJECT

private slots:
    void loadingText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << u"Loading 0 tickers…"_s;
        QTest::newRow("1") << 1 << u"Loading 1 ticker…"_s;
        QTest::newRow("2") << 2 << u"Loading 2 tickers…"_s;
    }
    void loadingText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(LoadingPlaceholder::text(count), text);
        LoadingPlaceholder placeholder(count);
        QCOMPARE(placeholder.shownText(), text);
    }

    void bannerRetryOnlyWithAnAction()
    {
        int retried = 0;
        Banner withAction(u"Couldn't refresh: <b>Server returned 503</b>"_s, [&retried] { ++retried; });
        withAction.resize(420, 34);
        withAction.show();
        QVERIFY(withAction.retryButton()->isVisible());
        QTest::mouseClick(withAction.retryButton(), Qt::LeftButton);
        QCOMPARE(retried, 1);
        Banner without(u"No price data for "_s + QStringList(40, u"ZZZZ"_s).join(u", "_s));
        without.resize(420, 34);
        without.show();
        QVERIFY(!without.retryButton()->isVisible());
        PageHarness::snapshot(withAction, u"banner-retry"_s);
        PageHarness::snapshot(without, u"banner-long"_s);
    }

    // The card's corners are smooth, what it holds is cut to them, and it
    // casts its shadow on the backdrop below it.
    void cardShapeAndShadow()
    {
        auto *filler = new QWidget;
        filler->setAutoFillBackground(true);
        QPalette red = filler->palette();
        red.setColor(QPalette::Window, Qt::red);
        filler->setPalette(red);
        Card card(0, filler);
        card.resize(200, 120);
        QImage alone(card.size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        card.render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
        // Partly covered pixels along the top-left corner: drawn smooth, not cut.
        int partial = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if (const int a = qAlpha(alone.pixel(x, y)); a > 10 && a < 200)
                    ++partial;
        QVERIFY2(partial >= 4, qPrintable(QString::number(partial)));
        QCOMPARE(qAlpha(alone.pixel(0, 0)), 0);
        QCOMPARE(alone.pixelColor(100, 60), QColor(Qt::red));
        QVERIFY(alone.pixelColor(2, 2) != QColor(Qt::red));

        // On the page: the shadow darkens the backdrop under the card.
        BackdropGradient page;
        page.resize(400, 300);
        auto *shown = new Card(16, new QLabel(u"card"_s), &page);
        shown->setGeometry(100, 80, 200, 120);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage with = PageHarness::snapshot(page, u"card-shadow"_s);
        shown->hide();
        const QImage without = page.grab().toImage();
        const auto darker = [&](QPoint at) { return qGray(without.pixel(at)) - qGray(with.pixel(at)); };
        QVERIFY2(darker({200, 206}) >= 2, qPrintable(QString::number(darker({200, 206}))));  // below
        QVERIFY(darker({200, 206}) > darker({200, 76}));                                      // more than above
        QCOMPARE(darker({200, 290}), 0);                                                       // none far off
        // A fading card takes its shadow with it.
        shown->show();
        shown->setOpacity(0);
        QCOMPARE(page.grab().toImage().pixel(200, 206), without.pixel(200, 206));
        // Half faded, it fades as one: its rim keeps the same share of the
        // card's contrast as everything else, not less.
        const auto rimContrast = [&] {
            const QImage shot = page.grab().toImage();
            int sum = 0;
            for (int x = 130; x < 270; ++x)
                sum += qGray(shot.pixel(x, 84)) - qGray(shot.pixel(x, 80));
            return double(sum);
        };
        shown->setOpacity(1);
        const double full = rimContrast();
        shown->setOpacity(0.55);
        const double faded = rimContrast();
        QVERIFY2(full > 100, qPrintable(QString::number(full)));
        QVERIFY2(qAbs(faded / full - 0.55) < 0.12, qPrintable(QString::number(faded / full)));

        // A repaint of a few pieces, across the card and its shadow, draws
        // there what a repaint of the whole page draws.
        shown->setOpacity(1);
        const QImage whole = page.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRegion pieces = QRegion(90, 70, 120, 60) + QRegion(250, 180, 80, 50) + QRegion(10, 10, 30, 30);
        QCOMPARE(pieces.rectCount(), 3);
        QImage part(page.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        page.render(&part, pieces.boundingRect().topLeft(), pieces); // the region's corner lands there
        int differing = 0;
        for (const QRect &r : pieces)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    differing += part.pixel(x, y) != whole.pixel(x, y);
        QCOMPARE(differing, 0);
        QVERIFY(qGray(part.pixel(200, 206)) < qGray(without.pixel(200, 206))); // the shadow is there

        // The backdrop's tint, copied row by row into an image the painter
        // draws on, is what the painter itself draws where it cannot copy.
        for (const qreal ratio : {1.0, 2.0}) {
            const auto painted = [&](QImage::Format format) {
                QImage image(QSize(300, 200) * ratio, format);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::blue);
                QPainter p(&image);
                p.translate(-60, -40);
                page.paintArea(p, pieces);
                p.end();
                return image.convertToFormat(QImage::Format_RGB32);
            };
            const QImage copied = painted(QImage::Format_ARGB32_Premultiplied);
            const QImage drawn = painted(QImage::Format_RGB888);
            QCOMPARE(copied.pixel(QPoint(50, 50) * ratio), drawn.pixel(QPoint(50, 50) * ratio)); // the tint
            QCOMPARE(copied.pixel(QPoint(5, 5) * ratio), qRgb(0, 0, 255));                      // outside the region
            QCOMPARE(copied, drawn);
        }
    }

    // The skeleton's spinner turns in its card, and the whole stack swings
    // between 0.6 and 1 with an ease-in-out of 0.9 s each way while shown.
    void loadingPulse()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *placeholder = new LoadingPlaceholder(2, &window);
        column->addWidget(placeholder);
        window.resize(700, 520);
        QVERIFY(placeholder->findChildren<QProgressBar *>().isEmpty());
        QVERIFY(placeholder->card()->isAncestorOf(placeholder->spinner()));
        QCOMPARE(placeholder->spinner()->width(), 32);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QVariantAnimation *pulse = placeholder->pulse();
        QCOMPARE(pulse->state(), QAbstractAnimation::Running);
        QCOMPARE(pulse->duration(), 900);
        const QEasingCurve curve = pulse->easingCurve();
        QVERIFY(curve.valueForProgress(0.2) < 0.2 && curve.valueForProgress(0.8) > 0.8);
        QVERIFY(qAbs(curve.valueForProgress(0.5) - 0.5) < 0.01);

        // Up from 0.6 first, then back down: the card (spinner, text) and the
        // tiles go with it. Stepped by hand through one rise and one fall.
        auto *steered = const_cast<QVariantAnimation *>(pulse);
        steered->setCurrentTime(450);
        const qreal rising = placeholder->pulseOpacity();
        QVERIFY2(rising > 0.6 && rising < 1.0, qPrintable(QString::number(rising)));
        QCOMPARE(placeholder->card()->opacity(), rising);
        steered->setCurrentTime(900);
        QTRY_VERIFY_WITH_TIMEOUT(pulse->direction() == QAbstractAnimation::Backward, 10000);
        steered->setCurrentTime(450);
        QVERIFY(placeholder->pulseOpacity() < 1.0 && placeholder->pulseOpacity() > 0.6);
        steered->setCurrentTime(0);
        QTRY_VERIFY_WITH_TIMEOUT(pulse->direction() == QAbstractAnimation::Forward, 10000);
        QCOMPARE(pulse->state(), QAbstractAnimation::Running);
        PageHarness::snapshot(window, u"loading"_s);

        placeholder->hide();
        QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);
    }

    // The spinner's arc turns a twelfth at a time, each step drawn as the
    // arc itself would be (its pictures are kept), over the ring.
    void spinnerTurns()
    {
        QWidget window;
        auto &spinner = *new Spinner(32, &window);
        window.resize(80, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qreal pen = 4;
        const QRectF box = QRectF(spinner.rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        QColor track = spinner.palette().color(QPalette::WindowText), arc = track;
        track.setAlphaF(0.15f);
        arc.setAlphaF(0.6f);
        QList<QImage> steps;
        for (int step = 0; step < 12; ++step) {
            QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(track, pen));
            p.drawEllipse(box);
            p.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(box, -step * 30 * 16, 100 * 16);
            steps.append(image);
        }
        const auto stepOf = [&](const QImage &shown) {
            for (qsizetype i = 0; i < steps.size(); ++i)
                if (test::largestChannelDifference(shown, steps[i]) <= 2)
                    return int(i);
            return -1;
        };
        QSet<int> seen;
        bool known = true;
        const auto look = [&] {
            QImage shown(spinner.size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
            spinner.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
            const int step = stepOf(shown);
            known = known && step >= 0;
            seen.insert(step);
            return seen.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(look() >= 4, 10000);
        QVERIFY(known);
    }

    // Retry is reached with Tab and pressed with Return or Space.
    void retryFromTheKeyboard()
    {
        int retried = 0;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        column->addWidget(field);
        column->addWidget(new Banner(u"Couldn't refresh: Down"_s, [&retried] { ++retried; }, &window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        QPushButton *retry = window.findChild<Banner *>()->retryButton();
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), retry);
        QTest::keyClick(retry, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(retried, 1, 10000);
        QTest::keyClick(retry, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(retried, 2, 10000);
        // A click does not take the focus from where the user types.
        field->setFocus();
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retried, 3);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // The backdrop keeps its picture across sizes: grown and shrunk again it
    // draws what one made at that size draws. While a size is new it draws
    // the tint itself, and the picture built once the size holds draws the
    // same pixels, into a widget's picture and into the window alike.
    void backdropAfterResizes()
    {
        BackdropGradient resized;
        resized.resize(700, 500);
        resized.show();
        QVERIFY(QTest::qWaitForWindowExposed(&resized));
        const QImage first = resized.grab().toImage();
        resized.resize(1300, 900);
        const QImage grown = resized.grab().toImage();
        resized.resize(900, 600);
        QVERIFY(!resized.tintReady());
        const QImage drawn = resized.grab().toImage();
        // Rendered into an image as the window's is, where the picture's rows are copied.
        const auto rendered = [](QWidget &widget) {
            QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
            widget.render(&image);
            return image;
        };
        const QImage drawnIntoImage = rendered(resized);
        QTRY_VERIFY_WITH_TIMEOUT(resized.tintReady(), backgroundLimitMs);
        QCOMPARE(resized.grab().toImage(), drawn);
        QCOMPARE(rendered(resized), drawnIntoImage);
        QCOMPARE(drawnIntoImage.convertToFormat(drawn.format()), drawn);
        BackdropGradient fresh;
        fresh.resize(900, 600);
        QCOMPARE(fresh.grab().toImage(), drawn);
        // The next new size draws from the glows built with that picture.
        resized.resize(1000, 640);
        fresh.resize(1000, 640);
        QVERIFY(!resized.tintReady());
        QCOMPARE(resized.grab().toImage(), fresh.grab().toImage());
        // Painting at a new size builds no window-sized picture on this
        // thread; the one built once the size holds draws the same.
        QVERIFY(!resized.tintReady());
        QTRY_VERIFY_WITH_TIMEOUT(resized.tintReady(), backgroundLimitMs);
        QCOMPARE(resized.grab().toImage(), fresh.grab().toImage());
        // Once the corners' tints are built, a new size copies their rows,
        // the glows overlapping or apart, and draws what the picture does.
        QTRY_VERIFY_WITH_TIMEOUT(resized.cornersReady(), backgroundLimitMs);
        for (const QSize next : {QSize(760, 560), QSize(1500, 1000)}) {
            resized.resize(next);
            QVERIFY(!resized.tintReady());
            const QImage fromCorners = rendered(resized);
            QTRY_VERIFY_WITH_TIMEOUT(resized.tintReady(), backgroundLimitMs);
            QCOMPARE(fromCorners, rendered(resized));
        }
        // The bottom-right glow follows the corner.
        QVERIFY(grown.pixel(1290, 890) != grown.pixel(690, 490));
        QCOMPARE(first.pixel(690, 490), grown.pixel(1290, 890));
    }

    // A size left and come back to while the picture for the size between
    // is built: the old picture went to that job, so the backdrop draws
    // from its glows until a picture for this size is there again.
    void backdropBackToASizeWhileItsPictureIsBuilt()
    {
        BackdropGradient backdrop;
        backdrop.resize(700, 500);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        QTRY_VERIFY_WITH_TIMEOUT(backdrop.tintReady(), backgroundLimitMs);
        auto *settle = backdrop.findChild<QTimer *>();
        QVERIFY(settle);

        // The background threads held, so the next picture's job waits.
        QSemaphore gate;
        std::atomic<int> held = 0;
        const int threads = workerPool().maxThreadCount();
        QList<QFuture<void>> holds;
        for (int i = 0; i < threads; ++i)
            holds.append(QtConcurrent::run(&workerPool(), [&] {
                ++held;
                gate.acquire();
            }));
        const auto release = qScopeGuard([&] {
            gate.release(threads);
            for (QFuture<void> &hold : holds)
                hold.waitForFinished();
        });
        QTRY_COMPARE_WITH_TIMEOUT(held.load(), threads, backgroundLimitMs);

        backdrop.resize(900, 600);
        backdrop.grab();
        QVERIFY(settle->isActive());
        // The size held: the picture for it is begun, and waits.
        QTRY_VERIFY_WITH_TIMEOUT(!settle->isActive(), 10000);
        backdrop.resize(700, 500);
        QVERIFY(!backdrop.tintReady());
        BackdropGradient fresh;
        fresh.resize(700, 500);
        const QImage expected = fresh.grab().toImage();
        QImage rendered(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
        backdrop.render(&rendered);
        QCOMPARE(rendered.convertToFormat(expected.format()), expected);

        gate.release(threads);
        QTRY_VERIFY_WITH_TIMEOUT(backdrop.tintReady(), backgroundLimitMs);
        backdrop.render(&rendered);
        QCOMPARE(rendered.convertToFormat(expected.format()), expected);
    }

    // A card at rest has its inside laid by the backdrop, with the tint,
    // its shadow and its fill at once from a picture composed once. The page
    // looks as it did when the card filled its inside itself: in the window,
    // rendered and grabbed, scrolled a step at a time, and beside a card that
    // fades, nests, lies under a fading parent or takes the dark look.
    void cardInsideLaidWithTheBackdrop_data()
    {
        QTest::addColumn<QString>("beside");
        for (const char *kind : {"nothing", "a card fading whole", "a card fading its own parts", "a nested card",
                                 "a card under a fading parent", "a card on a filled parent", "the dark look"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void cardInsideLaidWithTheBackdrop()
    {
        QFETCH(QString, beside);
        const QPalette light = QApplication::palette();
        if (beside == u"the dark look"_s)
            QApplication::setPalette(Appearance::darkPalette());
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        // The page: a backdrop, and over it a scroll area with the card at
        // rest, taller than the window, and the other card beside it.
        struct Page {
            std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
            BackdropGradient *backdrop = nullptr;
            QScrollBar *bar = nullptr;
            QImage rendered() const
            {
                QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
                window->render(&image);
                return image;
            }
            // What the window's own paint left on screen.
            QImage shown() const
            {
                return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(
                    QImage::Format_ARGB32_Premultiplied);
            }
        };
        const auto made = [&] {
            Page out;
            QWidget &window = *out.window;
            window.resize(640, 720);
            out.backdrop = new BackdropGradient(&window);
            out.backdrop->setGeometry(window.rect());
            auto *scroll = new QScrollArea(&window);
            scroll->setGeometry(window.rect());
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->viewport()->setAutoFillBackground(false);
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(24, 24, 24, 24);
            column->setSpacing(20);
            auto *rested = new Card(16, new QLabel(u"Rankings"_s));
            rested->setFixedHeight(1100);
            column->addWidget(rested);
            auto *other = new QWidget;
            other->setFixedHeight(420);
            auto *inOther = new QVBoxLayout(other);
            inOther->setContentsMargins(0, 0, 0, 0);
            Card *second = nullptr;
            if (beside == u"a nested card"_s) {
                auto *inner = new QWidget;
                auto *innerColumn = new QVBoxLayout(inner);
                innerColumn->addWidget(new Card(16, new QLabel(u"Inner"_s)));
                second = new Card(24, inner);
            } else {
                second = new Card(16, new QLabel(u"Beside"_s));
            }
            inOther->addWidget(second);
            if (beside == u"a card fading whole"_s)
                second->setOpacity(0.55);
            if (beside == u"a card fading its own parts"_s)
                second->setOpacity(0.55, Card::Fade::ownParts);
            if (beside == u"a card under a fading parent"_s) {
                auto *fade = new QGraphicsOpacityEffect(other);
                fade->setOpacity(0.7);
                other->setGraphicsEffect(fade);
            }
            if (beside == u"a card on a filled parent"_s)
                other->setAutoFillBackground(true);
            column->addWidget(other);
            scroll->setWidget(page);
            page->setAutoFillBackground(false);
            out.bar = scroll->verticalScrollBar();
            window.show();
            return out;
        };
        // Each card filling its own inside: a page just shown, whose backdrop
        // has built no picture yet and draws the tint from its glows.
        const Page fresh = made();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.window.get()));
        fresh.bar->setValue(130);
        QCoreApplication::sendPostedEvents();
        const QImage filled = fresh.rendered();
        const QImage filledGrab = fresh.window->grab().toImage();
        QCOMPARE(fresh.shown(), filled);

        const Page page = made();
        QVERIFY(QTest::qWaitForWindowExposed(page.window.get()));
        page.bar->setValue(130);
        QTRY_VERIFY_WITH_TIMEOUT(page.backdrop->tintReady(), backgroundLimitMs);
        // A paint with the tint's picture built composes the inside's.
        page.rendered();
        QTRY_VERIFY_WITH_TIMEOUT(page.backdrop->insideTintReady(), backgroundLimitMs);
        QCOMPARE(page.rendered(), filled);
        QCOMPARE(page.window->grab().toImage(), filledGrab);
        page.window->repaint();
        QCOMPARE(page.shown(), filled);
        // Scrolled a wheel notch at a time, down and back: each step paints
        // what the window drawn afresh shows.
        for (const int step : {60, 60, 60, 60, 60, 60, 60, -60, -60, -60, -60}) {
            page.bar->setValue(page.bar->value() + step);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(page.shown(), page.rendered());
        }
    }

    void pageLook()
    {
        BackdropGradient page;
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(new Banner(u"No price data for ZZZZ"_s, {}, &page));
        column->addWidget(new LoadingPlaceholder(3, &page));
        auto *content = new QLabel(u"chart"_s);
        column->addWidget(new Card(16, content, &page));
        page.resize(800, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = PageHarness::snapshot(page, u"pageblocks"_s);
        // The brand glow at the top-left corner, none at the top-right.
        QVERIFY(image.pixelColor(2, 2) != image.pixelColor(image.width() - 3, 2));

        // The card and the backdrop take their colours when they paint.
        const QPalette light = QApplication::palette();
        QApplication::setPalette(Appearance::darkPalette());
        QCoreApplication::sendPostedEvents(); // the change reaches the widgets as events
        const QImage dark = PageHarness::snapshot(page, u"pageblocks-dark"_s);
        QApplication::setPalette(light);
        QCoreApplication::sendPostedEvents();
        const QPoint inCard = page.findChild<Card *>()->geometry().center();
        QVERIFY(qGray(dark.pixel(inCard)) < 80);
        QVERIFY(qGray(dark.pixel(page.width() / 2, page.height() - 4)) < 80);
        const QImage back = page.grab().toImage();
        QCOMPARE(back.pixel(inCard), image.pixel(inCard));
        QCOMPARE(back.pixel(2, 2), image.pixel(2, 2));
    }
};

QTEST_MAIN(TestPageBlocks)
#include "tst_pageblocks.moc"
