#pragma once

#include <QHashFunctions>
#include <optional>

namespace kv {

// Folds an optional value into a hash seed: its presence, then its value, so
// that an absent value and a present default hash differently.
template <class T>
size_t hashCombine(size_t seed, const std::optional<T> &value)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, value.has_value());
    return value ? combine(seed, *value) : seed;
}

template <class T>
size_t hashCombine(size_t seed, const T &value)
{
    return QtPrivate::QHashCombine()(seed, value);
}

} // namespace kv
