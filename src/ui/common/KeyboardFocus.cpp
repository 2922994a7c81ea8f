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
            watched->setProperty(keyboardFocusProperty,
                                 isKeyboardFocusReason(static_cast<QFocusEvent *>(event)->reason()));
        } else if (event->type() == QEvent::FocusOut) {
            watched->setProperty(keyboardFocusProperty, false);
        }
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
        auto *button = static_cast<QAbstractButton *>(watched);
        if (!button->isEnabled())
            return false;
        button->animateClick();
        return true;
    }
};

} // namespace

void trackKeyboardFocus(QWidget *widget)
{
    static KeyboardFocusTracker tracker;
    widget->installEventFilter(&tracker);
}

bool hasKeyboardFocus(const QWidget &widget)
{
    return widget.hasFocus() && widget.property(keyboardFocusProperty).toBool();
}

void paintFocusRing(QPainter &painter, const QWidget &widget, qreal radius)
{
    if (!hasKeyboardFocus(widget))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QColor highlight = widget.palette().color(QPalette::Active, QPalette::Highlight);
    painter.setPen(QPen(highlight, 2));
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(1, 1, -1, -1), radius, radius);
    // A line of the colour that stands out from the highlight just inside
    // it: on a ground of the highlight's own colour (a selected row) the
    // ring still shows.
    const QColor inner = Contrast::ratio(highlight, Qt::white) >= Contrast::ratio(highlight, Qt::black)
                             ? QColor(Qt::white)
                             : QColor(Qt::black);
    painter.setPen(QPen(inner, 1));
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(2.5, 2.5, -2.5, -2.5), std::max(0.0, radius - 1.5),
                            std::max(0.0, radius - 1.5));
    painter.restore();
}

void clickOnReturn(QAbstractButton *button)
{
    static ReturnClicker clicker;
    button->installEventFilter(&clicker);
}

} // namespace kv
