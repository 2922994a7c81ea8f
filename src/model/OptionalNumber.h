#pragma once

#include <limits>
#include <optional>

namespace kv {

// An optional double in the space of a double: absent is held as a NaN,
// which no JSON number reads as. The series of a prices reply hold millions
// of them, and std::optional's flag would double their size.
class OptionalNumber {
public:
    constexpr OptionalNumber() = default;
    constexpr OptionalNumber(std::nullopt_t) {}
    // A NaN is absent.
    constexpr OptionalNumber(double value) : m_value(value) {}
    constexpr explicit OptionalNumber(std::optional<double> value)
        : m_value(value.value_or(std::numeric_limits<double>::quiet_NaN()))
    {
    }

    constexpr bool has_value() const { return m_value == m_value; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr double operator*() const { return m_value; }
    constexpr double value_or(double fallback) const { return has_value() ? m_value : fallback; }
    constexpr operator std::optional<double>() const
    {
        return has_value() ? std::optional(m_value) : std::nullopt;
    }

    // As std::optional compares: absent equals absent only.
    friend constexpr bool operator==(OptionalNumber a, OptionalNumber b)
    {
        return a.has_value() ? b.has_value() && a.m_value == b.m_value : !b.has_value();
    }

private:
    double m_value = std::numeric_limits<double>::quiet_NaN();
};

} // namespace kv
