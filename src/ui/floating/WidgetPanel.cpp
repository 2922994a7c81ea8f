#include "ui/floating/WidgetPanel.h"

#include "store/Store.h"
#include "ui/common/WindowRegistry.h"
#include "ui/floating/FloatingWidgetView.h"
#include "ui/floating/WidgetModel.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace kv {

namespace {

// How far in from the panel's edge a press starts a resize.
constexpr int resizeMargin = 8;

Qt::Edges edgesAt(const QPoint &p, const QSize &size)
{
    Qt::Edges edges;
    if (p.x() < resizeMargin)
        edges |= Qt::LeftEdge;
    if (p.x() >= size.width() - resizeMargin)
        edges |= Qt::RightEdge;
    if (p.y() < resizeMargin)
        edges |= Qt::TopEdge;
    if (p.y() >= size.height() - resizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

} // namespace

WidgetPanel::WidgetPanel(WidgetModel *model, Store &store, WidgetManager &manager)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                  (model->pinned() ? Qt::WindowStaysOnTopHint : Qt::WindowType(0))),
      m_model(model),
      m_manager(&manager)
{
    m_model->setParent(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(minimumPanelSize);
    resize(initialSize);
    setWindowTitle(QStringLiteral("Kestrelview Widget"));

    const WidgetManager::Environment &environment = manager.environment();
    m_view = new FloatingWidgetView(*m_model, store, manager, m_readout, manager.defaults(),
                                    {.hover = environment.hover, .hoverPosition = environment.hoverPosition}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_readout.setParent(this);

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

void WidgetPanel::setFrame(const QRect &frame) { setGeometry(frame); }

void WidgetPanel::applyPinned(bool pinned)
{
    // setWindowFlags on a shown window would hide it.
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, pinned);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
}

void WidgetPanel::orderFront()
{
    show();
    raise();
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

void WidgetPanel::mousePressEvent(QMouseEvent *event)
{
    // The outer margin is the frame a borderless window lacks: a press there resizes.
    if (const Qt::Edges edges = edgesAt(event->position().toPoint(), size());
        edges && event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemResize(edges))
        return;
    QWidget::mousePressEvent(event);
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
    if (isVisible())
        m_resizeSettle.start();
}

void WidgetPanel::framesChanged()
{
    if (m_manager)
        m_manager->save();
}

} // namespace kv
