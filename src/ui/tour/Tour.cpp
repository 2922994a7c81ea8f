#include "ui/tour/Tour.h"

#include "ui/common/ContinuousRect.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/WindowRegistry.h"
#include "ui/tour/TourStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>

namespace kv {

using namespace Qt::StringLiterals;

namespace Tour {

bool belongsToTour(const QWidget *window)
{
    return window && !window->objectName().isEmpty() && window->objectName().startsWith(u"tour"_s, Qt::CaseSensitive);
}

namespace {


QWidget *firstTourWindow(const WindowRegistry &windows)
{
    for (const auto &entry : windows.entries())
        if (entry.window && belongsToTour(entry.window))
            return entry.window;
    return nullptr;
}

QWidget *firstComparisonWindow(const WindowRegistry &windows, bool mustBeVisible)
{
    for (const auto &entry : windows.entries()) {
        QWidget *window = entry.window;
        // Panels, the tour and the settings window never stand for the main window.
        if (!window || belongsToTour(window) || isPanel(window) || entry.kind != WindowKind::main)
            continue;
        if (mustBeVisible && !window->isVisible())
            continue;
        return window;
    }
    return nullptr;
}

void bringForward(QWidget *window)
{
    // A minimised window comes back as it was before (maximised stays so).
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// One search for the tour window; ends on the first attempt that finds it.
void search(QPointer<QWidget> main, WindowRegistry &windows, bool fitScreen, int attempt)
{
    if (QWidget *tour = firstTourWindow(windows)) {
        // No tab groups here: the tour comes up where the main window stands,
        // as a tab of its group would, as far as the screen has room. The
        // insides are lined up: a window just shown may not know its frame
        // yet, and both frames are alike.
        if (main && main != tour) {
            const QRect lined(main->geometry().topLeft(), tour->size());
            if (fitScreen)
                placeOnScreen(*tour, lined, main);
            else if (tour->geometry() != lined)
                tour->setGeometry(lined);
        }
        bringForward(tour);
        return;
    }
    if (attempt + 1 >= searchAttempts)
        return;
    QPointer<WindowRegistry> registry = &windows;
    QTimer::singleShot(searchIntervalMs, registry, [main, registry, fitScreen, attempt] {
        if (registry)
            search(main, *registry, fitScreen, attempt + 1);
    });
}

} // namespace

bool isPanel(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

QWidget *mainWindow(const WindowRegistry &windows) { return firstComparisonWindow(windows, true); }

void open(const OpenWindow &openWindow, WindowRegistry &windows, bool fitScreen)
{
    QPointer<QWidget> main = mainWindow(windows);
    if (openWindow)
        openWindow();
    search(main, windows, fitScreen, 0);
}

void showComparison(WindowRegistry &windows, const OpenWindow &openMainWindow)
{
    if (QWidget *window = firstComparisonWindow(windows, false))
        bringForward(window);
    else if (openMainWindow)
        openMainWindow();
}

} // namespace Tour

// ---- SidebarTourButton

namespace {
constexpr qreal symbolSize = 15;
constexpr qreal chevronSize = 9;
constexpr qreal spacing = 10;
constexpr QMarginsF padding{10, 8, 10, 8};
} // namespace

SidebarTourButton::SidebarTourButton(QWidget *parent) : QAbstractButton(parent)
{
    setText(u"Take the Tour"_s);
    // The tour opens in a window of its own here, not in a tab.
    setToolTip(u"Open the tour"_s);
    setFont(tour::font(12.5, QFont::DemiBold));
    // Return presses it as Space does; the ring shows for keyboard focus only.
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    clickOnReturn(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SidebarTourButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal w = padding.left() + symbolSize + spacing + metrics.horizontalAdvance(text()) + spacing + chevronSize +
                    padding.right();
    const qreal h = padding.top() + qMax<qreal>(symbolSize, metrics.height()) + padding.bottom();
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QSize SidebarTourButton::minimumSizeHint() const { return {int(padding.left() + symbolSize + padding.right()), sizeHint().height()}; }

void SidebarTourButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarTourButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarTourButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tour::withAlpha(tour::brand(), fillOpacity(m_hovering)));
    painter.drawPath(continuousRoundedRect(r, 9));
    if (hasKeyboardFocus(*this)) {
        painter.setPen(QPen(tour::withAlpha(tour::brand(), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(r, 9));
    }
    const QRectF inner = r.marginsRemoved(padding);
    const QRectF symbol(inner.left(), inner.center().y() - symbolSize / 2, symbolSize, symbolSize);
    Symbol::paint(painter, u"sparkles.rectangle.stack.fill", symbol, tour::brand());
    const QRectF chevron(inner.right() - chevronSize, inner.center().y() - chevronSize / 2, chevronSize, chevronSize);
    Symbol::paint(painter, u"chevron.right", chevron, tour::tertiary(palette()));
    const QRectF textRect(symbol.right() + spacing, inner.top(), chevron.left() - spacing - symbol.right() - spacing,
                          inner.height());
    painter.setFont(font());
    painter.setPen(tour::primary(palette()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace kv
