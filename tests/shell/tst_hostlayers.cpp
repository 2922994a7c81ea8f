/*
 * Checks the desktop layers under the windows: the shared notifier that turns posted names into
 * signals, the window kinds and the registry that tracks open windows in order, the written form
 * of shortcuts, the drawn symbols, and the forced dark look. Each test builds its own objects
 * except the notifier, which is one shared instance, and the application's palette and style,
 * which the last test changes for good.
 */
#include "model/Palette.h"
#include "ui/common/AppNotifier.h"
#include "ui/common/Appearance.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Refuses to close: a window that asks "save changes?" and is told no.
class StubbornWindow : public QWidget {
protected:
    // Ignoring the event makes close() refuse, so the widget stays shown and the registry must not
    // report it as closed.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Counts pixels that are nearly opaque (alpha above 200) and within 7 of the colour in each
// channel, so faint anti-aliased edges are left out of the count.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8 &&
                qAbs(c.blue() - colour.blue()) < 8)
                ++count;
        }
    return count;
}

// Draws one symbol into a transparent square of the given side; ending the painter first makes
// sure every stroke is in the image before it is returned.
QImage drawn(const QString &name, int side, const QColor &colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbol::paint(painter, name, QRectF(0, 0, side, side), colour);
    painter.end();
    return image;
}

} // namespace

class TestHostLayers : public QObject {
    Q_OBJECT

private slots:
    // Five posts, three known names: the unknown name and the lower-case one raise nothing, so
    // names match exactly and posted fires only for names it routes. The second posted entry shows
    // that postFocusTickerField also posts by its name.
    void notifierDeliversByName()
    {
        auto &notifier = AppNotifier::shared();
        QSignalSpy quickJump(&notifier, &AppNotifier::openQuickJump);
        QSignalSpy ticker(&notifier, &AppNotifier::focusTickerField);
        QSignalSpy copy(&notifier, &AppNotifier::copyChartImage);
        QSignalSpy posted(&notifier, &AppNotifier::posted);

        notifier.post(u"KestrelviewOpenQuickJump"_s);
        notifier.postFocusTickerField();
        notifier.post("KestrelviewCopyChartImage");
        notifier.post(u"KestrelviewSomethingElse"_s);
        notifier.post(u"kestrelviewopenquickjump"_s);

        QCOMPARE(quickJump.size(), 1);
        QCOMPARE(ticker.size(), 1);
        QCOMPARE(copy.size(), 1);
        QCOMPARE(posted.size(), 3);
        QCOMPARE(posted.at(1).at(0).toString(), u"KestrelviewFocusTickerField"_s);
        QCOMPARE(QString(notification::openQuickJump), u"KestrelviewOpenQuickJump"_s);
        QCOMPARE(QString(notification::focusTickerField), u"KestrelviewFocusTickerField"_s);
        QCOMPARE(QString(notification::copyChartImage), u"KestrelviewCopyChartImage"_s);
    }

    // Each kind goes to its raw name and back unchanged; "Main" and an empty name give nothing, so
    // the match is case-sensitive.
    void windowKindsByName()
    {
        for (WindowKind kind : {WindowKind::main, WindowKind::tour, WindowKind::widget, WindowKind::readout})
            QCOMPARE(windowKindFromRaw(rawValue(kind)), kind);
        QCOMPARE(rawValue(WindowKind::readout), u"readout"_s);
        QVERIFY(!windowKindFromRaw(u"Main"));
        QVERIFY(!windowKindFromRaw(u""));
    }

    // The heap-allocated c can be deleted while registered, showing the registry drops entries
    // whose window is destroyed.
    void registryKeepsOrderAndKinds()
    {
        WindowRegistry registry;
        QWidget a, b;
        auto *c = new QWidget;
        registry.add(&a, WindowKind::main);
        registry.add(c, WindowKind::widget);
        registry.add(&b, WindowKind::tour);
        registry.add(&a, WindowKind::main); // again: keeps its place

        auto order = [&registry] {
            QList<QWidget *> windows;
            for (const auto &entry : registry.entries())
                windows << entry.window.data();
            return windows;
        };
        QCOMPARE(order(), (QList<QWidget *>{&a, c, &b}));
        QCOMPARE(registry.kind(c), WindowKind::widget);
        QVERIFY(!registry.firstVisible());

        b.show();
        c->show();
        // Both b and c are shown, but c was added first, so firstVisible follows the order of
        // adding rather than the order of showing.
        QCOMPARE(registry.firstVisible(), c);
        QCOMPARE(registry.firstVisible(WindowKind::tour), &b);
        QVERIFY(!registry.firstVisible(WindowKind::main));
        QVERIFY(registry.isOpen(WindowKind::widget));

        delete c;
        QCOMPARE(order(), (QList<QWidget *>{&a, &b}));
        QVERIFY(!registry.isOpen(WindowKind::widget));
        registry.remove(&a);
        QCOMPARE(order(), (QList<QWidget *>{&b}));
        QVERIFY(!registry.kind(&a));
    }

    // Only closes a window accepts are reported, each with the window and its kind; a window that
    // deletes itself on close may arrive as its old address or as null.
    void registryReportsAcceptedClosesOnly()
    {
        WindowRegistry registry;
        QWidget plain;
        StubbornWindow stubborn;
        auto *deleted = new QWidget;
        deleted->setAttribute(Qt::WA_DeleteOnClose);
        registry.add(&plain, WindowKind::main);
        registry.add(&stubborn, WindowKind::main);
        registry.add(deleted, WindowKind::widget);
        for (QWidget *w : {&plain, static_cast<QWidget *>(&stubborn), deleted})
            w->show();

        QSignalSpy closed(&registry, &WindowRegistry::windowClosed);
        // A refused close is not reported: the next report is the later close's.
        stubborn.close();
        QVERIFY(stubborn.isVisible());
        plain.close();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
        QCOMPARE(closed.at(0).at(0).value<QWidget *>(), &plain);
        QCOMPARE(closed.at(0).at(1).value<WindowKind>(), WindowKind::main);

        const QWidget *address = deleted;
        deleted->close();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 2, 10000);
        const QWidget *reported = closed.at(1).at(0).value<QWidget *>();
        QVERIFY(reported == address || reported == nullptr);
        QCOMPARE(closed.at(1).at(1).value<WindowKind>(), WindowKind::widget);
        // The entry for the deleted window goes once it is destroyed, leaving plain and stubborn.
        QTRY_COMPARE_WITH_TIMEOUT(registry.entries().size(), 2, 10000);
    }

    void shortcutsAreWrittenTheLinuxWay_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("command K") << QKeySequence(Qt::CTRL | Qt::Key_K) << u"Ctrl+K"_s;
        QTest::newRow("shift command L") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L) << u"Ctrl+Shift+L"_s;
        QTest::newRow("option command N") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N) << u"Ctrl+Alt+N"_s;
        QTest::newRow("control option command E")
            << QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_E) << u"Ctrl+Alt+Super+E"_s;
        QTest::newRow("command 1") << QKeySequence(Qt::CTRL | Qt::Key_1) << u"Ctrl+1"_s;
    }
    // Modifiers are written Ctrl, Alt, then Super for Meta, joined by "+", so Ctrl+Alt+Meta+E
    // reads "Ctrl+Alt+Super+E".
    void shortcutsAreWrittenTheLinuxWay()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, text);
        QCOMPARE(shortcutText(keys), text);
    }

    // Every symbol is drawn at 32 pixels and must show between 21 and 767 matching pixels, 767
    // being just under three quarters of the 1024 in its square.
    void symbolsDrawInTheirColour()
    {
        const QColor colour(0x3B, 0x5B, 0xDB);
        const QStringList names = Symbol::names();
        QVERIFY(names.size() >= 25);
        for (const char *used : {"plus.circle.fill", "sparkles", "arrow.clockwise", "tablecells", "square.grid.3x3",
                                 "chart.xyaxis.line", "pip.enter", "doc.on.doc", "checkmark",
                                 "exclamationmark.triangle.fill"})
            QVERIFY2(Symbol::has(QString::fromLatin1(used)), used);

        // Symbols are laid side by side 36 pixels apart, each drawn 2 pixels in and 4 pixels down,
        // on a white sheet 40 pixels tall.
        QImage sheet(names.size() * 36, 40, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (int i = 0; i < names.size(); ++i) {
            const QImage image = drawn(names[i], 32, colour);
            const int ink = pixelsOf(image, colour);
            // Something shows, and no drawing floods its square.
            QVERIFY2(ink > 20 && ink < 32 * 32 * 3 / 4, qPrintable(names[i] + u" ink "_s + QString::number(ink)));
            painter.drawImage(i * 36 + 2, 4, image);
        }
        painter.end();
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES"))
            sheet.save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/symbols.png"_s);

        // An unknown name still shows (a dot), within its square.
        const QImage unknown = drawn(u"no.such.symbol"_s, 32, colour);
        QVERIFY(pixelsOf(unknown, colour) > 20);
        QVERIFY(!Symbol::has(u"no.such.symbol"_s));

        // An icon asked for at 16 pixels offers that size first and draws more than 5 pixels in
        // the colour.
        const QIcon icon = Symbol::icon(u"checkmark"_s, colour, 16);
        QCOMPARE(icon.availableSizes().first(), QSize(16, 16));
        QVERIFY(pixelsOf(icon.pixmap(16, 16).toImage(), colour) > 5);
    }

    // Last: forcing the dark look changes the whole test application.
    void forcedDarkAppearance()
    {
        // The test application starts in the light look; the assertions after forceDark depend on
        // that.
        QWidget widget;
        QVERIFY(!Appearance::isDark(widget));
        QVERIFY(Palette::isDark(Appearance::darkPalette()));

        Appearance::forceDark(*qApp);
        QWidget after;
        // A widget made after forceDark is dark at once, while the one already open turns dark
        // only once the change reaches it, hence the wait.
        QVERIFY(Appearance::isDark(after));
        QTRY_VERIFY_WITH_TIMEOUT(Appearance::isDark(widget), 10000);
        QCOMPARE(QApplication::style()->name().toLower(), u"fusion"_s);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), Palette::brand());
    }
};

QTEST_MAIN(TestHostLayers)
#include "tst_hostlayers.moc"
