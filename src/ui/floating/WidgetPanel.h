#pragma once

#include "ui/floating/WidgetManager.h"
#include "ui/floating/WidgetReadout.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kv {

class FloatingWidgetView;
class Store;
class WidgetModel;

// A floating widget's window: a frameless tool window that opens without
// taking the keyboard (a click or the hot key gives it the keyboard, Escape
// gives it back), stays on screen while the application is in the
// background and, while its widget is pinned, stays above ordinary windows
// on every desktop. It holds the widget's view and hover readout, and asks
// its manager to store the configurations when the user has moved it or
// finished a resize.
class WidgetPanel : public QWidget, public WidgetPanelHandle {
    Q_OBJECT
public:
    static constexpr QSize initialSize{380, 260};
    static constexpr QSize minimumPanelSize{300, 200};
    // How long a size must hold before a resize counts as finished.
    static constexpr int resizeSettleMs = 250;

    // Takes the model.
    WidgetPanel(WidgetModel *model, Store &store, WidgetManager &manager);
    ~WidgetPanel() override;

    static WidgetManager::PanelFactory factory();

    WidgetModel &model() const override { return *m_model; }
    QRect frame() const override { return geometry(); }
    void setFrame(const QRect &frame) override;
    void applyPinned(bool pinned) override;
    void orderFront() override;
    void takeKeyboard() override;
    void closePanel() override;

    // How far in from the panel's edge a press starts a resize.
    static constexpr int resizeMargin = 8;
    // How far from a corner a press on an edge resizes the corner.
    static constexpr int cornerReach = 24;
    // The edges a press at `position` (panel coordinates) resizes; none inside.
    static Qt::Edges edgesAt(const QPoint &position, const QSize &size);
    // Gives the keyboard back to the window that had it before this panel.
    void returnKeyboard();

    FloatingWidgetView *view() const { return m_view; }
    WidgetReadout &readout() { return m_readout; }

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void framesChanged();
    // Draws with or without the transparent margin, as a compositor runs or not.
    void followCompositor();
    void updateMask();

    WidgetModel *m_model;
    QPointer<WidgetManager> m_manager;
    WidgetReadout m_readout;
    FloatingWidgetView *m_view;
    QTimer m_resizeSettle;
    // The frame last placed or stored: a window manager reporting the panel
    // where it already stands stores nothing.
    QRect m_storedFrame;
};

} // namespace kv
