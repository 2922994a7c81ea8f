#pragma once

#include <QAbstractButton>

#include <functional>

class QWidget;

namespace kv {

class WindowRegistry;

// Opening the tour window and coming back from it.
namespace Tour {

// Opens (or brings forward) the window "tour". The caller's action makes
// or shows it; it may come up later, so the window is looked for every
// 30 ms, at most 20 times.
using OpenWindow = std::function<void()>;
inline constexpr int searchIntervalMs = 30;
inline constexpr int searchAttempts = 20;

// Whether a window is the tour's: its identifier (object name) starts with "tour".
bool belongsToTour(const QWidget *window);
// A floating panel (widget, readout, tool window) never stands for the main window.
bool isPanel(const QWidget *window);

// The main window: the first registered window that is not the tour's, not
// a panel, and visible.
QWidget *mainWindow(const WindowRegistry &windows);

// Finds the main window, opens the tour and, once it is there, puts it where
// the main window stands (the place of a tab in its group), as far as the
// screen has room unless `fitScreen` is false (a capture is the same on any
// screen), and brings it forward.
void open(const OpenWindow &openWindow, WindowRegistry &windows, bool fitScreen = true);
// Brings the main comparison window forward (shown again when hidden or
// minimised); when there is none, `openMainWindow` opens one.
void showComparison(WindowRegistry &windows, const OpenWindow &openMainWindow);

} // namespace Tour

// The sidebar row "Take the Tour".
class SidebarTourButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarTourButton(QWidget *parent = nullptr);
    bool hovering() const { return m_hovering; }
    // The background's opacity for the hover state.
    static constexpr qreal fillOpacity(bool hovering) { return hovering ? 0.16 : 0.10; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovering = false;
};

} // namespace kv
