#include "ui/shell/WindowToolBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolButton>

#include <algorithm>

namespace kv {

namespace {

// Wide enough that a toolbar takes a few copies; its few rows stay far
// under the raster engine's thread-pool threshold.
constexpr int stripWidth = 256;

// Whether every column of `image` is the same.
bool sameColumns(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 1; x < image.width(); ++x)
            if (line[x] != line[0])
                return false;
    }
    return true;
}

} // namespace

WindowToolBar::WindowToolBar(const QString &title, QWidget *parent)
    : QToolBar(title, parent)
{
}

void WindowToolBar::paintEvent(QPaintEvent *event)
{
    // Qt draws a moving, floating or expanded toolbar its own way.
    const auto *extension = findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    if (isMovable() || isWindow() || (extension && extension->isVisible())) {
        QToolBar::paintEvent(event);
        return;
    }
    QStyleOptionToolBar option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    const int place = int(option.toolBarArea) | int(option.positionOfLine) << 4
        | int(option.positionWithinLine) << 8 | int(option.features) << 12;
    const StripKey key{height(), ratio, palette().cacheKey(), style(), int(option.state), place};
    if (!(key == m_key)) {
        m_key = key;
        m_strip = QImage((QSizeF(stripWidth, height()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_strip.setDevicePixelRatio(ratio);
        m_strip.fill(Qt::transparent);
        QStyleOptionToolBar strip = option;
        strip.rect = QRect(0, 0, stripWidth, height());
        {
            QPainter p(&m_strip);
            style()->drawControl(QStyle::CE_ToolBar, &strip, &p, this);
        }
        if (sameColumns(m_strip))
            ++m_stripsMade;
        else
            m_strip = QImage();
    }
    if (m_strip.isNull()) {
        QToolBar::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect area = event->rect();
    // At most 64 pixel rows a copy: the raster engine hands a taller one to
    // its thread pool.
    const int rows = std::max(1, int(64 / ratio));
    for (int y = 0; y < height(); y += rows)
        for (int x = area.left() - area.left() % stripWidth; x <= area.right(); x += stripWidth)
            p.drawImage(QPointF(x, y), m_strip, QRectF(0, y, stripWidth, std::min(rows, height() - y)));
}

void WindowToolBar::changeEvent(QEvent *event)
{
    // A new style may stand where the old one was.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        m_key = {};
    QToolBar::changeEvent(event);
}

} // namespace kv
