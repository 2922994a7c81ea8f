/*
 * Presents the summary strip to assistive technology as a grouping whose items are the cards. Each
 * item is a static text named by cardText() and placed at cardRect(). The leader and the ticker
 * count are announced when the cards change.
 */
#include "ui/common/Announcement.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/page/SummaryStrip.h"

namespace kv {

namespace {

// Each summary card is one text: "Leader: AAPL +10.7%".
class SummaryStripAccessible : public a11y::PaintedViewAccessible {
public:
    explicit SummaryStripAccessible(SummaryStrip *strip) : PaintedViewAccessible(strip, QAccessible::Grouping) {}
    const SummaryStrip *strip() const { return static_cast<const SummaryStrip *>(widget()); }

    int itemCount() const override { return int(strip()->shown().size()); }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::StaticText; }
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? strip()->cardText(item.row) : QString();
    }
    QRect itemRect(a11y::Item item) const override { return strip()->cardRect(item.row).toAlignedRect(); }
};

} // namespace

// Says nothing with no cards, or when the leader card has no ticker because the comparison had no
// rows. With 4 tickers and a leader ABC at "+2.0%" it says "4 tickers, leader ABC +2.0%".
void announceSummary(const SummaryStrip &strip, qsizetype tickers)
{
    const QList<SummaryStrip::Card> &cards = strip.shown();
    if (cards.isEmpty() || !cards.first().ticker)
        return;
    const SummaryStrip::Card &leader = cards.first();
    a11y::announce(const_cast<SummaryStrip *>(&strip),
                   QStringLiteral("%1 tickers, leader %2 %3").arg(tickers).arg(*leader.ticker, leader.value));
}

void installSummaryStripAccessibility() { a11y::registerViewOnce<SummaryStrip, SummaryStripAccessible>("kv::SummaryStrip"); }

} // namespace kv
