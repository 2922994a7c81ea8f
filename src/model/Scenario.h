#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace kv {

// A curated historical market episode with fixed days ("yyyy-MM-dd").
struct Scenario {
    QString id;     // stable key, stored in lists and the account document
    QString label;  // display name, often with a date note in parentheses
    QString start;
    std::optional<QString> end = {}; // absent: still running

    bool operator==(const Scenario &) const = default;

    struct Group {
        QString label;
        QList<Scenario> scenarios;
        bool operator==(const Group &) const = default;
    };

    // The fixed table of scenarios in menu order.
    static const QList<Group> &groups();
    // Exact, case-sensitive lookup by id.
    static std::optional<Scenario> find(QStringView id);

    struct Clamped {
        QString start;
        QString end; // always the normalised day of the end
        bool truncated = false;
        bool operator==(const Clamped &) const = default;
    };

    // Limits a range to `maxYears` calendar years back from its end. A missing
    // or unreadable end means now; an unreadable start comes back unchanged.
    static Clamped clamp(const QString &start, const std::optional<QString> &end, double maxYears,
                         const QDateTime &now = QDateTime::currentDateTimeUtc());
};

size_t qHash(const Scenario &s, size_t seed = 0);

} // namespace kv
