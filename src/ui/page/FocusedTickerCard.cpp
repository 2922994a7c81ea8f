/*
 * Keeps a TickerInfoCard over the chart in step with the focus and the store. Each focus or store
 * signal it listens to reruns follow, which rebuilds the fields through the static content
 * function and then shows or hides the card. The card's position depends only on this overlay's
 * width, so place runs on each resize and after each content change.
 */
#include "ui/page/FocusedTickerCard.h"

#include "model/Palette.h"

namespace kv {

FocusedTickerCard::FocusedTickerCard(Store &store, ChartFocus &focus, QWidget *parent)
    : QWidget(parent), m_store(store), m_focus(focus)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_card = new TickerInfoCard(this);
    m_card->hide();
    // Four focus signals and four store signals all lead to follow; the constructor's own call
    // shows the state that held before any of them fires.
    for (auto signal : {&ChartFocus::pinnedChanged, &ChartFocus::hoveredChanged, &ChartFocus::chartHoveringChanged,
                        &ChartFocus::lastPinnedChanged})
        connect(&m_focus, signal, this, &FocusedTickerCard::follow);
    connect(&m_store, &Store::comparisonChanged, this, &FocusedTickerCard::follow);
    connect(&m_store, &Store::universeChanged, this, &FocusedTickerCard::follow);
    connect(&m_store, &Store::listsChanged, this, &FocusedTickerCard::follow);
    connect(&m_store, &Store::selectionChanged, this, &FocusedTickerCard::follow);
    follow();
}

std::optional<FocusedTickerCard::Content> FocusedTickerCard::content(const Store &store, const ChartFocus &focus)
{
    // Hovering the chart hides the card even when a ticker is in focus.
    if (focus.chartHovering())
        return std::nullopt;
    const std::optional<QString> ticker = focus.focusedTicker();
    if (!ticker)
        return std::nullopt;
    const auto list = store.selection() ? store.list(*store.selection()) : std::nullopt;
    const auto &comparison = store.comparison();
    Content c;
    c.ticker = *ticker;
    if (const auto it = store.universe().constFind(*ticker); it != store.universe().constEnd())
        c.info = *it;
    if (comparison) {
        for (const RankRow &row : comparison->rows) {
            if (row.ticker == *ticker) {
                c.row = row;
                break;
            }
        }
        c.benchmarkReturn = comparison->benchmarkReturn;
    }
    c.benchmark = list ? list->benchmark : QString();
    // The colour follows the ticker's place in the selected list, so the third ticker takes
    // seriesColor(2); a ticker outside the list, or no list at all, keeps the default colour.
    const qsizetype position = list ? list->tickers.indexOf(*ticker) : -1;
    if (position >= 0)
        c.color = Palette::seriesColor(position);
    c.isPinned = focus.pinned().contains(*ticker);
    return c;
}

void FocusedTickerCard::follow()
{
    m_content = content(m_store, m_focus);
    if (m_content) {
        m_card->setFields(*m_content);
        place();
    }
    // At once, never animated.
    m_card->setVisible(m_content.has_value());
}

void FocusedTickerCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Inset 64 from the leading edge, 14 from the top and 24 from the trailing
// edge; the card's widget holds its shadow around it.
void FocusedTickerCard::place()
{
    constexpr int leading = 64, top = 14, trailing = 24;
    // A 400-wide overlay gives the card 400 - 64 - 24 = 312; any overlay narrower than 88 gives it
    // 0.
    m_card->fitTo(qMax(0, width() - leading - trailing));
    const QMargins shadow = TickerInfoCard::shadowMargins();
    // Shifted back by the shadow margins so the card's own edge, not its shadow, lands 64 in and
    // 14 down.
    m_card->move(leading - shadow.left(), top - shadow.top());
}

} // namespace kv
