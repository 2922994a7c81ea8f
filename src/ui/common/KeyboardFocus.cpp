/*
 * Tracks whether a widget's focus came from the keyboard, in a dynamic property set by one shared
 * filter on focus in and out; hasKeyboardFocus combines it with hasFocus, and paintFocusRing draws
 * only then. A second shared filter makes Return and Enter click buttons. keptPlace chooses which
 * list position to keep selected after a list changes.
 */
#include "ui/common/KeyboardFocus.h"

#include "model/Contrast.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace kv {

namespace {

constexpr const char *keyboardFocusProperty = "kvKeyboardFocus";

class KeyboardFocusTracker : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The property is true only when isKeyboardFocusReason accepts the reason the focus
            // arrived with.
            watched->setProperty(keyboardFocusProperty,
                                 isKeyboardFocusReason(static_cast<QFocusEvent *>(event)->reason()));
        } else if (event->type() == QEvent::FocusOut) {
            watched->setProperty(keyboardFocusProperty, false);
        }
        // Returning false lets the widget still handle its own focus events.
        return false;
    }
};

class ReturnClicker : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The cast relies on clickOnReturn, the only installer, taking buttons alone.
        auto *button = static_cast<QAbstractButton *>(watched);
        // A disabled button lets the key pass on unhandled.
        if (!button->isEnabled())
            return false;
        button->animateClick();
        // The key is consumed, so nothing further up also acts on it.
        return true;
    }
};

} // namespace

// The ticker's own index wins; otherwise the old place is clamped to the last item, so with three
// items place 5 becomes 2; an empty list or a negative place gives no place.
std::optional<qsizetype> keptPlace(const QStringList &items, const QString &ticker, qsizetype place)
{
    const qsizetype at = items.indexOf(ticker);
    if (at >= 0)
        return at;
    if (items.isEmpty() || place < 0)
        return std::nullopt;
    return std::min(place, items.size() - 1);
}

void trackKeyboardFocus(QWidget *widget)
{
    // One tracker serves every widget, since it keeps no state of its own.
    static KeyboardFocusTracker tracker;
    widget->installEventFilter(&tracker);
}

bool hasKeyboardFocus(const QWidget &widget)
{
    return widget.hasFocus() && widget.property(keyboardFocusProperty).toBool();
}

QColor focusRingColour(const QPalette &palette, const QColor &ground)
{
    // The highlight is used when its contrast with the ground, by Contrast::ratio, is at least
    // 3:1; otherwise white or black, whichever contrasts more.
    constexpr double standsOut = 3;
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    if (Contrast::ratio(highlight, ground) >= standsOut)
        return highlight;
    return Contrast::ratio(Qt::white, ground) >= Contrast::ratio(Qt::black, ground) ? QColor(Qt::white)
                                                                                   : QColor(Qt::black);
}

void paintFocusRing(QPainter &painter, const QWidget &widget, qreal radius, std::optional<QColor> ground)
{
    if (!hasKeyboardFocus(widget))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QPalette &palette = widget.palette();
    painter.setPen(QPen(ground ? focusRingColour(palette, *ground) : palette.color(QPalette::Active, QPalette::Highlight), 2));
    // The inset of one pixel keeps the 2-pixel pen inside the widget.
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void clickOnReturn(QAbstractButton *button)
{
    static ReturnClicker clicker;
    button->installEventFilter(&clicker);
}

} // namespace kv
