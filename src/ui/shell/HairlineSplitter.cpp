#include "ui/shell/HairlineSplitter.h"

#include "ui/common/SidebarStyle.h"

#include <QPainter>

namespace kv {

namespace {

class HairlineHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &pal = palette();
        painter.fillRect(rect(), pal.color(QPalette::Window));
        // One pixel, on the sidebar's side of the handle.
        const QRect line = orientation() == Qt::Horizontal ? QRect(0, 0, 1, height()) : QRect(0, 0, width(), 1);
        painter.fillRect(line, sidebar::primary(pal, 0.15));
    }
};

} // namespace

HairlineSplitter::HairlineSplitter(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
    // Wide enough to grab; only its first pixel is drawn as the line.
    setHandleWidth(3);
}

QSplitterHandle *HairlineSplitter::createHandle() { return new HairlineHandle(orientation(), this); }

} // namespace kv
