#pragma once

#include "model/ChartFocus.h"
#include "model/Comparison.h"
#include "model/MarketRecords.h"
#include "store/Store.h"
#include "ui/chart/TickerInfoCard.h"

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
    using Content = TickerInfoCard::Fields;

    FocusedTickerCard(Store &store, ChartFocus &focus, QWidget *parent = nullptr);

    // None when nothing is in focus or the chart is hovered.
    static std::optional<Content> content(const Store &store, const ChartFocus &focus);
    const std::optional<Content> &shown() const { return m_content; }
    // The card inside this overlay.
    TickerInfoCard *card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void place();

    Store &m_store;
    ChartFocus &m_focus;
    std::optional<Content> m_content;
    TickerInfoCard *m_card = nullptr;
};

} // namespace kv
