#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kv {

// The quick-jump palette flag of one main window and what sets it: "/"
// typed in that window while no text is being edited, and the
// "KestrelviewOpenQuickJump" notification. The trigger only ever turns the
// flag on; whoever shows the palette turns it off again.
//
// It watches the application's key presses before any widget sees them, as
// the palette does, so "/" opens the palette even where a focused widget
// would otherwise take the key. A "/" it acts on is consumed.
class QuickJumpTrigger : public QObject {
    Q_OBJECT
public:
    // Watches `window` (the main window); lives no longer than it.
    explicit QuickJumpTrigger(QWidget *window);
    ~QuickJumpTrigger() override;

    QWidget *window() const { return m_window; }

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);

    // Whether a focused widget takes typed text ("/" goes to it then).
    static bool editsText(const QWidget *widget);

signals:
    void presentedChanged(bool presented);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool opensOn(QObject *receiver, const QEvent *event) const;

    QPointer<QWidget> m_window;
    bool m_presented = false;
};

} // namespace kv
