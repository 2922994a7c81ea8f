/*
 * Parses a whole text as one finite double with std::from_chars on its UTF-8 bytes, rejecting
 * partial parses, range errors and non-finite values.
 */
#include "model/StrictNumber.h"

#include <QByteArray>

#include <charconv>
#include <cmath>

namespace kv {

std::optional<double> parseFiniteNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    // from_chars skips no blanks and accepts no "+"; stop != end rejects trailing text.
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kv
