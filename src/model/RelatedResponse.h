#pragma once

#include "model/Failure.h"
#include "model/Json.h"

#include <QByteArray>
#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// One related ticker of the "tickergraph/related" reply. Equality and hashing
// are memberwise: two entries for one ticker that differ in any field are
// unequal although they share an identity.
struct RelatedTicker {
    // One group of source tickers behind the relation.
    struct Group {
        struct Source {
            QString ticker;
            std::optional<QString> name = {};

            bool operator==(const Source &) const = default;
        };

        QString kind;
        QString label;
        QList<Source> tickers;

        bool operator==(const Group &) const = default;
    };

    QString ticker;  // also the entry's identity
    std::optional<QString> name = {};
    QString kind;    // the kind of relation
    std::optional<QString> label = {};
    QString reason;
    std::optional<QString> detail = {};
    std::optional<QString> category = {};
    std::optional<QString> subcategory = {};
    std::optional<QStringList> sharedThemes = {};  // an absent list differs from an empty one
    std::optional<QList<Group>> groups = {};

    const QString &id() const { return ticker; }
    // The colour the pill and the card draw the entry in, chosen by its kind.
    QColor tint() const { return tint(kind); }
    // Exact, case-sensitive match; a kind of its own gets grey.
    static QColor tint(QStringView kind);
    bool operator==(const RelatedTicker &) const = default;

    static RelatedTicker read(const json::Object &object);
};

size_t qHash(const RelatedTicker::Group::Source &source, size_t seed = 0) noexcept;
size_t qHash(const RelatedTicker::Group &group, size_t seed = 0) noexcept;
size_t qHash(const RelatedTicker &ticker, size_t seed = 0) noexcept;

// The reply of "tickergraph/related". It has no equality of its own.
struct RelatedResponse {
    std::optional<QString> label = {};
    QList<RelatedTicker> related;  // in reply order

    static RelatedResponse read(const json::Object &object);
    static Result<RelatedResponse> fromJson(QByteArray bytes);
};

} // namespace kv
