/*
 * Turns one related ticker into the texts of its card: a badge, a name, rows chosen by its kind,
 * then optional category and themes rows. of() builds the card, using groupRow() and
 * categoryText() for parts.
 */
#include "model/RelatedCardContent.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("RelatedCard", text); }

RelatedCardContent::Row textRow(const QString &caption, const QString &text)
{
    RelatedCardContent::Row row;
    row.caption = caption.toUpper();
    row.text = text;
    return row;
}

} // namespace

std::optional<QString> RelatedCardContent::categoryText(const RelatedTicker &item)
{
    if (!item.category || item.category->isEmpty())
        return std::nullopt;
    // A subcategory equal to its category is dropped: "Tech" and "Tech" give "Tech", "Tech" and
    // "Chips" give "Tech › Chips".
    if (item.subcategory && !item.subcategory->isEmpty() && *item.subcategory != *item.category)
        return *item.category + u" \u203A "_s + *item.subcategory;
    return *item.category;
}

RelatedCardContent::Row RelatedCardContent::groupRow(const RelatedTicker::Group &group)
{
    Row row;
    row.caption = group.label.toUpper();
    // If shownSources were 3, five tickers keep the first three and add "+2 more".
    row.sources = group.tickers.first(std::min(group.tickers.size(), shownSources));
    row.isGroup = true;
    if (group.tickers.size() > shownSources)
        row.moreSources = tr("+%1 more").arg(group.tickers.size() - shownSources);
    return row;
}

RelatedCardContent RelatedCardContent::of(const RelatedTicker &item)
{
    RelatedCardContent card;
    card.ticker = item.ticker;
    if (item.label)
        card.badge = item.label->toUpper();
    if (item.name && !item.name->isEmpty())
        card.name = item.name;

    // Popular tickers show only their detail, if any; others show their groups, or the reason text
    // when there are none.
    if (item.kind == u"popular") {
        if (item.detail)
            card.rows.append(textRow(tr("Why"), *item.detail));
    } else if (item.groups && !item.groups->isEmpty()) {
        for (const RelatedTicker::Group &group : *item.groups)
            card.rows.append(groupRow(group));
    } else {
        card.rows.append(textRow(tr("Why"), item.reason));
    }
    if (const auto category = categoryText(item))
        card.rows.append(textRow(tr("Category"), *category));
    if (item.sharedThemes && !item.sharedThemes->isEmpty())
        card.rows.append(textRow(tr("Themes"), item.sharedThemes->join(u" \u00B7 "_s)));
    return card;
}

} // namespace kv
