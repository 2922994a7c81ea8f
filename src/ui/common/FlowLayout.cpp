/*
 * Packs children into rows in one pass, arrange(), which heightForWidth, sizeHint and setGeometry
 * call with the content width, an unbounded width and the contents rect's width, so measured rows
 * and placed rows agree. The layout owns its items and deletes those it still holds when
 * destroyed; takeAt hands one back to the caller. Each spacing setter and each change to the items
 * calls invalidate so parents recompute.
 */
#include "ui/common/FlowLayout.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace kv {

FlowLayout::FlowLayout(qreal spacing, qreal lineSpacing, QWidget *parent)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    // Margins are set to zero here rather than taken from the style.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

void FlowLayout::setItemSpacing(qreal spacing)
{
    m_spacing = spacing;
    invalidate();
}

void FlowLayout::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    invalidate();
}

int FlowLayout::spacing() const
{
    // Fractional spacing is rounded for QLayout's integer interface, so 6.5 reads as 7.
    return qRound(m_spacing);
}

void FlowLayout::setSpacing(int spacing)
{
    setItemSpacing(spacing);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value gives nullptr past the end, which ends QLayout's walk over the items.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Children keep their size hints, so the layout asks for no extra room.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

QSize FlowLayout::idealSize(int index) const
{
    // An invalid hint such as (-1, -1) is clamped to a zero size.
    return m_items[index]->sizeHint().expandedTo(QSize(0, 0));
}

QSize FlowLayout::marginsSize() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

QList<FlowLayout::Row> FlowLayout::arrange(qreal width) const
{
    QList<Row> rows;
    Row row;
    qreal y = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->isEmpty())
            continue;
        const QSize size = idealSize(i);
        const qreal w = size.width();
        const qreal h = size.height();
        // With a row 100 wide, spacing 8 and a child 50 wide, the candidate is 158; at width 150
        // that child starts a new row.
        const qreal candidate = row.indices.isEmpty() ? w : row.width + m_spacing + w;
        // An empty row always takes its child, so an item wider than `width` sits alone on its row
        // and overflows.
        if (!row.indices.isEmpty() && candidate > width) {
            row.y = y;
            // Each closed row moves the next row's top down by its tallest child plus the line
            // spacing.
            y += row.height + m_lineSpacing;
            rows.append(row);
            row = Row{{i}, 0, w, h};
        } else {
            row.indices.append(i);
            row.width = candidate;
            row.height = std::max(row.height, h);
        }
    }
    if (!row.indices.isEmpty()) {
        row.y = y;
        rows.append(row);
    }
    return rows;
}

int FlowLayout::heightForWidth(int width) const
{
    // Rows are packed in the width left after the margins; the margins' height is added back after
    // rounding up.
    const QList<Row> rows = arrange(width - marginsSize().width());
    const qreal height = rows.isEmpty() ? 0 : rows.last().y + rows.last().height;
    return int(std::ceil(height)) + marginsSize().height();
}

QSize FlowLayout::sizeHint() const
{
    // An unbounded width keeps every child on one row, so the width is the sum of their widths and
    // gaps.
    const QList<Row> rows = arrange(std::numeric_limits<qreal>::infinity());
    qreal width = 0;
    for (const Row &row : rows)
        width = std::max(width, row.width);
    const qreal height = rows.isEmpty() ? 0 : rows.last().y + rows.last().height;
    return QSize(int(std::ceil(width)), int(std::ceil(height))) + marginsSize();
}

QSize FlowLayout::minimumSize() const
{
    // Any width will do (a child wider than the layout overflows); the height
    // for a given width comes from heightForWidth.
    int tallest = 0;
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items[i]->isEmpty())
            tallest = std::max(tallest, idealSize(i).height());
    return QSize(0, tallest) + marginsSize();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect bounds = contentsRect();
    for (const Row &row : arrange(bounds.width())) {
        qreal x = bounds.x();
        for (int i : row.indices) {
            const QSize size = idealSize(i);
            // Shorter children are centred in the row: a 20-high child in a 30-high row sits 5
            // lower.
            const qreal y = bounds.y() + row.y + (row.height - size.height()) * 0.5;
            // Only the position is rounded, while x keeps adding unrounded widths and spacing, so
            // rounding does not build up along a row.
            m_items[i]->setGeometry(QRect(QPoint(qRound(x), qRound(y)), size));
            x += size.width() + m_spacing;
        }
    }
}

} // namespace kv
