// When "/" and the "Jump to List…" notification open the quick-jump palette.
#include "support/KeyRecorder.h"
#include "ui/common/AppNotifier.h"
#include "ui/shell/QuickJumpTrigger.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;
using kv::test::KeyRecorder;
using namespace Qt::StringLiterals;

namespace {


// A main window with a view, a text field and a spin box, and another window.
struct Windows {
    QWidget main;
    // Records every key that reaches it, so a row can check whether the trigger let the slash
    // through.
    KeyRecorder *view = new KeyRecorder(&main);
    QLineEdit *field = new QLineEdit(&main);
    QSpinBox *spin = new QSpinBox(&main);
    QuickJumpTrigger *trigger = new QuickJumpTrigger(&main);
    // A separate top-level window: the trigger belongs to `main`, so a slash typed here must not
    // open the palette.
    KeyRecorder other;

    Windows()
    {
        auto *layout = new QVBoxLayout(&main);
        layout->addWidget(view);
        layout->addWidget(field);
        layout->addWidget(spin);
        main.show();
        other.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
    }

    // Any name other than the three children falls back to the other window.
    QWidget *widget(const QString &name)
    {
        if (name == u"view")
            return view;
        if (name == u"field")
            return field;
        if (name == u"spin")
            return spin;
        return &other;
    }
};

} // namespace

class TestQuickJumpTrigger : public QObject {
    Q_OBJECT

private slots:
    void slash_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("shown");   // the palette before the key
        QTest::addColumn<bool>("opens");
        const int slash = Qt::Key_Slash;
        const Qt::KeyboardModifiers none;
        QTest::newRow("on a view") << u"view"_s << slash << none << false << true;
        // The keypad's slash opens the palette like the main key does, unlike Ctrl, Alt or Meta.
        QTest::newRow("on the keypad") << u"view"_s << slash << Qt::KeyboardModifiers(Qt::KeypadModifier) << false
                                       << true;
        QTest::newRow("ctrl") << u"view"_s << slash << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false;
        QTest::newRow("alt") << u"view"_s << slash << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
        QTest::newRow("meta") << u"view"_s << slash << Qt::KeyboardModifiers(Qt::MetaModifier) << false << false;
        // Shift turns the slash key into a question mark, so the key sent is Key_Question, which
        // must not open the palette.
        QTest::newRow("shift gives a question mark") << u"view"_s << int(Qt::Key_Question)
                                                     << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false;
        QTest::newRow("while typing in a field") << u"field"_s << slash << none << false << false;
        QTest::newRow("while typing in a spin box") << u"spin"_s << slash << none << false << false;
        QTest::newRow("in another window") << u"other"_s << slash << none << false << false;
        // Pressed while already shown, the slash leaves the palette open but is not consumed.
        QTest::newRow("palette already shown") << u"view"_s << slash << none << true << true;
    }
    void slash()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, shown);
        QFETCH(bool, opens);
        Windows w;
        // Set before the spy starts, so presetting the state is not counted as a change.
        w.trigger->setPresented(shown);
        QSignalSpy changes(w.trigger, &QuickJumpTrigger::presentedChanged);
        QWidget *target = w.widget(focus);
        target->setFocus();

        QTest::keyClick(target, Qt::Key(key), modifiers);

        QCOMPARE(w.trigger->isPresented(), opens);
        // Only a slash that actually opens the palette is taken: for "on a view", opens=true and
        // shown=false give one change and an empty recorder; for "palette already shown", consumed
        // is false, so no change and the view records the slash.
        const bool consumed = opens && !shown;
        QCOMPARE(changes.size(), consumed ? 1 : 0);
        // What the trigger does not take reaches the focused widget as usual.
        if (auto *recorder = dynamic_cast<KeyRecorder *>(target))
            QCOMPARE(recorder->keys, consumed ? QList<int>{} : QList<int>{key});
        // Text widgets keep typing the slash themselves.
        if (focus == u"field")
            QCOMPARE(w.field->text(), u"/"_s);
    }

    void notificationOpensEveryMainWindow()
    {
        Windows first;
        QWidget second;
        // A second trigger on a bare, never-shown widget: the notification must reach every
        // trigger, not only the one in the active window.
        auto *trigger = new QuickJumpTrigger(&second);
        QSignalSpy changes(trigger, &QuickJumpTrigger::presentedChanged);

        AppNotifier::shared().postOpenQuickJump();
        QVERIFY(first.trigger->isPresented());
        QVERIFY(trigger->isPresented());
        // Again while shown: it stays shown.
        AppNotifier::shared().post(u"KestrelviewOpenQuickJump"_s);
        QVERIFY(trigger->isPresented());
        QCOMPARE(changes.size(), 1);
    }

    void goneWithItsWindow()
    {
        KeyRecorder other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        {
            QWidget main;
            new QuickJumpTrigger(&main);
        }
        QTest::keyClick(&other, Qt::Key_Slash);
        AppNotifier::shared().postOpenQuickJump();
        // After its window is gone, the trigger reacts to neither the slash nor the notification:
        // the other window records exactly one slash.
        QCOMPARE(other.keys, QList<int>{Qt::Key_Slash});
    }
};

QTEST_MAIN(TestQuickJumpTrigger)
#include "tst_quickjumptrigger.moc"
