#pragma once

#include "model/RelatedResponse.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// What the hover card of a related ticker says, as display texts: the header
// and the rows of its caption/value grid.
struct RelatedCardContent {
    // The most sources a group row lists; the rest are counted.
    static constexpr qsizetype shownSources = 3;

    struct Row {
        QString caption;  // upper-cased
        QString text;     // the value, for a row that is not a group
        // A group's first sources, and "+n more" when it has more.
        QList<RelatedTicker::Group::Source> sources;
        std::optional<QString> moreSources;
        bool isGroup = false;

        bool operator==(const Row &) const = default;
    };

    QString ticker;
    std::optional<QString> badge;  // the label upper-cased, even when empty
    std::optional<QString> name;   // only a non-empty name
    QList<Row> rows;

    bool operator==(const RelatedCardContent &) const = default;

    static RelatedCardContent of(const RelatedTicker &item);

    // "Category › Subcategory", or the category alone when the subcategory is
    // empty or the same; none without a non-empty category.
    static std::optional<QString> categoryText(const RelatedTicker &item);
    // The value of a group's row.
    static Row groupRow(const RelatedTicker::Group &group);
};

} // namespace kv
