/*
 * Builds a floating panel for one sidebar item: a frameless tool window that stays on top, takes
 * no focus and is deleted when closed. Its one control is a Close button, and it registers itself
 * with the shared window registry as a widget window.
 */
#include "ui/shell/placeholder/WidgetPanelPlaceholder.h"

#include "ui/common/WindowRegistry.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

WidgetPanelPlaceholder::WidgetPanelPlaceholder(const SidebarItem &item, const QString &name, QWidget *parent)
    : PlaceholderView(QStringLiteral("Floating widget"), parent), m_item(item)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // Deletion on close is what turns QPointer holders, such as the widget manager, null once the
    // panel is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setWindowTitle(name);
    setDetail(name);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    content()->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    WindowRegistry::shared().add(this, WindowKind::widget);
}

} // namespace kv
