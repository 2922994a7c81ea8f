#include "ui/floating/WidgetPanel.h"

#include "store/Store.h"
#include "ui/common/WindowRegistry.h"
#include "ui/floating/WidgetModel.h"

#include <QLabel>
#include <QMoveEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace kv {

WidgetPanel::WidgetPanel(WidgetModel *model, Store &store, WidgetManager &manager)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                  (model->pinned() ? Qt::WindowStaysOnTopHint : Qt::WindowType(0))),
      m_model(model),
      m_store(store),
      m_manager(&manager)
{
    m_model->setParent(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(minimumPanelSize);
    resize(initialSize);
    setWindowTitle(QStringLiteral("Kestrelview Widget"));

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    const auto update = [this, title] {
        const auto list = m_store.list(m_model->item());
        title->setText(list ? list->name : QStringLiteral("List unavailable"));
    };
    connect(m_model, &WidgetModel::changed, title, update);
    update();

    m_resizeSettle.setSingleShot(true);
    m_resizeSettle.setInterval(resizeSettleMs);
    connect(&m_resizeSettle, &QTimer::timeout, this, &WidgetPanel::framesChanged);
    WindowRegistry::shared().add(this, WindowKind::widget);
}

WidgetPanel::~WidgetPanel() = default;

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
    close();
    deleteLater();
}

void WidgetPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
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
