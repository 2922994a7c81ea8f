#pragma once

#include "model/Timeframe.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace kv {

// The period a list is viewed over: a preset, a scenario or a custom range.
struct ListPeriod {
    Timeframe preset = Timeframe::oneYear; // kept also while a scenario or range is in force
    std::optional<QString> scenario = {};  // scenario id
    std::optional<QString> start = {};     // "yyyy-MM-dd"
    std::optional<QString> end = {};       // absent: up to today

    bool operator==(const ListPeriod &) const = default;

    // The scenario's name without its date note, "Scenario" for an unknown
    // id, "Custom range", or the preset's raw value.
    QString label() const;
};

size_t qHash(const ListPeriod &p, size_t seed = 0);

} // namespace kv
