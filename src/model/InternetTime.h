#pragma once

#include <QDateTime>
#include <QStringView>
#include <optional>

namespace kv {

// The ISO-8601 internet form: "yyyy-MM-ddTHH:mm:ss" then "Z" or a numeric
// offset ("+05:00" or "+0500"). No fractional seconds, no local times:
// Qt::ISODate accepts both, so this is our own.
std::optional<QDateTime> parseInternetTime(QStringView text);

// Writes an instant in the same form, in UTC with "Z".
QString formatInternetTime(const QDateTime &time);

} // namespace kv
