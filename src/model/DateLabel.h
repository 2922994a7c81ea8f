#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace kv {

// Reads and writes day texts "yyyy-MM-dd" in UTC. A day reads as midnight
// UTC of that day; an instant writes as its UTC day.
class DayParser {
public:
    // The whole text must be a day: four-digit year, two-digit month and day.
    std::optional<QDateTime> date(QStringView text) const;
    QString string(const QDateTime &instant) const;
};

struct DateLabel {
    static const DayParser &parser();
    // Reads the first ten characters of `text` (all of it when shorter) as a day.
    static std::optional<QDateTime> dayAt(QStringView text);
    // "Jan 6, 2025" (in the user's locale) for a text starting with a day,
    // otherwise the text unchanged.
    static QString day(const QString &text);
    // "Jan 6, 2025" in the user's locale.
    static QString day(const QDate &date);
};

} // namespace kv
