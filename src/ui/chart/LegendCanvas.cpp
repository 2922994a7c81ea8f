#include "ui/chart/LegendCanvas.h"

#include "model/ChartFocus.h"
#include "model/Format.h"
#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kv {

namespace legend {

QList<QColor> chipColors(const QList<LegendEntry> &entries, const QStringList &tickers)
{
    QList<QColor> out;
    for (const std::optional<qsizetype> &position : colorPositions(entries, tickers))
        out.append(position ? Palette::seriesColor(*position) : QColor());
    return out;
}

QColor valueColour(double value, const QWidget *widget)
{
    return style::signText(value, style::secondary(widget), widget->palette());
}

bool fades(const QString &ticker, const QSet<QString> &pinned, const std::optional<QString> &hovered)
{
    return !pinned.isEmpty() && !pinned.contains(ticker) && hovered != ticker;
}

qreal rankTextSize(int rank)
{
    return rank < 100 ? 9 : 7;
}

qreal pulseOpacity(double seconds)
{
    return 0.35 + 0.65 * (0.5 + 0.5 * std::sin(4 * std::numbers::pi * seconds));
}

QList<QRectF> ringFrames(const QList<LegendEntry> &entries, const QList<ChipItem> &items,
                         const QSet<QString> &justAdded)
{
    QList<QRectF> out;
    if (justAdded.isEmpty())
        return out;
    for (const ChipItem &item : items) {
        const LegendEntry &entry = entries.at(item.entry);
        if (!entry.isBenchmark && justAdded.contains(entry.ticker))
            out.append(item.frame);
    }
    return out;
}

} // namespace legend

namespace {

// Draws a chip at `fade` (its opacity). Its texts take the fade in their
// colours rather than from the painter: text under a painter opacity below
// one is blended through Qt's thread pool, glyph by glyph.
void paintChip(QPainter &p, const QWidget *widget, const LegendEntry &entry, const ChipItem &item, QColor colour,
               bool pinned, qreal fade)
{
    const qreal outer = p.opacity();
    p.setOpacity(outer * fade);
    const auto faded = [fade](const QColor &c) { return style::withAlpha(c, fade); };
    if (!colour.isValid())
        colour = style::secondary(widget);
    // The tile and its rim come from the cached shapes: as paths, each
    // chip's would go through Qt's thread pool.
    const QRectF frame = item.frame;
    style::roundedRect(p, frame, 8, pinned ? style::withAlpha(colour, 0.14) : style::primary(widget, 0.035));

    p.save();
    p.setClipPath(continuousRoundedRect(frame, 8), Qt::IntersectClip);
    p.fillRect(QRectF(frame.left(), frame.top(), 3, frame.height()), colour);
    p.restore();

    const qreal w = pinned ? 1.5 : 1;
    style::roundedRect(p, frame, 8, Qt::NoBrush, pinned ? colour : style::primary(widget, 0.1), w);

    const qreal midY = frame.center().y();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(frame.left() + 7, midY - 8.5, 17, 17));
    p.setOpacity(outer);
    if (entry.rank) {
        p.setFont(style::font(legend::rankTextSize(*entry.rank), QFont::Bold));
        p.setPen(faded(Qt::white));
        p.drawText(QRectF(frame.left() + 15.5 - 12, midY - 8.5, 24, 17), Qt::AlignCenter,
                   QString::number(*entry.rank));
    }

    const qreal textX = frame.left() + 30;
    const QRectF line(textX, frame.top(), frame.right() - textX, frame.height());
    p.setFont(chipfont::ticker());
    p.setPen(faded(style::primary(widget)));
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, entry.ticker);
    if (entry.value) {
        p.setFont(chipfont::value());
        p.setPen(faded(legend::valueColour(*entry.value, widget)));
        p.drawText(line.adjusted(item.tickerWidth + ChipLayout::textGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   Format::percent(entry.value, true));
    }
}

} // namespace

LegendCanvas::LegendCanvas(ChartFocus &focus, QWidget *parent) : QWidget(parent), m_focus(focus)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_focus, &ChartFocus::pinnedChanged, this, &LegendCanvas::invalidate);
    // The hovered ticker only matters to the fading, that is while something is pinned.
    connect(&m_focus, &ChartFocus::hoveredChanged, this, [this] {
        if (!m_focus.pinned().isEmpty())
            invalidate();
    });
}

void LegendCanvas::setChips(const QList<LegendEntry> &entries, const QList<ChipItem> &items,
                            const QList<QColor> &colors)
{
    if (entries == m_entries && items == m_items && colors == m_colors)
        return;
    m_entries = entries;
    m_items = items;
    m_colors = colors;
    m_newChips = true;
    invalidate();
}

void LegendCanvas::invalidate()
{
    m_dirty = true;
    update();
}

void LegendCanvas::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        invalidate();
}

void LegendCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!holdsChips())
        invalidate();
}

bool LegendCanvas::holdsChips() const
{
    // Chips that stay where they were, all inside the last picture: it is
    // what a new one would be, and beyond it a new one is empty. A window
    // dragged wider redraws its legend only when the chips flow anew.
    if (m_dirty || m_image.isNull() || !m_building.isNull() || m_image.devicePixelRatio() != devicePixelRatioF())
        return false;
    const QRectF drawn(QPointF(), m_image.deviceIndependentSize()), now(rect());
    // A pinned chip's rim and the smoothing of its edge reach past its
    // frame; a new picture would hold what of them lies in its size.
    return std::all_of(m_items.cbegin(), m_items.cend(), [&](const ChipItem &item) {
        return drawn.contains(item.frame.adjusted(-2, -2, 2, 2) & now);
    });
}

namespace {
// A long legend drawn anew is drawn a slice at a time, so that a page full
// of chips never holds the GUI thread for long; a short one at once. A slice
// ends once its time is up, with at least one chip drawn. Slices follow on a
// timer, not at once after the events waiting: input and frames come between.
constexpr qsizetype sliceChips = 12;
constexpr qint64 sliceBudgetNs = 3'000'000;
constexpr int slicePauseMs = 1;
} // namespace

void LegendCanvas::render()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    m_building = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_building.setDevicePixelRatio(ratio);
    m_building.fill(Qt::transparent);
    m_dirty = false;
    m_next = 0;
    ++m_renders;
    // The last picture stays up while a long legend is drawn anew, a slice
    // at a time from the next turn on. New chips may replace a picture of
    // another size; a legend merely resized is drawn at once, so that its
    // chips never lag behind its size.
    const bool slices = m_items.size() > sliceChips && !m_image.isNull() && (m_newChips || fitsLastPicture());
    m_newChips = false;
    if (slices)
        continueLater();
    else
        renderSlice(false);
}

bool LegendCanvas::fitsLastPicture() const
{
    return !m_image.isNull() && m_image.size() == m_building.size()
           && m_image.devicePixelRatio() == m_building.devicePixelRatio();
}

void LegendCanvas::continueLater()
{
    QTimer::singleShot(slicePauseMs, Qt::PreciseTimer, this, [this, render = m_renders] {
        // Drawn afresh since: that render carries on by itself.
        if (render != m_renders || m_dirty || m_building.isNull())
            return;
        renderSlice(true);
        // The last whole picture stays up until the new one is complete.
        if (m_building.isNull())
            update();
    });
}

void LegendCanvas::renderSlice(bool sliced)
{
    QElapsedTimer clock;
    clock.start();
    {
        QPainter p(&m_building);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QSet<QString> &pinned = m_focus.pinned();
        const std::optional<QString> hovered = pinned.isEmpty() ? std::nullopt : m_focus.hovered();
        const qsizetype first = m_next;
        for (; m_next < m_items.size(); ++m_next) {
            if (sliced && m_next > first && clock.nsecsElapsed() > sliceBudgetNs)
                break;
            const ChipItem &item = m_items.at(m_next);
            const LegendEntry &entry = m_entries.at(item.entry);
            if (entry.isBenchmark)
                continue;
            p.save();
            paintChip(p, this, entry, item, m_colors.value(item.entry), pinned.contains(entry.ticker),
                      legend::fades(entry.ticker, pinned, hovered) ? 0.55 : 1.0);
            p.restore();
        }
    }
    if (m_next < m_items.size()) {
        continueLater();
        return;
    }
    m_image = std::exchange(m_building, QImage());
}

void LegendCanvas::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (m_dirty || (m_building.isNull() && m_image.devicePixelRatio() != devicePixelRatioF()))
        render();
    QPainter p(this);
    // The last whole picture, also while the next one is drawn.
    p.drawImage(QPointF(0, 0), m_image);
}

LegendAddedRing::LegendAddedRing(QWidget *parent) : QWidget(parent), m_frames(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frames->setInterval(16);
    connect(m_frames, &QTimer::timeout, this, [this] { update(); });
}

void LegendAddedRing::setRings(const QList<QRectF> &frames)
{
    if (frames == m_rings)
        return;
    m_rings = frames;
    // No ring, no timer.
    if (m_rings.isEmpty())
        m_frames->stop();
    else if (!m_frames->isActive())
        m_frames->start();
    update();
}

bool LegendAddedRing::animating() const
{
    return m_frames->isActive();
}

void LegendAddedRing::paintEvent(QPaintEvent *)
{
    if (m_rings.isEmpty())
        return;
    // An absolute clock: every ring pulses in step.
    const double seconds = double(QDateTime::currentMSecsSinceEpoch() % 86'400'000) / 1000.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style::withAlpha(Palette::brand(), legend::pulseOpacity(seconds)), 2));
    p.setBrush(Qt::NoBrush);
    for (const QRectF &frame : std::as_const(m_rings))
        p.drawPath(continuousRoundedRect(frame.adjusted(1, 1, -1, -1), 7));
}

} // namespace kv
