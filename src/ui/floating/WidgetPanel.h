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

// A floating widget's window: a frameless tool window that takes no focus,
// stays on screen while the application is in the background and, while its
// widget is pinned, stays above ordinary windows. It holds the widget's view
// and hover readout, and asks its manager to store the configurations when
// it has moved or finished a resize.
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
    void closePanel() override;

    FloatingWidgetView *view() const { return m_view; }
    WidgetReadout &readout() { return m_readout; }

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void framesChanged();

    WidgetModel *m_model;
    QPointer<WidgetManager> m_manager;
    WidgetReadout m_readout;
    FloatingWidgetView *m_view;
    QTimer m_resizeSettle;
};

} // namespace kv
