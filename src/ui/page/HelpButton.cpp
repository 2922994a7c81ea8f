/*
 * A flat tool button that never takes focus, paints a question-mark symbol and, when clicked, sets
 * the store's help topic to the one it was built with.
 */
#include "ui/page/HelpButton.h"

#include "ui/common/SymbolIcon.h"
#include "ui/page/PageStyle.h"

#include <QPainter>

namespace kv {

HelpButton::HelpButton(Store &store, HelpTopic topic, int size, QWidget *parent)
    : QToolButton(parent), m_topic(topic), m_size(size)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // Four points over the symbol's size leave the 2-point inset painted around it.
    setFixedSize(size + 4, size + 4);
    setToolTip(QStringLiteral("Learn about %1").arg(rawValue(topic)).toHtmlEscaped());
    connect(this, &QToolButton::clicked, this, [&store, topic] { store.setHelpTopic(topic); });
}

void HelpButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbol::paint(p, underMouse() ? u"questionmark.circle.fill" : u"questionmark.circle",
                  QRectF(rect()).adjusted(2, 2, -2, -2), style::secondary(this));
}

} // namespace kv
