#include "ShellHarness.h"

#include "model/Palette.h"
#include "store/Tips.h"
#include "ui/common/TipAnchor.h"
#include "ui/common/TipBubbleView.h"
#include "ui/page/PresetsBar.h"
#include "ui/shell/StartView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

TipBubbleView *shownBubble(QWidget *root)
{
    for (TipBubbleView *bubble : root->findChildren<TipBubbleView *>())
        if (bubble->isVisible())
            return bubble;
    return nullptr;
}

// How far a colour is from the brand colour, channel by channel.
int brandDistance(QColor colour)
{
    const QColor brand = Palette::brand();
    return std::max({std::abs(colour.red() - brand.red()), std::abs(colour.green() - brand.green()),
                     std::abs(colour.blue() - brand.blue())});
}

// Messages Qt prints when a nested effect leaves a widget unpainted.
QStringList painterWarnings;
void recordWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(u"painted by one painter"_s) || message.contains(u"QPainter::begin"_s))
        painterWarnings.append(message);
}

} // namespace

class TestTipBubble : public QObject {
    Q_OBJECT

private slots:
    // The first list made from the start view brings the starter tip before
    // its page is on screen; the bubble must paint all the same.
    void theStarterTipPaintsFromTheStartView()
    {
        painterWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        StartView *start = window.startView();
        QVERIFY(start);
        QTest::mouseClick(start->newListButton(), Qt::LeftButton);
        QCOMPARE(shell.backend.tips->active(), std::optional(Tip::starterTickers));

        TipBubbleView *bubble = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bubble = shownBubble(&window)), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(bubble->level(), 1.0, 10000);
        const QImage image = window.grab().toImage();
        qInstallMessageHandler(previous);
        QVERIFY2(painterWarnings.isEmpty(), qPrintable(painterWarnings.join(u'\n')));

        // The body is brand coloured where no text is drawn: just inside its
        // corner, on the gradient's lower half.
        const QRect body = bubble->bodyRect().translated(bubble->mapTo(&window, QPoint(0, 0)));
        const QPoint fill(body.left() + 8, body.bottom() - 4);
        QVERIFY2(brandDistance(image.pixelColor(fill)) < 40, qPrintable(image.pixelColor(fill).name()));
        // The title is drawn in white on it.
        bool white = false;
        for (int x = body.left() + 30; x < body.left() + 200 && !white; ++x)
            for (int y = body.top() + 12; y < body.top() + 30 && !white; ++y)
                white = image.pixelColor(x, y).lightness() > 240;
        QVERIFY(white);
        // The "Got it" button is drawn and works.
        auto *gotIt = bubble->findChild<QPushButton *>(u"gotIt"_s);
        QVERIFY(gotIt && gotIt->isVisible());
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES"))
            image.save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/tip-starter.png"_s);
        gotIt->click();
        QCOMPARE(shell.backend.tips->active(), std::nullopt);
        QVERIFY(shell.backend.tips->isDone(Tip::starterTickers));
    }

    // A bubble takes clicks only over its body and arrow, and none at all
    // while it fades out.
    void aBubbleTakesNoClicksWhereItIsNotDrawn()
    {
        QWidget host;
        host.resize(600, 400);
        auto *control = new QPushButton(u"control"_s, &host);
        control->setGeometry(20, 20, 200, 30);
        auto *below = new QPushButton(u"below"_s, &host);
        below->setGeometry(0, 54, 600, 200);
        QSignalSpy belowClicks(below, &QPushButton::clicked);
        StoreHarness backend;
        TipAnchor anchor(Tip::periods, VerticalEdge::bottom, 60, *backend.tips, control, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        backend.tips->show(Tip::periods, 60);
        TipBubbleView *bubble = anchor.bubble();
        QVERIFY(bubble);
        QTRY_COMPARE_WITH_TIMEOUT(bubble->level(), 1.0, 10000);

        // Beside the arrow, above the body: the control underneath gets it.
        const QPoint besideArrow = bubble->mapTo(&host, QPoint(4, 2));
        QCOMPARE(host.childAt(besideArrow), below);
        // On the body: the bubble.
        const QPoint onBody = bubble->mapTo(&host, bubble->bodyRect().center());
        QVERIFY(bubble->isAncestorOf(host.childAt(onBody)) || host.childAt(onBody) == bubble);

        // Fading out, it lets every click through.
        backend.tips->dismiss(Tip::periods, false);
        QVERIFY(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, onBody);
        QCOMPARE(belowClicks.size(), 1);
    }

    // Escape on the bubble puts the tip away for now; "Got it" is for good.
    void escapePutsTheBubbleAway()
    {
        QWidget host;
        host.resize(600, 400);
        auto *control = new QPushButton(u"control"_s, &host);
        control->setGeometry(20, 20, 200, 30);
        StoreHarness backend;
        TipAnchor anchor(Tip::periods, VerticalEdge::bottom, 60, *backend.tips, control, &host);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        backend.tips->show(Tip::periods, 60);
        TipBubbleView *bubble = anchor.bubble();
        QVERIFY(bubble);
        auto *gotIt = bubble->findChild<TipGotItButton *>();
        gotIt->setFocus(Qt::TabFocusReason);
        QTest::keyClick(gotIt, Qt::Key_Escape);
        QCOMPARE(backend.tips->active(), std::nullopt);
        QVERIFY(!backend.tips->isDone(Tip::periods));
    }

    // Escape in the control in use puts the tip away too, once that control
    // has no use for it: the keyboard never has to go to the bubble first.
    void escapeInTheControlPutsTheBubbleAway()
    {
        QWidget host;
        host.resize(600, 400);
        auto *group = new QWidget(&host);
        group->setGeometry(20, 20, 300, 40);
        auto *field = new QLineEdit(group);
        field->setGeometry(0, 0, 200, 30);
        // Escape first clears what is typed, as the ticker field does.
        struct Clearing : QObject {
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *edit = static_cast<QLineEdit *>(watched);
                if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
                    && !edit->text().isEmpty()) {
                    edit->clear();
                    return true;
                }
                return false;
            }
        } clearing;
        field->installEventFilter(&clearing);
        auto *elsewhere = new QPushButton(u"elsewhere"_s, &host);
        elsewhere->setGeometry(20, 300, 200, 30);
        StoreHarness backend;
        TipAnchor anchor(Tip::periods, VerticalEdge::bottom, 60, *backend.tips, group, &host);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        for (QWidget *control : {static_cast<QWidget *>(field), static_cast<QWidget *>(elsewhere)}) {
            backend.tips->show(Tip::periods, 60);
            QVERIFY(anchor.bubble() && anchor.bubble()->isVisible());
            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY_WITH_TIMEOUT(control->hasFocus(), 10000);
            if (control == field) {
                QTest::keyClicks(field, u"NVDA"_s);
                QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
                QVERIFY(field->text().isEmpty());
                QCOMPARE(backend.tips->active(), std::optional(Tip::periods));
            }
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
            QCOMPARE(backend.tips->active(), std::nullopt);
            QVERIFY(!backend.tips->isDone(Tip::periods));
            QVERIFY(control->hasFocus());
        }
    }

    void formsAndShadowCoverTheBubble_data()
    {
        QTest::addColumn<Tip>("tip");
        QTest::addColumn<VerticalEdge>("arrow");
        QTest::newRow("compact, arrow down") << Tip::relatedTickers << VerticalEdge::bottom;
        QTest::newRow("full, arrow up") << Tip::periods << VerticalEdge::top;
    }

    void formsAndShadowCoverTheBubble()
    {
        QFETCH(Tip, tip);
        QFETCH(VerticalEdge, arrow);
        QWidget host;
        host.resize(900, 400);
        QPalette white = host.palette();
        white.setColor(QPalette::Window, Qt::white);
        host.setPalette(white);
        host.setAutoFillBackground(true);
        StoreHarness backend;
        auto *bubble = new TipBubbleView(tip, arrow, 24, *backend.tips, &host);
        bubble->move(60, 60);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage image = host.grab().toImage();
        const QRect frame = bubble->geometry();
        // The compact form is one line; the full one wraps its body at 300.
        if (tip == Tip::relatedTickers)
            QVERIFY(bubble->bodyRect().height() < 40);
        else
            QVERIFY(bubble->bodyRect().width() >= 328);
        // The arrow's left corner is `inset` from the leading edge.
        QCOMPARE(bubble->arrowPosition().x(), 24);
        // The shadow darkens the white page below the whole bubble, and under
        // the arrow's tip too, but not far away.
        const int below = frame.bottom() + 4;
        QVERIFY(image.pixelColor(frame.center().x(), below).lightness() < 250);
        QCOMPARE(image.pixelColor(frame.right() + 40, frame.center().y()).lightness(), 255);
        if (arrow == VerticalEdge::bottom) {
            // The shadow falls below the arrow's point as well.
            const QPoint point = bubble->mapTo(
                &host, bubble->arrowPosition() + QPoint(TipBubbleView::arrowWidth / 2, TipBubbleView::arrowHeight + 3));
            QVERIFY(image.pixelColor(point).lightness() < 255);
        }
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES"))
            image.save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/tip-%1.png"_s.arg(int(tip)));
    }
};

QTEST_MAIN(TestTipBubble)
#include "tst_tipbubble.moc"
