#include "ui/common/PicturedScrollBar.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Logical rows per piece: pieces must meet on whole device pixels.
int rowsPerPiece(qreal ratio, int height)
{
    for (int rows = int(PicturedScrollBar::pieceRows / ratio); rows > 0; --rows)
        if (std::abs(rows * ratio - std::round(rows * ratio)) < 1e-9)
            return rows;
    return std::max(1, height);
}

} // namespace

PicturedScrollBar::PicturedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

PicturedScrollBar::Shown PicturedScrollBar::shownBy(const QStyleOptionSlider &option, qreal ratio)
{
    return {option.rect,       option.minimum, option.maximum,
            option.sliderPosition, option.pageStep, option.upsideDown,
            option.state,      qint64(option.palette.cacheKey()), ratio};
}

bool PicturedScrollBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressed = true;
        break;
    case QEvent::MouseButtonRelease:
        m_pressed = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
        break;
    case QEvent::StyleChange:
        m_picture = QImage(); // another style draws another bar from the same state
        break;
    default:
        break;
    }
    return QScrollBar::event(event);
}

void PicturedScrollBar::paintEvent(QPaintEvent *event)
{
    // Hovered or pressed parts light up by what the bar keeps to itself.
    if (underMouse() || m_pressed || isSliderDown()) {
        m_picture = QImage();
        QScrollBar::paintEvent(event);
        return;
    }
    // What the bar's own painting draws when nothing is hovered or pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const qreal ratio = devicePixelRatioF();
    const Shown now = shownBy(option, ratio);
    if (m_picture.isNull() || now != m_shown) {
        const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        Shown moved = now;
        moved.position = m_shown.position;
        // Where the slider was and is now, with room for the edges the
        // style draws around it; the rest of the bar is as it was.
        constexpr int edge = 4;
        const bool onlyMoved = !m_picture.isNull() && moved == m_shown;
        const QRect changed = onlyMoved ? (slider | m_slider).adjusted(-edge, -edge, edge, edge) : rect();
        m_shown = now;
        m_slider = slider;
        if (!onlyMoved) {
            m_picture = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(ratio);
            m_picture.fill(Qt::transparent);
        }
        // Each piece is a picture of its own, so that every fill in it stays
        // short; the style's drawing cannot be clipped to a piece instead, as
        // it sets clips of its own.
        const int rows = rowsPerPiece(ratio, height());
        QPainter whole(&m_picture);
        whole.setCompositionMode(QPainter::CompositionMode_Source);
        for (int top = 0; top < height(); top += rows) {
            const int h = std::min(rows, height() - top);
            if (!changed.intersects(QRect(0, top, width(), h)))
                continue;
            QImage piece((QSizeF(width(), h) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            piece.setDevicePixelRatio(ratio);
            piece.fill(Qt::transparent);
            QPainter p(&piece);
            p.translate(0, -top);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, this);
            p.end();
            whole.drawImage(QPointF(0, top), piece);
        }
    }
    QPainter p(this);
    for (const QRect &r : event->region())
        p.drawImage(r, m_picture, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

} // namespace kv
