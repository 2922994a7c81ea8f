#include "ui/page/FocusedTickerCard.h"

#include "model/Format.h"
#include "model/Palette.h"
#include "ui/page/PageStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

namespace kv {

namespace {

// Stands in for the ticker information card until it exists: the symbol in
// its colour, the name and the return.
class InfoCardStandIn : public QWidget {
public:
    explicit InfoCardStandIn(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(260, 72);
    }
    void set(const FocusedTickerCard::Content &content)
    {
        m_content = content;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        style::roundedRect(p, rect(), 12, style::windowBackground(this, 0.95), style::primary(this, 0.1));
        const QRectF inner = QRectF(rect()).adjusted(12, 8, -12, -8);
        p.setFont(style::monospaced(15, QFont::Bold));
        p.setPen(m_content.color.isValid() ? m_content.color : style::secondary(this));
        p.drawText(inner, Qt::AlignLeft | Qt::AlignTop,
                   m_content.ticker + (m_content.isPinned ? QStringLiteral("  •") : QString()));
        p.setFont(style::font(12));
        p.setPen(style::secondary(this));
        const QString name = m_content.info ? m_content.info->name : QString();
        p.drawText(inner.adjusted(0, 22, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   p.fontMetrics().elidedText(name, Qt::ElideRight, int(inner.width())));
        if (m_content.row) {
            p.setFont(style::monoDigits(12, QFont::DemiBold));
            p.setPen(style::primary(this));
            p.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, Format::percent(m_content.row->netReturn, true));
        }
    }

private:
    FocusedTickerCard::Content m_content;
};

} // namespace

FocusedTickerCard::FocusedTickerCard(Store &store, ChartFocus &focus, QWidget *parent)
    : QWidget(parent), m_store(store), m_focus(focus)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(64, 14, 24, 0);
    m_card = new InfoCardStandIn(this);
    box->addWidget(m_card, 0, Qt::AlignLeft | Qt::AlignTop);
    box->addStretch();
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
    const qsizetype position = list ? list->tickers.indexOf(*ticker) : -1;
    if (position >= 0)
        c.color = Palette::seriesColor(position);
    c.isPinned = focus.pinned().contains(*ticker);
    return c;
}

void FocusedTickerCard::follow()
{
    m_content = content(m_store, m_focus);
    if (m_content)
        static_cast<InfoCardStandIn *>(m_card)->set(*m_content);
    // At once, never animated.
    m_card->setVisible(m_content.has_value());
}

} // namespace kv
