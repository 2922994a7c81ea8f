#include "ui/page/HelpButton.h"

#include "ui/page/PageStyle.h"

#include <QPainter>

namespace kv {

HelpButton::HelpButton(Store &store, HelpTopic topic, int size, QWidget *parent)
    : QToolButton(parent), m_topic(topic), m_size(size)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size + 4, size + 4);
    setToolTip(QStringLiteral("Learn about %1").arg(rawValue(topic)).toHtmlEscaped());
    connect(this, &QToolButton::clicked, this, [&store, topic] { store.setHelpTopic(topic); });
}

void HelpButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    const QColor colour = style::secondary(this);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(circle);
        p.setPen(palette().color(QPalette::Window));
    } else {
        p.setPen(QPen(colour, 1.1));
        p.drawEllipse(circle);
    }
    p.setFont(style::font(m_size * 0.75, QFont::Bold));
    p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace kv
