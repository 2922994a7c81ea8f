/*
 * Builds the two secondary top-level windows, the tour and settings, each of which fills itself
 * edge to edge with its single content view and registers with the shared window registry under
 * its kind. The settings window also closes on Escape and Ctrl+W.
 */
#include "ui/shell/SceneWindows.h"

#include "ui/common/PaintedAccessible.h"
#include "ui/common/WindowRegistry.h"
#include "ui/tour/TourView.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace kv {

namespace {
// Makes `content` the window's only child in a zero-margin vertical layout, so the content view
// covers the whole window.
void fill(QWidget &window, QWidget *content)
{
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}
} // namespace

TourWindow::TourWindow(const FeatureFlags &flags, std::function<void()> showComparison, QWidget *parent)
    : QWidget(parent, Qt::Window), m_view(new TourView(flags, std::move(showComparison), this))
{
    a11y::readAs<QAccessible::Window, TourWindow>();
    setObjectName(QStringLiteral("tour"));
    setWindowTitle(QStringLiteral("Kestrelview Tour"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    fill(*this, m_view);
    // Registering last means the registry only receives a window whose title, size and content are
    // already in place.
    WindowRegistry::shared().add(this, WindowKind::tour);
}

SettingsWindow::SettingsWindow(Store &store, SettingsOptions options, QWidget *parent) : QWidget(parent, Qt::Window)
{
    a11y::readAs<QAccessible::Window, SettingsWindow>();
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Kestrelview Settings"));
    fill(*this, new SettingsView(store, options, this));
    // Each key sequence gets its own shortcut owned by the window, and each one closes the window.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    // Not a main window: "Open in Kestrelview" and "Start Comparing" look past it.
    WindowRegistry::shared().add(this, WindowKind::settings);
}

} // namespace kv
