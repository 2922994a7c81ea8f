#include "ui/shell/placeholder/QuickJumpPlaceholder.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

QuickJumpPlaceholder::QuickJumpPlaceholder(QWidget *parent) : PlaceholderView(QStringLiteral("Quick Jump"), parent)
{
    setDetail(QStringLiteral("Jump to a list or a curated collection"));
    // Strong focus lets the view hold keyboard focus and so receive Escape.
    setFocusPolicy(Qt::StrongFocus);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    content()->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QPushButton::clicked, this, &QuickJumpPlaceholder::closeRequested);
}

void QuickJumpPlaceholder::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    // Any key other than Escape goes to the base handler.
    PlaceholderView::keyPressEvent(event);
}

void QuickJumpPlaceholder::paintEvent(QPaintEvent *event)
{
    // An opaque card, so the overlay reads apart from what is under it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    // The half-pixel inset puts the 1 px border on pixel centres, so it is not clipped at the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The base paint runs after the card, so the frame draws over it.
    PlaceholderView::paintEvent(event);
}

} // namespace kv
