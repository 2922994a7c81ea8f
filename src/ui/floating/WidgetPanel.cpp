#include "ui/floating/WidgetPanel.h"

#include "platform/DesktopWindows.h"
#include "store/Store.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/WindowRegistry.h"
#include "ui/floating/FloatingWidgetView.h"
#include "ui/floating/WidgetModel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace kv {

Qt::Edges WidgetPanel::edgesAt(const QPoint &p, const QSize &size)
{
    const auto near = [&](int reach) {
        Qt::Edges edges;
        if (p.x() < reach)
            edges |= Qt::LeftEdge;
        if (p.x() >= size.width() - reach)
            edges |= Qt::RightEdge;
        if (p.y() < reach)
            edges |= Qt::TopEdge;
        if (p.y() >= size.height() - reach)
            edges |= Qt::BottomEdge;
        return edges;
    };
    const Qt::Edges edges = near(resizeMargin);
    if (!edges)
        return edges;
    // Along an edge, the last stretch before a corner resizes both ways: the
    // corner itself may be cut off by the window's rounded mask.
    const Qt::Edges corner = near(cornerReach);
    const Qt::Edges across = edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::TopEdge | Qt::BottomEdge
                                                                     : Qt::LeftEdge | Qt::RightEdge;
    return edges | (corner & across);
}

WidgetPanel::WidgetPanel(WidgetModel *model, Store &store, WidgetManager &manager)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | (model->pinned() ? Qt::WindowStaysOnTopHint : Qt::WindowType(0))),
      m_model(model),
      m_manager(&manager)
{
    a11y::readAs<QAccessible::Window, WidgetPanel>();
    m_model->setParent(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // Opening never takes the keyboard; a click or the hot key may.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel is seldom the active window: its tooltips show all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setMinimumSize(minimumPanelSize);
    resize(initialSize);
    setWindowTitle(QStringLiteral("Kestrelview Widget"));

    const WidgetManager::Environment &environment = manager.environment();
    m_view = new FloatingWidgetView(*m_model, store, manager, m_readout, manager.defaults(),
                                    {.hover = environment.hover, .hoverPosition = environment.hoverPosition}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The outer margin is the frame a borderless window lacks: a press there resizes.
    m_view->setResizeEdges([this](const QPoint &position) { return edgesAt(position, size()); });
    m_readout.setParent(this);
    // Without a compositor the card fills the window: no transparent margin to show black.
    connect(&desktop::Compositor::shared(), &desktop::Compositor::activeChanged, this,
            &WidgetPanel::followCompositor);
    followCompositor();
    applyPinned(m_model->pinned());
    // Escape gives the keyboard back to the window that had it before.
    desktop::followActiveWindow();

    m_resizeSettle.setSingleShot(true);
    m_resizeSettle.setInterval(resizeSettleMs);
    connect(&m_resizeSettle, &QTimer::timeout, this, &WidgetPanel::framesChanged);
    WindowRegistry::shared().add(this, WindowKind::widget);
}

WidgetPanel::~WidgetPanel()
{
    // The view uses the model to the end: it goes first.
    delete m_view;
}

WidgetManager::PanelFactory WidgetPanel::factory()
{
    return [](WidgetModel *model, Store &store, WidgetManager &manager) -> WidgetPanelHandle * {
        return new WidgetPanel(model, store, manager);
    };
}

void WidgetPanel::setFrame(const QRect &frame)
{
    m_storedFrame = frame;
    setGeometry(frame);
}

void WidgetPanel::applyPinned(bool pinned)
{
    // setWindowFlags on a shown window would hide it.
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, pinned);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    // Qt has no flag for "on every desktop": the window manager is asked.
    winId();
    desktop::setOnAllDesktops(*windowHandle(), pinned);
}

void WidgetPanel::orderFront()
{
    show();
    if (!m_model->pinned())
        desktop::moveToCurrentDesktop(*windowHandle());
    raise();
    desktop::raise(*windowHandle());
}

void WidgetPanel::takeKeyboard()
{
    activateWindow();
    desktop::activateWindowId(quint32(winId()));
}

void WidgetPanel::returnKeyboard()
{
    const quint32 own = quint32(winId());
    const quint32 previous = desktop::previousActiveWindowId(own);
    if (previous == 0 || previous == own)
        return;
    desktop::activateWindowId(previous);
    // Activating raises that window; the panel the user just had stays in
    // front of it (a pinned one is above it anyway).
    desktop::raise(*windowHandle());
}

void WidgetPanel::followCompositor()
{
    m_view->setCardInset(WidgetReadout::panelInset());
    updateMask();
    m_readout.reposition();
}

void WidgetPanel::updateMask()
{
    if (m_view->cardInset() > 0)
        clearMask();
    else
        setMask(cardMask(size(), FloatingWidgetView::cardRadius));
}

void WidgetPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window manager forgets a hidden window's desktops.
    desktop::setOnAllDesktops(*windowHandle(), m_model->pinned());
}

void WidgetPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_manager)
        m_manager->setKeyboardPanel(m_model->id());
}

void WidgetPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        returnKeyboard();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WidgetPanel::closePanel()
{
    m_manager = nullptr;
    m_model->stopLoop();
    close();
    deleteLater();
}

void WidgetPanel::closeEvent(QCloseEvent *event)
{
    m_readout.hide();
    QWidget::closeEvent(event);
}

void WidgetPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    m_readout.reposition();
    if (isVisible())
        framesChanged();
}

void WidgetPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
    if (isVisible())
        m_resizeSettle.start();
}

void WidgetPanel::framesChanged()
{
    if (geometry() == m_storedFrame || !m_manager)
        return;
    m_storedFrame = geometry();
    m_manager->save();
}

} // namespace kv
