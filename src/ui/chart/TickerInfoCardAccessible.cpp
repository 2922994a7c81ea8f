/*
 * Exposes the painted ticker card to assistive technology as a grouping. Its name is the ticker,
 * the company name and whether it is pinned, and its items are static texts rebuilt from the
 * card's current fields on each query. The kind line and the metric texts come from the card's own
 * static helpers, so what is read follows what the card draws, and nothing is stored here.
 * installTickerInfoCardAccessibility registers this interface for TickerInfoCard under its class
 * name.
 */
#include "ui/chart/TickerInfoCard.h"
#include "ui/common/PaintedAccessible.h"

namespace kv {

namespace {

// The card in words: named by its ticker and company, then one text for
// its kind line ("Stock · Technology · Software · $3.10T") and one per
// metric ("Return: +11.2%").
class TickerInfoCardAccessible : public a11y::PaintedViewAccessible {
public:
    explicit TickerInfoCardAccessible(TickerInfoCard *card) : PaintedViewAccessible(card, QAccessible::Grouping) {}
    const TickerInfoCard *card() const { return static_cast<const TickerInfoCard *>(widget()); }

    // An empty ticker gives no items. Otherwise the first item joins the kind text and the details
    // with middle dots, so kind "Stock" with details "Technology" and "$3.10T" gives "Stock ·
    // Technology · $3.10T". Each metric then adds "label: value", using the label as passed rather
    // than upper-cased as drawn.
    QStringList texts() const
    {
        const TickerInfoCard::Fields &fields = card()->fields();
        if (fields.ticker.isEmpty())
            return {};
        QStringList out{(QStringList{TickerInfoCard::kindText(fields)} + TickerInfoCard::details(fields))
                            .join(QStringLiteral(" · "))};
        for (const TickerInfoCard::Metric &metric : TickerInfoCard::metrics(fields))
            out.append(metric.label + QStringLiteral(": ") + metric.value);
        return out;
    }

    QString viewText(QAccessible::Text t) const override
    {
        const TickerInfoCard::Fields &fields = card()->fields();
        if (t != QAccessible::Name || fields.ticker.isEmpty())
            return PaintedViewAccessible::viewText(t);
        // Only the Name text is built here. Ticker "ABC" with info name "Abc Corp", pinned, reads
        // "ABC Abc Corp, pinned".
        QString name = fields.ticker;
        if (fields.info && !fields.info->name.isEmpty())
            name += u' ' + fields.info->name;
        return fields.isPinned ? name + QStringLiteral(", pinned") : name;
    }
    // The count comes from rebuilding the texts, so it agrees with itemText for the same fields.
    int itemCount() const override { return int(texts().size()); }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::StaticText; }
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        // QList::value gives an empty string for a row out of range.
        return t == QAccessible::Name ? texts().value(item.row) : QString();
    }
    // Every item shares the card's full rectangle rather than the area of its own text.
    QRect itemRect(a11y::Item) const override { return card()->rect(); }
};

} // namespace

void installTickerInfoCardAccessibility()
{
    a11y::registerViewOnce<TickerInfoCard, TickerInfoCardAccessible>("kv::TickerInfoCard");
}

} // namespace kv
