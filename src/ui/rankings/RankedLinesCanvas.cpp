/*
 * A painted widget that draws a header, an optional benchmark line and a stack of lines, leaving
 * cell content and column geometry to hooks such as paintLine, headerCellRect and lineCellSpan. It
 * handles hover, clicks, tooltips, context menus, keyboard movement and sideways wheel scrolling.
 * Columns left of frozenWidth() stay put while the rest shift by m_scrollX; paintColumns paints
 * each part twice under clips, and toContent and toCanvas convert between the two coordinate
 * spaces. Painted lines are cached as images in m_pictures, keyed by line index with -1 for the
 * benchmark; the cache is cleared when widths, lines, pins, palette or visibility change, and a
 * timer draws a few off-screen lines ahead. HorizontalScroller hosts the canvas and keeps a
 * horizontal bar in step with scrollX, placed at the bottom of the visible part.
 */
#include "ui/rankings/RankedLinesCanvas.h"
#include "ui/common/Announcement.h"
#include "ui/common/KeyClaim.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/rankings/RankedLinesAccessible.h"

#include "model/ChartFocus.h"
#include "ui/common/Appearance.h"
#include "ui/common/HalfOpenRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PicturedScrollBar.h"
#include "ui/rankings/RankingsStyle.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace kv {

namespace {
// How far the frozen columns' shade falls on the scrolled ones.
constexpr qreal shadeWidth = 8;
} // namespace

namespace {
constexpr qreal padding = 4;
constexpr qreal dividerHeight = 1;
// Room the scrolled columns keep in a canvas narrower than its frozen ones.
constexpr qreal scrolledRoom = 120;
// Points per line of a wheel turn sideways.
constexpr qreal wheelStep = 20;
// Room a line's picture keeps above and below the line.
constexpr qreal pictureMargin = 1;
} // namespace

RankedLinesCanvas::RankedLinesCanvas(ChartFocus &focus, qreal rowHeight, QWidget *parent)
    : QWidget(parent), m_focus(focus), m_rowHeight(rowHeight)
{
    // Registers the accessible factories before any reader asks for this widget's interface.
    // Repeated calls do nothing.
    installRankingsAccessibility();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A single-shot timer that paintEvent restarts after painting any lines. It runs drawAhead
    // once the event loop comes back round.
    m_drawAhead = new QTimer(this);
    m_drawAhead->setSingleShot(true);
    connect(m_drawAhead, &QTimer::timeout, this, &RankedLinesCanvas::drawAhead);
    // Escape puts the keyboard's item away, before the window's Escape
    // (the legend's, which clears the pins) sees it.
    claimKeys(
        this, [this](const QKeyEvent &key) { return key.key() == Qt::Key_Escape && m_key.kind != Target::none; },
        [this](const QKeyEvent &) {
            setKeyTarget({});
            setHoverIndex(std::nullopt);
        });
    // Pins change how lines are painted, so every cached picture is dropped.
    connect(&m_focus, &ChartFocus::pinnedChanged, this, [this] {
        redrawLines();
        // Space pins the line under the keyboard, or a click or another
        // view pins one: say so of every line and cell read.
        a11y::tellChanges(this);
    });
}

std::optional<int> RankedLinesCanvas::hoveredLine() const
{
    // m_hover may still hold an index from before the lines shrank, so only an index within the
    // other lines counts.
    if (m_hover && *m_hover >= 0 && *m_hover < m_otherCount)
        return m_hover;
    return std::nullopt;
}

QRectF RankedLinesCanvas::headerRect() const { return {0, padding, qreal(width()), headerHeight()}; }

std::optional<QRectF> RankedLinesCanvas::benchmarkLineRect() const
{
    if (!m_benchmarkLine)
        return std::nullopt;
    // The benchmark row sits under the header and its 1-point divider.
    return QRectF(0, padding + headerHeight() + dividerHeight, width(), m_rowHeight);
}

qreal RankedLinesCanvas::stackTop() const
{
    // Example: padding 4, a header 30 high, the divider and a 36-point benchmark row put the first
    // other line at 71.
    return padding + headerHeight() + dividerHeight + (m_benchmarkLine ? m_rowHeight : 0);
}

QRectF RankedLinesCanvas::lineRect(int index) const
{
    return {0, stackTop() + index * m_rowHeight, qreal(width()), m_rowHeight};
}

// The height is rounded up so the last line and the bottom padding are never cut off.
int RankedLinesCanvas::contentHeight() const { return int(std::ceil(stackTop() + m_otherCount * m_rowHeight + padding)); }

int RankedLinesCanvas::wholeContentWidth() const
{
    // The columns' widths are fractions that add up to the width they were
    // fitted to; a rounding error above it is no pixel more.
    const qreal width = contentWidth();
    const qreal whole = std::round(width);
    // Example: 812.0000001 is fuzzily equal to 812 and stays 812, while 812.4 becomes 813.
    return int(qFuzzyCompare(width, whole) ? whole : std::ceil(width));
}

QSize RankedLinesCanvas::sizeHint() const { return {wholeContentWidth(), contentHeight()}; }

void RankedLinesCanvas::setMeasuredWidth(qreal width)
{
    // An unchanged width returns at once. Otherwise the cached pictures were drawn at the old
    // width and are dropped, and setScrollX re-clamps the scroll to the new maximum.
    if (width == m_measuredWidth)
        return;
    m_measuredWidth = width;
    m_pictures.clear();
    layoutChanged();
    setScrollX(m_scrollX);
    emit contentChanged();
    update();
}

qreal RankedLinesCanvas::frozenWidth() const
{
    // The frozen columns give up width so the scrolled ones keep at least 120. Example: a canvas
    // 300 wide with 250 of frozen columns freezes 180; a canvas under 120 wide freezes nothing.
    return std::max<qreal>(0, std::min(frozenColumnsWidth(), qreal(width()) - scrolledRoom));
}

qreal RankedLinesCanvas::maxScrollX() const { return std::max(0, wholeContentWidth() - width()); }

void RankedLinesCanvas::setScrollX(qreal x)
{
    // The scroll is rounded to whole points so translated pictures stay on whole pixels, and
    // clamped to the range. Nothing is emitted when the value is unchanged, which stops the scroll
    // bar's feedback from looping.
    x = std::clamp<qreal>(std::round(x), 0, maxScrollX());
    if (x == m_scrollX)
        return;
    m_scrollX = x;
    scrolledSideways();
    update();
    emit scrollXChanged(x);
}

QPointF RankedLinesCanvas::toContent(QPointF point) const
{
    // Points over the frozen columns are the same in both spaces.
    return point.x() < frozenWidth() ? point : point + QPointF(m_scrollX, 0);
}

QRectF RankedLinesCanvas::toCanvas(const QRectF &content) const
{
    const qreal frozen = frozenWidth();
    if (content.right() <= frozen)
        return content;
    // A rectangle that starts in the frozen part keeps its left edge, while a scrolled one is cut
    // at the frozen edge. Example: frozen 200, scroll 100 and content 250..350 give 200..250. A
    // rectangle scrolled fully under the frozen part ends with width 0.
    const qreal left = content.left() < frozen ? content.left() : std::max(frozen, content.left() - m_scrollX);
    const qreal right = std::max(left, content.right() - m_scrollX);
    return {left, content.top(), right - left, content.height()};
}

QRectF RankedLinesCanvas::contentLineRect(const QRectF &line) const
{
    // The line is stretched to the whole content width so its picture holds every column.
    return {0, line.top(), std::max<qreal>(width(), contentWidth()), line.height()};
}

void RankedLinesCanvas::ensureVisibleSideways(const QRectF &content)
{
    const qreal frozen = frozenWidth();
    // Frozen columns are always in view. Otherwise the scroll moves just far enough to show the
    // left edge or, failing that, the right edge.
    if (content.left() < frozen)
        return;
    if (content.left() < frozen + m_scrollX)
        setScrollX(content.left() - frozen);
    else if (content.right() > width() + m_scrollX)
        setScrollX(content.right() - width());
}

void RankedLinesCanvas::setLines(bool benchmarkLine, int otherCount)
{
    const bool changed = benchmarkLine != m_benchmarkLine || otherCount != m_otherCount;
    // The key's place and ticker are read before the counts change, while the indices still refer
    // to the old lines.
    const int keyPlace = placeOf(m_key);
    const QString keyTicker = m_lineTickers.value(keyPlace);
    m_benchmarkLine = benchmarkLine;
    m_otherCount = otherCount;
    m_pictures.clear();
    QStringList tickers;
    tickers.reserve(otherCount + 1);
    if (benchmarkLine)
        tickers.append(benchmarkTicker());
    for (int i = 0; i < otherCount; ++i)
        tickers.append(lineTicker(i));
    QStringList titles;
    for (int cell = 0; cell < headerCellCount(); ++cell)
        titles.append(headerTitle(cell));
    // Comparing titles and tickers with the previous call tells whether accessible objects already
    // handed out now stand for other items.
    const bool columnsChanged = titles != m_headerTitles;
    const bool linesChanged = tickers != m_lineTickers;
    m_lineTickers = std::move(tickers);
    m_headerTitles = std::move(titles);
    keepKeyOnItsTicker(keyPlace, keyTicker);
    if (changed) {
        // Minimum and maximum are both set to the content height, so layouts give the canvas
        // exactly its content height.
        setMinimumHeight(contentHeight());
        setMaximumHeight(contentHeight());
        updateGeometry();
        emit contentChanged();
    }
    // A row or column read before may stand for another ticker or period
    // now: the reader gets new objects, and hears where the keyboard is
    // when its object is one of them.
    const int renewFrom = columnsChanged ? 0 : linesChanged ? 1 : -1;
    if (renewFrom >= 0)
        a11y::renewItems(this, renewFrom);
    a11y::announceItemsChanged(this);
    // A header key keeps its object when only the lines changed, so it is announced only when the
    // columns changed.
    const bool keyRenewed = m_key.kind != Target::none && renewFrom >= 0
                            && (renewFrom == 0 || m_key.kind != Target::header);
    if (keyRenewed && hasFocus()) {
        a11y::announceFocus(this);
        showKeyTargetLater();
    }
    update();
}

int RankedLinesCanvas::placeOf(const Target &target) const
{
    switch (target.kind) {
    // A place counts the benchmark line as 0 and shifts the other lines by one when it is present.
    case Target::benchmark: return 0;
    case Target::line: return target.index + (m_benchmarkLine ? 1 : 0);
    default: return -1;
    }
}

RankedLinesCanvas::Target RankedLinesCanvas::lineAtPlace(int place, int cell) const
{
    if (m_benchmarkLine && place == 0)
        return {Target::benchmark, 0, cell};
    return {Target::line, place - (m_benchmarkLine ? 1 : 0), cell};
}

void RankedLinesCanvas::keepKeyOnItsTicker(int place, const QString &ticker)
{
    if (m_key.kind == Target::header) {
        // A header key past the new last header cell moves to that last cell, or to none when
        // there are no header cells.
        if (m_key.index >= headerCellCount())
            m_key = headerCellCount() > 0 ? Target{Target::header, headerCellCount() - 1} : Target{};
        return;
    }
    if (place < 0)
        return;
    const bool hoverOnKey = m_key.kind == Target::line && m_hover == m_key.index;
    // When keptPlace gives no place, the key is dropped. The cell is capped at the new last cell,
    // and a line without cells gives -1, the whole line.
    const std::optional<qsizetype> at = keptPlace(m_lineTickers, ticker, place);
    m_key = at ? lineAtPlace(int(*at), std::min(m_key.cell, lineCellCount() - 1)) : Target{};
    // A hover that was following the key moves with it.
    if (hoverOnKey)
        setHoverIndex(m_key.kind == Target::line ? std::optional(m_key.index) : std::nullopt);
}

void RankedLinesCanvas::redrawLines()
{
    m_pictures.clear();
    update();
}

void RankedLinesCanvas::setHoverIndex(std::optional<int> index)
{
    if (index == m_hover)
        return;
    const std::optional<int> old = std::exchange(m_hover, index);
    // Both the band that lost the hover and the one that gained it are repainted.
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

template <typename Part> void RankedLinesCanvas::paintColumns(QPainter &p, const QRectF &dirty, Part part)
{
    // Without sideways scroll, one unclipped pass suffices.
    if (m_scrollX == 0) {
        part();
        return;
    }
    const qreal frozen = frozenWidth();
    p.save();
    // The part is painted whole both times; the frozen clip and then the translated scrolled clip
    // decide what each pass shows.
    p.setClipRect(dirty & QRectF(0, dirty.top(), frozen, dirty.height()));
    part();
    p.restore();
    p.save();
    p.setClipRect(dirty & QRectF(frozen, dirty.top(), width() - frozen, dirty.height()));
    p.translate(-m_scrollX, 0);
    part();
    p.restore();
}

void RankedLinesCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF dirty = event->rect();
    const QRectF header = headerRect();
    // The header's test area includes the divider under it.
    if (dirty.intersects(header.adjusted(0, 0, 0, dividerHeight))) {
        paintColumns(p, dirty, [&] { paintHeader(p, contentLineRect(header)); });
        p.fillRect(QRectF(0, header.bottom(), width(), dividerHeight), style::primary(this, 0.12));
    }
    if (const auto bench = benchmarkLineRect(); bench && dirty.intersects(*bench))
        paintColumns(p, dirty, [&] {
            // The benchmark's picture is cached under key -1.
            paintPictured(p, -1, contentLineRect(*bench), [this](QPainter &q, const QRectF &r) { paintBenchmarkLine(q, r); });
        });
    // Only the lines in the dirty region.
    const qreal top = stackTop();
    // Example: stack top 71, rows 36 and a dirty region from 100 to 200 give first floor(29/36) =
    // 0 and last floor(129/36) = 3.
    const int first = std::max(0, int(std::floor((dirty.top() - top) / m_rowHeight)));
    const int last = std::min(m_otherCount - 1, int(std::floor((dirty.bottom() - top) / m_rowHeight)));
    // The cache is sized before any picture of this paint is made.
    if (last >= first)
        keepPictures(last - first + 1);
    for (int i = first; i <= last; ++i)
        paintColumns(p, dirty, [&] {
            paintPictured(p, i, contentLineRect(lineRect(i)), [this, i](QPainter &q, const QRectF &r) { paintLine(q, i, r); });
        });
    if (m_scrollX > 0) {
        // Where the scrolled columns pass under the frozen ones: a rule from
        // the header down, and a shade falling on the scrolled side.
        const qreal frozen = frozenWidth();
        // The rule and shade run from the header's top to the bottom of the last line.
        const QRectF edge(frozen, header.top(), 1, top + m_otherCount * m_rowHeight - header.top());
        QLinearGradient shade(frozen, 0, frozen + shadeWidth, 0);
        shade.setColorAt(0, QColor(0, 0, 0, Appearance::isDark(*this) ? 90 : 30));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(frozen, edge.top(), shadeWidth, edge.height()) & dirty, shade);
        // The rule sits one point left of the frozen edge, over the frozen side.
        p.fillRect(edge.translated(-1, 0) & dirty, style::primary(this, 0.25));
    }
    // The hover veil and the focus ring are painted over the pictures, so they never end up in the
    // cache.
    if (const auto hovered = hoveredLine())
        p.fillRect(lineRect(*hovered), rankingsstyle::hoverVeil(this));
    if (hasFocus() && m_key.kind != Target::none)
        if (const auto ring = targetRect(m_key))
            rankingsstyle::focusRing(p, *ring, this);
    if (last >= first)
        m_drawAhead->start();
}

void RankedLinesCanvas::keepPictures(int shown)
{
    // Twice what the window can show at once, so that a scroll back finds them.
    const qreal ratio = devicePixelRatioF();
    // At least what the window can show, plus two rows.
    const int rows = std::max(shown, int(std::ceil(window()->height() / m_rowHeight)) + 2);
    const qsizetype line = qsizetype(std::ceil(std::max<qreal>(width(), contentWidth()) * ratio))
                           * qsizetype(std::ceil((m_rowHeight + 2 * pictureMargin) * ratio)) * 4;
    // Each picture costs width × (row + 2 margins) × 4 bytes in device pixels. Example: width
    // 1000, row 36, ratio 2 gives 2000 × 76 × 4 = 608000 bytes. A window 800 high gives 25 rows,
    // so the limit is 2 × 26 × 608000.
    m_pictures.setMaxCost(2 * qsizetype(rows + 1) * line);
}

void RankedLinesCanvas::paintPictured(QPainter &p, int key, const QRectF &line, const DrawLine &draw)
{
    // A painter without a device is treated as ratio 1.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Between whole device pixels a copied picture would not match.
    if (ratio != std::round(ratio) || p.worldTransform().type() > QTransform::TxTranslate) {
        draw(p, line);
        return;
    }
    // None means the cache refused the picture, so the line is drawn directly.
    if (const QImage *image = picture(key, line, draw, &p, ratio))
        p.drawImage(QPointF(std::floor(line.left()), std::floor(line.top()) - pictureMargin), *image);
    else
        draw(p, line);
}

QImage *RankedLinesCanvas::picture(int key, const QRectF &line, const DrawLine &draw, const QPainter *like, qreal ratio)
{
    // The painter's hints, font and pen are remembered so drawAhead, which has no painter, draws
    // pictures that match the last paint.
    if (like) {
        m_pictureHints = like->renderHints();
        m_pictureFont = like->font();
        m_picturePen = like->pen();
    }
    QImage *kept = m_pictures.object(key);
    // A picture drawn at another device pixel ratio, such as after a move to another screen, is
    // drawn again.
    if (kept && kept->devicePixelRatio() == ratio)
        return kept;
    // The picture starts on a whole pixel, with a pixel to spare above and
    // below for smoothed edges; the line keeps its place inside it.
    const QPointF origin(std::floor(line.left()), std::floor(line.top()) - pictureMargin);
    // Example: a line from 71.3 to 107.3 at ratio 2 has its origin at 70 and a picture ceil(38.3 ×
    // 2) = 77 pixels high.
    const QSize size(int(std::ceil((line.right() - origin.x()) * ratio)),
                     int(std::ceil((line.bottom() + pictureMargin - origin.y()) * ratio)));
    auto made = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    made->setDevicePixelRatio(ratio);
    made->fill(Qt::transparent);
    {
        QPainter q(made.get());
        q.setRenderHints(m_pictureHints);
        q.setFont(m_pictureFont);
        q.setPen(m_picturePen);
        q.translate(-origin);
        draw(q, line);
    }
    const qsizetype cost = made->sizeInBytes();
    kept = made.get();
    // QCache::insert deletes an object that costs more than the cache holds and returns false. The
    // caller then gets null and draws directly.
    return m_pictures.insert(key, made.release(), cost) ? kept : nullptr;
}

void RankedLinesCanvas::drawAhead()
{
    const qreal ratio = devicePixelRatioF();
    const QRect seen = visibleRegion().boundingRect();
    // Skipped when nothing shows or the ratio is fractional, since paintPictured would not use
    // pictures then.
    if (!isVisible() || seen.isEmpty() || m_otherCount == 0 || ratio != std::round(ratio))
        return;
    const qreal top = stackTop();
    const int first = std::max(0, int(std::floor((seen.top() - top) / m_rowHeight)));
    const int last = std::min(m_otherCount - 1, int(std::floor((seen.bottom() - top) / m_rowHeight)));
    // A wheel notch shows about two more lines; a few pictures a turn keep
    // each turn short.
    constexpr int ahead = 3, perTurn = 2;
    int drawn = 0;
    // Lines are tried nearest first, alternating below and above: last+1, first-1, last+2, and so
    // on.
    for (int step = 1; step <= ahead; ++step)
        for (const int i : {last + step, first - step}) {
            if (i < 0 || i >= m_otherCount || m_pictures.contains(i))
                continue;
            // After two pictures the timer starts again, so the rest wait for a later turn of the
            // event loop.
            if (drawn == perTurn) {
                m_drawAhead->start();
                return;
            }
            picture(i, contentLineRect(lineRect(i)), [this, i](QPainter &q, const QRectF &r) { paintLine(q, i, r); },
                    nullptr, ratio);
            ++drawn;
        }
}

// --- Pointer ----------------------------------------------------------------

RankedLinesCanvas::Target RankedLinesCanvas::targetAt(QPointF point) const
{
    // Half-open tests give a point on a shared edge to only one rectangle.
    const auto inside = [](const QRectF &r, QPointF q) { return containsHalfOpen(r, q); };
    const QPointF content = toContent(point);
    // Header cells are tested in content coordinates; line rectangles span the whole width, so
    // they are tested in canvas coordinates.
    for (int cell = 0; cell < headerCellCount(); ++cell)
        if (inside(headerCellRect(cell), content))
            return {Target::header, cell};
    if (const auto bench = benchmarkLineRect(); bench && inside(*bench, point))
        return {Target::benchmark, 0};
    // Only the hovered line is a target, so a click relies on mouseMoveEvent having set the hover
    // first.
    if (const auto hovered = hoveredLine(); hovered && inside(lineRect(*hovered), point))
        return {Target::line, *hovered};
    return {};
}

std::optional<QRectF> RankedLinesCanvas::targetRect(const Target &target) const
{
    switch (target.kind) {
    case Target::header:
        return target.index < headerCellCount() ? std::optional(toCanvas(headerCellRect(target.index)))
                                                : std::nullopt;
    case Target::benchmark:
    case Target::line: {
        const std::optional<QRectF> line = target.kind == Target::benchmark ? benchmarkLineRect()
                                           : target.index < m_otherCount ? std::optional(lineRect(target.index))
                                                                         : std::nullopt;
        // A cell of -1, or one past the last cell, gives the whole line.
        if (!line || target.cell < 0 || target.cell >= lineCellCount())
            return line;
        const QRectF span = toCanvas(lineCellSpan(target.cell));
        return QRectF(span.left(), line->top(), span.width(), line->height());
    }
    case Target::none:
        break;
    }
    return std::nullopt;
}

void RankedLinesCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const qreal y = point.y() - stackTop();
    // While m_focus reports scrolling, or when the pointer is outside the stack of lines, nothing
    // is hovered.
    if (m_focus.isScrolling() || y < 0 || y > m_otherCount * m_rowHeight || point.x() < 0 || point.x() >= width()) {
        setHoverIndex(std::nullopt);
    } else {
        setHoverIndex(int(y / m_rowHeight));
        pointerInLines(QPointF(toContent(point).x(), y));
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
    // Only a left press records a target.
    m_pressed = event->button() == Qt::LeftButton ? targetAt(event->position()) : Target{};
    // A click on a line leaves the keyboard there, the whole line: the
    // arrows go on from it, and a reader hears it as the view takes focus.
    const bool onLine = m_pressed.kind == Target::line || m_pressed.kind == Target::benchmark;
    // The key covers the whole line, with the default cell, not the cell that was clicked.
    const Target key = onLine ? Target{m_pressed.kind, m_pressed.index} : Target{};
    if (!(key == m_key)) {
        // The old ring's area and the new one's are both repainted.
        if (const auto old = targetRect(m_key))
            update(old->toAlignedRect());
        m_key = key;
        if (const auto now = targetRect(m_key))
            update(now->toAlignedRect());
        if (hasFocus())
            a11y::announceFocus(this);
    }
    QWidget::mousePressEvent(event);
}

void RankedLinesCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const Target pressed = std::exchange(m_pressed, Target{});
    // The target activates only when the release lands on the same target as the press, so
    // dragging off cancels.
    if (event->button() == Qt::LeftButton && pressed.kind != Target::none && targetAt(event->position()) == pressed)
        activate(pressed);
    QWidget::mouseReleaseEvent(event);
}

void RankedLinesCanvas::activate(const Target &target)
{
    switch (target.kind) {
    case Target::header: {
        activateHeaderCell(target.index);
        // Nothing moves under the keyboard: say what the lines follow now.
        if (const SortedBy sorted = sortedBy(); sorted.cell >= 0)
            a11y::announce(this, sortedTitle(headerTitle(sorted.cell), sorted.ascending));
        break;
    }
    case Target::benchmark:
        m_focus.toggle(benchmarkTicker());
        break;
    case Target::line:
        // The index is checked because the target may come from a key set before the lines shrank.
        if (target.index < m_otherCount)
            m_focus.toggle(lineTicker(target.index));
        break;
    case Target::none:
        break;
    }
}

void RankedLinesCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    // A keyboard-raised menu opens for the key's line.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        keyboardMenu();
        return;
    }
    const Target target = targetAt(event->pos());
    // The benchmark line has no menu.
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
            // A benchmark target comes only from an existing benchmark rectangle, so this
            // dereference has a value.
            area = *benchmarkLineRect();
        } else if (target.kind == Target::line) {
            text = lineTooltip(target.index, toContent(help->pos()));
            area = toCanvas(tooltipRect(target.index, toContent(help->pos())));
        }
        // An empty text hides any tooltip and ignores the event. The event is reported handled
        // either way.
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

// The tooltip stays while the pointer is anywhere on the line, across every column.
QRectF RankedLinesCanvas::tooltipRect(int index, QPointF) const { return contentLineRect(lineRect(index)); }

// --- Keyboard ---------------------------------------------------------------

void RankedLinesCanvas::setKeyTarget(Target target)
{
    if (const auto old = targetRect(m_key))
        update(old->toAlignedRect());
    m_key = target;
    // The reader is told even when the new target is none.
    a11y::announceFocus(this);
    const auto now = targetRect(m_key);
    if (!now)
        return;
    update(now->toAlignedRect());
    // A line under the key also takes the hover, so the veil marks it.
    if (m_key.kind == Target::line)
        setHoverIndex(m_key.index);
    showKeyTarget();
}

void RankedLinesCanvas::showKeyTarget()
{
    const auto now = targetRect(m_key);
    if (!now)
        return;
    // Only a header cell or a single cell scrolls sideways; a whole line keeps the current scroll.
    if (m_key.kind == Target::header)
        ensureVisibleSideways(headerCellRect(m_key.index));
    else if (m_key.cell >= 0)
        ensureVisibleSideways(lineCellSpan(m_key.cell));
    // Bring it into view in every scroller around.
    m_keyScrolling = true;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget())
            continue;
        const QRectF r(mapTo(area->widget(), now->topLeft()), now->size());
        // Each enclosing scroll area keeps its horizontal value and centres the target vertically,
        // with half its height plus 8 as margin. m_keyScrolling stops followScrolling from
        // clearing the hover meanwhile.
        area->ensureVisible(area->horizontalScrollBar()->value(), int(r.center().y()), 0, int(r.height() / 2) + 8);
    }
    m_keyScrolling = false;
}

void RankedLinesCanvas::showKeyTargetLater()
{
    // std::exchange returns the old flag, so calls made while one is pending merge into it.
    if (std::exchange(m_showKeyPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_showKeyPending = false;
        // Lines added or gone, here or above, move the line: lay the page
        // out first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (hasFocus())
            showKeyTarget();
    });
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
    // The search uses kind and index alone, since the column entries carry the default cell. A key
    // that is not found, such as none, goes to the first place.
    const qsizetype at = column.indexOf(Target{m_key.kind, m_key.index});
    const qsizetype next = at < 0 ? 0 : std::clamp<qsizetype>(at + step, 0, column.size() - 1);
    Target target = column.at(next);
    // Along a column of cells, the keyboard stays in its column.
    if (target.kind != Target::header && m_key.kind != Target::header)
        target.cell = m_key.cell;
    setKeyTarget(target);
}

void RankedLinesCanvas::moveCell(int step)
{
    const int last = lineCellCount() - 1;
    // Left from the first cell goes to -1, the whole row; Left from -1 stays there; Right stops at
    // the last cell. Example: with 5 cells, Right from 4 stays 4 and nothing repaints.
    const int cell = step < 0 ? (m_key.cell <= 0 ? -1 : m_key.cell - 1) : std::min(m_key.cell + 1, last);
    if (cell != m_key.cell)
        setKeyTarget({m_key.kind, m_key.index, cell});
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
        // A page is about 300 points of rows: with rows of 36 that is 8 lines, and never fewer
        // than 1.
        const int page = std::max(1, int(300 / m_rowHeight));
        moveKey(event->key() == Qt::Key_PageUp ? -page : page);
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_key.kind == Target::header) {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            // On the header row, Left and Right move between header cells and stop at both ends.
            setKeyTarget({Target::header, std::clamp(m_key.index + step, 0, headerCellCount() - 1)});
            return;
        }
        moveCell(event->key() == Qt::Key_Left ? -1 : 1);
        return;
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
        // The menu key alone, or Shift with F10, opens the key line's menu; otherwise the key
        // falls through.
        if ((event->key() == Qt::Key_Menu || event->modifiers() & Qt::ShiftModifier) && keyboardMenu())
            return;
        break;
    default:
        break;
    }
    // Unhandled keys go on to QWidget, and from there to the parent.
    QWidget::keyPressEvent(event);
}

void RankedLinesCanvas::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Focus that arrives by keyboard starts at the top. A mouse press sets the key itself, so
    // mouse focus adds nothing here.
    if (m_key.kind == Target::none && isKeyboardFocusReason(event->reason()))
        moveKey(0);
    else if (m_key.kind != Target::none)
        a11y::announceFocus(this); // back where it was: that row, not only the table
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
    setMeasuredWidth(width());
    // setMeasuredWidth returns early when the width is unchanged, so the clamp and
    // scrolledSideways are repeated here.
    setScrollX(m_scrollX);
    scrolledSideways();
}

void RankedLinesCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followScrolling();
}

void RankedLinesCanvas::hideEvent(QHideEvent *event)
{
    // Behind the other tab, or with the page gone: the pictures go too.
    m_pictures.clear();
    QWidget::hideEvent(event);
}

void RankedLinesCanvas::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        // Palette, style and font changes alter how lines look, so the cached pictures go.
        redrawLines();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void RankedLinesCanvas::followScrolling()
{
    // The page scrolling under a still pointer leaves no line hovered.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area)
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        // Each bar is connected once; the list persists across show events, which call this again.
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
    : QWidget(parent), m_canvas(canvas), m_bar(new PicturedScrollBar(Qt::Horizontal, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    canvas->setParent(this);
    canvas->setAutoFillBackground(false);
    m_bar->setObjectName(QStringLiteral("sidewaysBar"));
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->hide();
    connect(canvas, &RankedLinesCanvas::contentChanged, this, &HorizontalScroller::refit);
    // The bar and the canvas follow each other. Both setters act only on a changed value, so the
    // loop stops after one round.
    connect(canvas, &RankedLinesCanvas::scrollXChanged, m_bar, [this](qreal x) { m_bar->setValue(int(x)); });
    connect(m_bar, &QScrollBar::valueChanged, canvas, [this](int value) { m_canvas->setScrollX(value); });
    refit();
}

QScrollBar *HorizontalScroller::scrollBar() const { return m_bar; }

QSize HorizontalScroller::sizeHint() const { return {400, height()}; }

QSize HorizontalScroller::minimumSizeHint() const { return {100, height()}; }

void HorizontalScroller::refit()
{
    // Before the first layout the width is 0, so 900 stands in for the available width.
    const int available = width() > 0 ? width() : 900;
    const int height = m_canvas->contentHeight();
    m_canvas->setGeometry(0, 0, available, height);
    const int range = int(m_canvas->maxScrollX());
    const int frozen = int(m_canvas->frozenWidth());
    m_bar->setRange(0, range);
    // A page is the width the scrolled columns get.
    m_bar->setPageStep(std::max(1, available - frozen));
    m_bar->setSingleStep(int(wheelStep));
    m_bar->setValue(int(m_canvas->scrollX()));
    // Room under the last line for the bar, so that it covers no line there.
    const int bar = range > 0 ? m_bar->sizeHint().height() : 0;
    setFixedHeight(height + bar);
    placeBar();
}

void HorizontalScroller::placeBar()
{
    if (m_canvas->maxScrollX() <= 0) {
        m_bar->hide();
        return;
    }
    // The part of this widget that the window shows: every ancestor clips.
    const QWidget *top = window();
    const QPoint origin = mapTo(top, QPoint(0, 0));
    QRect shown(origin, size());
    // The shown part is cut by every ancestor up to the window and then by the window itself.
    for (const QWidget *w = parentWidget(); w && w != top; w = w->parentWidget())
        shown &= QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    shown &= top->rect();
    const int barHeight = m_bar->sizeHint().height();
    const int lowest = height() - barHeight;
    int y = lowest;
    if (!shown.isEmpty()) {
        // Never over the header.
        const int highest = std::min(lowest, int(std::ceil(m_canvas->stackTop())));
        // The bar follows the bottom of the visible part, clamped between the stack's top and its
        // own lowest place. Example: only the top 200 showing puts the bar at 200 minus its
        // height.
        y = std::clamp(shown.bottom() + 1 - origin.y() - barHeight, highest, lowest);
    }
    const int frozen = int(m_canvas->frozenWidth());
    // The bar starts at the frozen edge, so it spans only the scrolled columns.
    m_bar->setGeometry(frozen, y, width() - frozen, barHeight);
    m_bar->show();
    m_bar->raise();
}

void HorizontalScroller::watchAncestors()
{
    // Every ancestor up to and including the window is filtered once each, so moves and resizes
    // anywhere above reach placeBar.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (!m_watched.contains(w)) {
            m_watched.append(w);
            w->installEventFilter(this);
        }
        if (w->isWindow())
            break;
    }
}

bool HorizontalScroller::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // The page scrolled or laid itself out again: the visible part moved.
        placeBar();
        break;
    default:
        break;
    }
    // The filter only watches and never consumes the event.
    return QWidget::eventFilter(watched, event);
}

void HorizontalScroller::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width change refits the canvas and the range; a height-only change just moves the bar.
    if (event->size().width() != event->oldSize().width())
        refit();
    else
        placeBar();
}

void HorizontalScroller::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchAncestors();
    refit();
}

void RankedLinesCanvas::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    const bool across = std::abs(angle.x()) > std::abs(angle.y());
    // A turn is sideways when its horizontal part dominates, or when Shift is held with a vertical
    // part.
    const bool sideways = across || ((event->modifiers() & Qt::ShiftModifier) && angle.y() != 0);
    if (!sideways || maxScrollX() <= 0) {
        // An ignored event goes on to the enclosing page, which scrolls vertically.
        event->ignore();  // on to the page
        return;
    }
    qreal delta = 0;
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        delta = (across ? angle.x() : angle.y()) / 120.0 * QApplication::wheelScrollLines() * wheelStep;
    setScrollX(m_scrollX - delta);
    event->accept();
}

} // namespace kv
