/*
 * Paints a flat push button as usual, then overlays the page's focus ring only when keyboard focus
 * tracking says the keyboard brought the focus.
 */
#include "ui/common/RingedButton.h"

#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"

#include <QPainter>

namespace kv {

RingedButton::RingedButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    trackKeyboardFocus(this);
}

void RingedButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasKeyboardFocus(*this))
        return;
    QPainter p(this);
    style::focusRing(p, QRectF(rect()), 6);
}

} // namespace kv
