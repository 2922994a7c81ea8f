#pragma once

#include "model/Failure.h"
#include "model/Json.h"
#include "model/Timeframe.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kv {

// A user's list: tickers compared against a benchmark over a period.
struct ComparisonList {
    QUuid id;
    QString name;
    QStringList tickers; // in the user's order; a ticker's colour follows its position
    QString benchmark;
    Timeframe preset = Timeframe::oneYear;
    std::optional<QString> scenario = {};   // scenario id the range was taken from
    std::optional<QString> rangeStart = {}; // "yyyy-MM-dd"
    std::optional<QString> rangeEnd = {};   // absent: up to today
    double createdAt = 0;              // epoch milliseconds
    double lastModifiedAt = 0;
    double lastAccessedAt = 0;

    bool operator==(const ComparisonList &) const = default;
    // Equal but for when it was last opened, which nothing on screen shows.
    bool sameButAccess(const ComparisonList &other) const;

    // A new list without scenario or range, its three times now.
    static ComparisonList make(const QUuid &id, QString name, QStringList tickers, QString benchmark, Timeframe preset);

    // Reads one list object; a malformed one fails as a whole.
    static Result<ComparisonList> fromJson(const QJsonObject &object);
    // The same inside a larger document (one bad list fails the document).
    static ComparisonList read(const json::Object &o);
    // Optional fields that are absent write no key.
    QJsonObject toJson() const;
};

// The canonical 36-character form in either case, and nothing else (no braces).
std::optional<QUuid> parseUuid(QStringView text);
// The canonical form with upper-case digits.
QString uuidText(const QUuid &id);

// Most recently accessed first, then by name in code-point order; stable.
void sortByRecentAccess(QList<ComparisonList> &lists);

} // namespace kv
