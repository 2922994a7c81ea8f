#include "ui/page/EmptyStateSymbol.h"

#include "ui/common/SymbolIcon.h"

#include <QPainter>

namespace kv {

EmptyStateSymbol::EmptyStateSymbol(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name))
{
    setFixedSize(sizeHint());
}

void EmptyStateSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.45);
    // A symbol without a drawing of its own shows as the warning triangle.
    Symbol::paint(painter, Symbol::has(m_name) ? QStringView(m_name) : u"exclamationmark.triangle.fill", QRectF(rect()),
                  colour);
}

} // namespace kv
