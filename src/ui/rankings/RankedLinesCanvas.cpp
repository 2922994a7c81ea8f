#include "ui/rankings/RankedLinesCanvas.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/rankings/RankedLinesAccessible.h"

#include "model/ChartFocus.h"
#include "ui/common/HalfOpenRect.h"
#include "ui/common/PageStyle.h"
#include "ui/rankings/RankingsStyle.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace kv {

namespace {
constexpr qreal padding = 4;
constexpr qreal dividerHeight = 1;
} // namespace

RankedLinesCanvas::RankedLinesCanvas(ChartFocus &focus, qreal rowHeight, QWidget *parent)
    : QWidget(parent), m_focus(focus), m_rowHeight(rowHeight)
{
    installRankingsAccessibility();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_focus, &ChartFocus::pinnedChanged, this, qOverload<>(&QWidget::update));
}

std::optional<int> RankedLinesCanvas::hoveredLine() const
{
    if (m_hover && *m_hover >= 0 && *m_hover < m_otherCount)
        return m_hover;
    return std::nullopt;
}

QRectF RankedLinesCanvas::headerRect() const { return {0, padding, qreal(width()), headerHeight()}; }

std::optional<QRectF> RankedLinesCanvas::benchmarkLineRect() const
{
    if (!m_benchmarkLine)
        return std::nullopt;
    return QRectF(0, padding + headerHeight() + dividerHeight, width(), m_rowHeight);
}

qreal RankedLinesCanvas::stackTop() const
{
    return padding + headerHeight() + dividerHeight + (m_benchmarkLine ? m_rowHeight : 0);
}

QRectF RankedLinesCanvas::lineRect(int index) const
{
    return {0, stackTop() + index * m_rowHeight, qreal(width()), m_rowHeight};
}

int RankedLinesCanvas::contentHeight() const { return int(std::ceil(stackTop() + m_otherCount * m_rowHeight + padding)); }

QSize RankedLinesCanvas::sizeHint() const { return {int(std::ceil(contentWidth())), contentHeight()}; }

void RankedLinesCanvas::setMeasuredWidth(qreal width)
{
    if (width == m_measuredWidth)
        return;
    m_measuredWidth = width;
    layoutChanged();
    emit contentChanged();
    update();
}

void RankedLinesCanvas::setLines(bool benchmarkLine, int otherCount)
{
    const bool changed = benchmarkLine != m_benchmarkLine || otherCount != m_otherCount;
    m_benchmarkLine = benchmarkLine;
    m_otherCount = otherCount;
    if (m_key.kind == Target::benchmark && !benchmarkLine)
        m_key = {};
    if (m_key.kind == Target::line && m_key.index >= otherCount)
        m_key = otherCount > 0 ? Target{Target::line, otherCount - 1} : Target{};
    if (changed) {
        setMinimumHeight(contentHeight());
        setMaximumHeight(contentHeight());
        updateGeometry();
        emit contentChanged();
    }
    a11y::announceItemsChanged(this);
    update();
}

void RankedLinesCanvas::setHoverIndex(std::optional<int> index)
{
    if (index == m_hover)
        return;
    const std::optional<int> old = std::exchange(m_hover, index);
    updateBand(old);
    updateBand(m_hover);
    emit hoverIndexChanged();
}

void RankedLinesCanvas::updateBand(std::optional<int> index)
{
    if (index && *index >= 0 && *index < m_otherCount)
        update(lineRect(*index).toAlignedRect().adjusted(0, -1, 0, 1));
}

// --- Painting ---------------------------------------------------------------

void RankedLinesCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF dirty = event->rect();
    const QRectF header = headerRect();
    if (dirty.intersects(header.adjusted(0, 0, 0, dividerHeight))) {
        paintHeader(p, header);
        p.fillRect(QRectF(0, header.bottom(), width(), dividerHeight), style::primary(this, 0.12));
    }
    if (const auto bench = benchmarkLineRect(); bench && dirty.intersects(*bench))
        paintBenchmarkLine(p, *bench);
    // Only the lines in the dirty region.
    const qreal top = stackTop();
    const int first = std::max(0, int(std::floor((dirty.top() - top) / m_rowHeight)));
    const int last = std::min(m_otherCount - 1, int(std::floor((dirty.bottom() - top) / m_rowHeight)));
    for (int i = first; i <= last; ++i)
        paintLine(p, i, lineRect(i));
    if (const auto hovered = hoveredLine())
        p.fillRect(lineRect(*hovered), style::primary(this, 0.06));
    if (hasFocus() && m_key.kind != Target::none)
        if (const auto ring = targetRect(m_key))
            rankingsstyle::focusRing(p, *ring, this);
}

// --- Pointer ----------------------------------------------------------------

RankedLinesCanvas::Target RankedLinesCanvas::targetAt(QPointF point) const
{
    const auto inside = [](const QRectF &r, QPointF q) { return containsHalfOpen(r, q); };
    for (int cell = 0; cell < headerCellCount(); ++cell)
        if (inside(headerCellRect(cell), point))
            return {Target::header, cell};
    if (const auto bench = benchmarkLineRect(); bench && inside(*bench, point))
        return {Target::benchmark, 0};
    if (const auto hovered = hoveredLine(); hovered && inside(lineRect(*hovered), point))
        return {Target::line, *hovered};
    return {};
}

std::optional<QRectF> RankedLinesCanvas::targetRect(const Target &target) const
{
    switch (target.kind) {
    case Target::header:
        return target.index < headerCellCount() ? std::optional(headerCellRect(target.index)) : std::nullopt;
    case Target::benchmark:
        return benchmarkLineRect();
    case Target::line:
        return target.index < m_otherCount ? std::optional(lineRect(target.index)) : std::nullopt;
    case Target::none:
        break;
    }
    return std::nullopt;
}

void RankedLinesCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const qreal y = point.y() - stackTop();
    if (m_focus.isScrolling() || y < 0 || y > m_otherCount * m_rowHeight || point.x() < 0 || point.x() >= width()) {
        setHoverIndex(std::nullopt);
    } else {
        setHoverIndex(int(y / m_rowHeight));
        pointerInLines(QPointF(point.x(), y));
    }
    QWidget::mouseMoveEvent(event);
}

void RankedLinesCanvas::leaveEvent(QEvent *event)
{
    // Moving onto a child (a link button) is no leaving.
    if (!childAt(mapFromGlobal(QCursor::pos())))
        setHoverIndex(std::nullopt);
    QWidget::leaveEvent(event);
}

void RankedLinesCanvas::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? targetAt(event->position()) : Target{};
    if (m_key.kind != Target::none) {
        m_key = {};
        update();
    }
    QWidget::mousePressEvent(event);
}

void RankedLinesCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const Target pressed = std::exchange(m_pressed, Target{});
    if (event->button() == Qt::LeftButton && pressed.kind != Target::none && targetAt(event->position()) == pressed)
        activate(pressed);
    QWidget::mouseReleaseEvent(event);
}

void RankedLinesCanvas::activate(const Target &target)
{
    switch (target.kind) {
    case Target::header:
        activateHeaderCell(target.index);
        break;
    case Target::benchmark:
        m_focus.toggle(benchmarkTicker());
        break;
    case Target::line:
        if (target.index < m_otherCount)
            m_focus.toggle(lineTicker(target.index));
        break;
    case Target::none:
        break;
    }
}

void RankedLinesCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        keyboardMenu();
        return;
    }
    const Target target = targetAt(event->pos());
    if (target.kind == Target::line)
        showLineMenu(target.index, event->globalPos());
}

bool RankedLinesCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Target target = targetAt(help->pos());
        QString text;
        QRectF area;
        if (target.kind == Target::benchmark) {
            text = benchmarkTicker() + QStringLiteral(" is this list's benchmark. Click to highlight it on the chart.");
            area = *benchmarkLineRect();
        } else if (target.kind == Target::line) {
            text = lineTooltip(target.index, help->pos());
            area = tooltipRect(target.index, help->pos());
        }
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), rankingsstyle::tooltip(text), this, area.toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}

QRectF RankedLinesCanvas::tooltipRect(int index, QPointF) const { return lineRect(index); }

// --- Keyboard ---------------------------------------------------------------

void RankedLinesCanvas::setKeyTarget(Target target)
{
    if (const auto old = targetRect(m_key))
        update(old->toAlignedRect());
    m_key = target;
    a11y::announceFocus(this);
    const auto now = targetRect(m_key);
    if (!now)
        return;
    update(now->toAlignedRect());
    if (m_key.kind == Target::line)
        setHoverIndex(m_key.index);
    // Bring it into view in every scroller around.
    m_keyScrolling = true;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget())
            continue;
        const QRectF r(mapTo(area->widget(), now->topLeft()), now->size());
        if (qobject_cast<HorizontalScroller *>(area)) {
            if (m_key.kind == Target::header)
                area->ensureVisible(int(r.center().x()), 0, int(r.width() / 2) + 10, 0);
        } else {
            area->ensureVisible(area->horizontalScrollBar()->value(), int(r.center().y()), 0, int(r.height() / 2) + 8);
        }
    }
    m_keyScrolling = false;
}

void RankedLinesCanvas::moveKey(int step)
{
    // The keyboard's places from top to bottom: the header, the benchmark line, the lines.
    QList<Target> column;
    if (headerCellCount() > 0)
        column.append({Target::header, m_key.kind == Target::header ? m_key.index : 0});
    if (m_benchmarkLine)
        column.append({Target::benchmark, 0});
    for (int i = 0; i < m_otherCount; ++i)
        column.append({Target::line, i});
    if (column.isEmpty())
        return;
    const qsizetype at = column.indexOf(m_key);
    const qsizetype next = at < 0 ? 0 : std::clamp<qsizetype>(at + step, 0, column.size() - 1);
    setKeyTarget(column.at(next));
}

bool RankedLinesCanvas::keyboardMenu()
{
    if (m_key.kind != Target::line || m_key.index >= m_otherCount)
        return false;
    showLineMenu(m_key.index, mapToGlobal(lineRect(m_key.index).center().toPoint()));
    return true;
}

void RankedLinesCanvas::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The first arrow key starts at the top.
    if (m_key.kind == Target::none && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left
                                       || key == Qt::Key_Right)) {
        moveKey(0);
        return;
    }
    switch (key) {
    case Qt::Key_Up:
        moveKey(-1);
        return;
    case Qt::Key_Down:
        moveKey(1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = std::max(1, int(300 / m_rowHeight));
        moveKey(event->key() == Qt::Key_PageUp ? -page : page);
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_key.kind == Target::header) {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            setKeyTarget({Target::header, std::clamp(m_key.index + step, 0, headerCellCount() - 1)});
            return;
        }
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_key.kind != Target::none) {
            activate(m_key);
            return;
        }
        break;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        if ((event->key() == Qt::Key_Menu || event->modifiers() & Qt::ShiftModifier) && keyboardMenu())
            return;
        break;
    case Qt::Key_Escape:
        if (m_key.kind != Target::none) {
            setKeyTarget({});
            setHoverIndex(std::nullopt);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void RankedLinesCanvas::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_key.kind == Target::none && isKeyboardFocusReason(event->reason()))
        moveKey(0);
    update();
}

void RankedLinesCanvas::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// --- Size and scrolling -------------------------------------------------------

void RankedLinesCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!qobject_cast<HorizontalScroller *>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
        setMeasuredWidth(width());
}

void RankedLinesCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followScrolling();
}

void RankedLinesCanvas::followScrolling()
{
    // The page scrolling under a still pointer leaves no line hovered.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area || qobject_cast<HorizontalScroller *>(area))
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        if (m_followed.contains(bar))
            continue;
        m_followed.append(bar);
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_keyScrolling)
                setHoverIndex(std::nullopt);
        });
    }
}

HorizontalScroller::HorizontalScroller(RankedLinesCanvas *canvas, QWidget *parent)
    : QScrollArea(parent), m_canvas(canvas)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setWidget(canvas);
    canvas->setAutoFillBackground(false);
    connect(canvas, &RankedLinesCanvas::contentChanged, this, &HorizontalScroller::refit);
    refit();
}

QSize HorizontalScroller::sizeHint() const { return {400, height()}; }

QSize HorizontalScroller::minimumSizeHint() const { return {100, height()}; }

void HorizontalScroller::refit()
{
    const int available = viewport()->width() > 0 ? width() : 900;
    m_canvas->setMeasuredWidth(available);
    const int content = int(std::ceil(m_canvas->contentWidth()));
    const int height = m_canvas->contentHeight();
    m_canvas->resize(std::max(available, content), height);
    const int bar = content > available ? horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(height + bar);
}

void HorizontalScroller::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    refit();
}

void HorizontalScroller::wheelEvent(QWheelEvent *event)
{
    if (std::abs(event->angleDelta().y()) > std::abs(event->angleDelta().x())) {
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
}

} // namespace kv
