// Keys a test sends while a screen reader listens reach the application
// before it goes. Qt's AT-SPI bridge holds each key back until the reader
// has answered over D-Bus whether it takes it; a key still held when the
// application goes never arrives, and the bridge's copy of it is lost (the
// sanitizer build reports it as a leak at the end).
#include "ShellHarness.h"

#include "support/AtSpiTree.h"
#include "support/KeyRecorder.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

using namespace kv;
using namespace kv::test;

class TestHeldKeys : public QObject {
    Q_OBJECT

private slots:
    // QTest hands a key to a widget directly, or to its window as the
    // window system does; the bridge holds both.
    void keysSentReachTheApplicationBeforeItGoes_data()
    {
        QTest::addColumn<bool>("throughWindow");
        QTest::newRow("to the widget") << false;
        QTest::newRow("through its window") << true;
    }

    void keysSentReachTheApplicationBeforeItGoes()
    {
        QFETCH(bool, throughWindow);
        KeyRecorder recorder;
        recorder.setWindowTitle(QStringLiteral("Keys"));
        recorder.resize(200, 100);
        recorder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&recorder, backgroundLimitMs));
        recorder.setFocus(Qt::OtherFocusReason);
        QCOMPARE(recorder.focusWidget(), &recorder);

        auto shell = std::make_unique<ShellHarness>();
        shell->launch();
        const QList<int> sent{Qt::Key_A, Qt::Key_Down, Qt::Key_Return, Qt::Key_1, Qt::Key_Escape};
        for (const int key : sent) {
            if (throughWindow)
                QTest::keyClick(recorder.windowHandle(), Qt::Key(key));
            else
                QTest::keyClick(&recorder, Qt::Key(key));
        }
        shell.reset();
        QCOMPARE(recorder.keys, sent);
    }
};

KV_ATSPI_TEST_MAIN(TestHeldKeys)
#include "tst_heldkeys_atspi.moc"
