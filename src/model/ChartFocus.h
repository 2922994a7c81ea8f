#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

// The hover-and-pin state of one comparison page, shared by its chart,
// legend, tables and export card. Main thread only.
class ChartFocus : public QObject {
    Q_OBJECT

public:
    using PinnedCallback = std::function<void(const QSet<QString> &)>;

    explicit ChartFocus(QObject *parent = nullptr);

    const QSet<QString> &pinned() const { return m_pinned; }
    // Updates lastPinned from the added tickers and tells the callback when
    // the set really changed.
    void setPinned(const QSet<QString> &pinned);

    const PinnedCallback &onPinnedChange() const { return m_onPinnedChange; }
    void setOnPinnedChange(PinnedCallback callback) { m_onPinnedChange = std::move(callback); }

    const std::optional<QString> &hovered() const { return m_hovered; }
    void setHovered(const std::optional<QString> &ticker);

    bool chartHovering() const { return m_chartHovering; }
    void setChartHovering(bool on);

    bool hoverFromChart() const { return m_hoverFromChart; }
    void setHoverFromChart(bool on);

    // Starting to scroll drops the hover and tells scrollStarted, however
    // the page scrolls (wheel, keys, a jump).
    bool isScrolling() const { return m_isScrolling; }
    void setScrolling(bool scrolling);

    const std::optional<QString> &lastPinned() const { return m_lastPinned; }
    void setLastPinned(const std::optional<QString> &ticker);

    // Pinned plus the hovered ticker.
    QSet<QString> highlighted() const;
    // The ticker the information card describes: hovered, else the last
    // pinned while still pinned, else the smallest pinned.
    std::optional<QString> focusedTicker() const;

    void toggle(const QString &ticker);
    void hover(const QString &ticker, bool on);
    // For a ticker removed from its list.
    void forget(const QString &ticker);
    // Clears pins and hover; lastPinned and the flags stay.
    void reset();

signals:
    void pinnedChanged();
    void hoveredChanged();
    void chartHoveringChanged();
    void hoverFromChartChanged();
    void lastPinnedChanged();
    void scrollStarted();

private:
    QSet<QString> m_pinned;
    PinnedCallback m_onPinnedChange;
    std::optional<QString> m_hovered;
    bool m_chartHovering = false;
    bool m_hoverFromChart = false;
    bool m_isScrolling = false;
    std::optional<QString> m_lastPinned;
};

} // namespace kv
