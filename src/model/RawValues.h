#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace kv {

// Enumerations whose raw values are a table of texts indexed by case.
template <class E, std::size_t N>
QString rawValueIn(const std::array<const char16_t *, N> &table, E value)
{
    return QString::fromUtf16(table[static_cast<std::size_t>(value)]);
}

// Exact, case-sensitive match.
template <class E, std::size_t N>
std::optional<E> fromRawIn(const std::array<const char16_t *, N> &table, QStringView raw)
{
    for (std::size_t i = 0; i < N; ++i)
        if (raw == QStringView(table[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

} // namespace kv
