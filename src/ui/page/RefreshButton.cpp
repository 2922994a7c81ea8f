/*
 * A painted push button that forces a price refresh and shows a spinner in place of its icon and
 * title while busy. A click sets m_spinning, disables the button, calls Store::refresh(true) and
 * arms a single-shot timer for the minimum spin. settle() then rechecks every 0.1 s until the
 * store stops loading, enables the button again and gives the focus back if it still sits where
 * disabling sent it. follow() is the one place that brings the tooltip, the spinner's visibility
 * and the painting up to date, after store signals and after each state change.
 */
#include "ui/page/RefreshButton.h"
#include "model/KeptWidths.h"

#include "model/MarketTime.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/Spinner.h"
#include "ui/common/SymbolIcon.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace kv {

namespace {
// In milliseconds: the least time the spinner shows after a click, even when the store is done at
// once, and the interval of the later rechecks.
constexpr int minimumSpin = 700;
constexpr int poll = 100;
// Points shared by sizeHint() and paintEvent(), so the drawn icon and title fit the hinted size.
constexpr qreal iconSide = 14;
constexpr qreal gap = 6;
constexpr QMarginsF padding(8, 5, 8, 5);
constexpr int spinnerSide = 14;
}

// The spinner is a child widget; the closing follow() matches the store's state now, so a button
// made during a load starts with its spinner showing.
RefreshButton::RefreshButton(Store &store, QWidget *parent)
    : QPushButton(parent), m_store(store), m_wait(new QTimer(this)), m_spinner(new Spinner(spinnerSide, this))
{
    setText(QStringLiteral("Refresh Prices"));
    // Reached with Tab; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    clickOnReturn(this);
    // Not auto-default, so gaining the focus inside a dialog does not make it the dialog's default
    // button.
    setAutoDefault(false);
    m_spinner->hide();
    m_wait->setObjectName(QStringLiteral("refreshWait"));
    m_wait->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the spin's minimum would not hold.
    m_wait->setTimerType(Qt::PreciseTimer);
    connect(m_wait, &QTimer::timeout, this, &RefreshButton::settle);
    connect(this, &QPushButton::clicked, this, &RefreshButton::clickedNow);
    // Loading switches the spinner; a new comparison changes the tooltip's latest-price sentence.
    connect(&m_store, &Store::isLoadingChanged, this, &RefreshButton::follow);
    connect(&m_store, &Store::comparisonChanged, this, &RefreshButton::follow);
    follow();
}

// A load started elsewhere shows the spinner too, but only a click disables the button.
bool RefreshButton::busy() const { return m_spinning || m_store.isLoading(); }

QString RefreshButton::helpText() const
{
    QString text = QStringLiteral("Refresh prices now (%1)")
                       .arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_R)));
    const auto &comparison = m_store.comparison();
    if (comparison && comparison->lastQuote)
        text += QStringLiteral(". Latest price: ") + MarketTime::dateTime(*comparison->lastQuote);
    return text;
}

void RefreshButton::clickedNow()
{
    m_spinning = true;
    // Disabling hands the focus on; it comes back when the button is enabled
    // again, unless the user moved it meanwhile.
    const bool focused = hasFocus();
    // Read before setEnabled(false), which moves the focus away; the reason decides how the focus
    // comes back in settle().
    m_returnFocusReason = hasKeyboardFocus(*this) ? Qt::TabFocusReason : Qt::OtherFocusReason;
    setEnabled(false);
    // Whatever took the focus on disabling; the QPointer turns null if that widget is deleted.
    m_focusTakenBy = focused ? QApplication::focusWidget() : nullptr;
    m_returnFocus = focused;
    m_store.refresh(true);
    m_wait->start(minimumSpin);
    follow();
}

// After the minimum, check every 0.1 s until the store is idle.
void RefreshButton::settle()
{
    // Still loading: wait another 0.1 s, still disabled. A load of 1.05 s is checked at 0.7, 0.8,
    // 0.9, 1.0 and 1.1 s, and the button is enabled at 1.1 s.
    if (m_store.isLoading()) {
        m_wait->start(poll);
        return;
    }
    m_spinning = false;
    setEnabled(true);
    // Only if the user has not moved the focus since; when nothing took it, both sides are null
    // and the focus also comes back.
    if (m_returnFocus && QApplication::focusWidget() == m_focusTakenBy.data())
        setFocus(m_returnFocusReason);
    m_returnFocus = false;
    follow();
}

void RefreshButton::follow()
{
    setToolTip(helpText());
    m_spinner->setVisible(busy());
    update();
}

QSize RefreshButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // For a title 90 points wide: 8 + 14 + 6 + 90 + 8 = 126; the height is 5 + max(14, font
    // height) + 5.
    const qreal w = padding.left() + iconSide + gap + keptAdvance(font(), text()) + padding.right();
    const qreal h = padding.top() + std::max(iconSide, metrics.height()) + padding.bottom();
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void RefreshButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Centred with integer division: a 126 × 26 button puts the spinner at (56, 6).
    m_spinner->move((width() - spinnerSide) / 2, (height() - spinnerSide) / 2);
}

void RefreshButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QPushButton::enterEvent(event);
}

void RefreshButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QPushButton::leaveEvent(event);
}

void RefreshButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // No hover or press tint while disabled, so the button stays plain during the spin; pressed is
    // 0.12, hovered 0.06.
    if (isEnabled() && (isDown() || m_hovering))
        style::roundedRect(p, box, 6, style::primary(this, isDown() ? 0.12 : 0.06));
    // Only where the keyboard put the focus.
    if (hasKeyboardFocus(*this))
        style::focusRing(p, QRectF(rect()), 6);
    // While busy the spinner (a child) stands in for the icon and the title.
    if (busy())
        return;
    const QColor colour = style::primary(this, 0.85);
    // The icon sits at the inner left edge, vertically centred; the title starts one icon and one
    // gap to its right.
    const QRectF inner = QRectF(rect()).marginsRemoved(padding);
    Symbol::paint(p, u"arrow.clockwise", QRectF(inner.left(), inner.center().y() - iconSide / 2, iconSide, iconSide), colour);
    p.setFont(font());
    p.setPen(colour);
    p.drawText(inner.adjusted(iconSide + gap, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace kv
