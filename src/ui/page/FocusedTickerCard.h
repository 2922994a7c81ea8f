#pragma once

#include "model/ChartFocus.h"
#include "model/Comparison.h"
#include "model/MarketRecords.h"
#include "store/Store.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace kv {

// Floats the information card of the ticker in focus (hovered elsewhere on
// the page, else pinned) over the chart card's top-left corner; hidden while
// the pointer is over the chart. Takes no pointer input: the page lays it
// over the whole chart card, and clicks reach the chart below.
class FocusedTickerCard : public QWidget {
    Q_OBJECT
public:
    // What the ticker information card is built from.
    struct Content {
        QString ticker;
        std::optional<TickerInfo> info;
        std::optional<RankRow> row;
        QString benchmark;
        std::optional<double> benchmarkReturn;
        QColor color;              // invalid: the secondary text colour
        bool isPinned = false;
        bool operator==(const Content &) const = default;
    };

    FocusedTickerCard(Store &store, ChartFocus &focus, QWidget *parent = nullptr);

    // None when nothing is in focus or the chart is hovered.
    static std::optional<Content> content(const Store &store, const ChartFocus &focus);
    const std::optional<Content> &shown() const { return m_content; }
    // The card's place inside this overlay.
    QWidget *card() const { return m_card; }

private:
    void follow();

    Store &m_store;
    ChartFocus &m_focus;
    std::optional<Content> m_content;
    QWidget *m_card = nullptr;
};

} // namespace kv
