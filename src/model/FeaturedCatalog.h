#pragma once

#include "model/Failure.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// The curated catalogue: categories of read-only collections of tickers.
struct FeaturedCatalog {
    struct Category {
        QString id;
        QString label;
        std::optional<qint64> order = {};
        bool operator==(const Category &) const = default;
    };

    struct Collection {
        QString id; // also part of the selection key "featured:<id>"
        QString name;
        std::optional<QString> description = {};
        std::optional<QString> category = {}; // may name no category
        std::optional<QString> emoji = {};
        QStringList tickers;
        std::optional<qint64> displayOrder = {};
        bool operator==(const Collection &) const = default;
    };

    QList<Category> categories;
    QList<Collection> collections;

    bool operator==(const FeaturedCatalog &) const = default;

    static FeaturedCatalog empty() { return {}; }

    // A document that breaks the reading rules fails as a whole.
    static Result<FeaturedCatalog> fromJson(QByteArray bytes);
    static Result<FeaturedCatalog> fromJson(const QJsonObject &object);
};

} // namespace kv
