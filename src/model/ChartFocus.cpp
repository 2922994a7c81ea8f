/*
 * Keeps one page's pinned set, hovered ticker, last pinned ticker and hover and scroll flags. Each
 * change is reported by a signal, emitted only when a value really changes. The setters compare
 * before storing, through assign() or a set comparison. The actions toggle(), hover(), forget()
 * and reset() build the next state and pass it to those setters, so the signals and the pinned
 * callback fire from one place. focusedTicker() reads the combined state to pick one ticker.
 */
#include "model/ChartFocus.h"

#include <algorithm>

namespace kv {

namespace {
// Stores `value`; true when it differs from what was there.
template <class T>
bool assign(T &field, const T &value)
{
    // Lets setters skip their signal when a value is set again unchanged.
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

ChartFocus::ChartFocus(QObject *parent) : QObject(parent) {}

void ChartFocus::setPinned(const QSet<QString> &pinned)
{
    if (pinned == m_pinned)
        return;
    const QSet<QString> old = std::exchange(m_pinned, pinned);
    // Only one added ticker becomes lastPinned. When several are added at once, it is the first
    // met in QSet's order, which the set does not fix. A change that only removes tickers leaves
    // lastPinned as it was.
    for (const QString &ticker : std::as_const(m_pinned)) {
        if (!old.contains(ticker)) {
            setLastPinned(ticker);
            break;
        }
    }
    // Emitted after lastPinned is set, so listeners read the new one.
    emit pinnedChanged();
    // A copy: the callback may replace itself.
    if (const PinnedCallback callback = m_onPinnedChange)
        callback(m_pinned);
}

void ChartFocus::setHovered(const std::optional<QString> &ticker)
{
    if (assign(m_hovered, ticker))
        emit hoveredChanged();
}

void ChartFocus::setChartHovering(bool on)
{
    if (assign(m_chartHovering, on))
        emit chartHoveringChanged();
}

void ChartFocus::setHoverFromChart(bool on)
{
    if (assign(m_hoverFromChart, on))
        emit hoverFromChartChanged();
}

void ChartFocus::setScrolling(bool scrolling)
{
    // Every true call drops the hover again, but scrollStarted comes only on the change from false
    // to true; a false call only records the flag.
    const bool starts = scrolling && !m_isScrolling;
    m_isScrolling = scrolling;
    if (!scrolling)
        return;
    setHovered(std::nullopt);
    setChartHovering(false);
    if (starts)
        emit scrollStarted();
}

void ChartFocus::setLastPinned(const std::optional<QString> &ticker)
{
    if (assign(m_lastPinned, ticker))
        emit lastPinnedChanged();
}

QSet<QString> ChartFocus::highlighted() const
{
    QSet<QString> out = m_pinned;
    if (m_hovered)
        out.insert(*m_hovered);
    return out;
}

std::optional<QString> ChartFocus::focusedTicker() const
{
    if (m_hovered)
        return m_hovered;
    // A lastPinned ticker that has since been unpinned is passed over. "Smallest" uses QString's
    // ordering: pinned {"MSFT", "AAPL"} gives "AAPL".
    if (m_lastPinned && m_pinned.contains(*m_lastPinned))
        return m_lastPinned;
    if (m_pinned.isEmpty())
        return std::nullopt;
    return *std::min_element(m_pinned.cbegin(), m_pinned.cend());
}

void ChartFocus::toggle(const QString &ticker)
{
    QSet<QString> next = m_pinned;
    // remove() reports whether the ticker was there; if it was not, the ticker is pinned instead.
    if (!next.remove(ticker))
        next.insert(ticker);
    setPinned(next);
}

void ChartFocus::hover(const QString &ticker, bool on)
{
    // A hover is ignored while scrolling. Leaving clears the hover only if it is still this
    // ticker, so a late leave of an old ticker does not clear a newer hover.
    if (on) {
        if (!m_isScrolling)
            setHovered(ticker);
    } else if (m_hovered == ticker) {
        setHovered(std::nullopt);
    }
}

void ChartFocus::forget(const QString &ticker)
{
    QSet<QString> next = m_pinned;
    next.remove(ticker);
    setPinned(next);
    // lastPinned may still name the ticker; focusedTicker() skips it once it is no longer pinned.
    if (m_hovered == ticker)
        setHovered(std::nullopt);
}

void ChartFocus::reset()
{
    setPinned({});
    // Written even when already clear, so that readers settle.
    m_hovered.reset();
    emit hoveredChanged();
}

} // namespace kv
