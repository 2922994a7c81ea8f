#pragma once

#include <chrono>

namespace kv {

// The current time as milliseconds since 1970, keeping the fraction: list
// times and sync stamps are stored this way.
inline double epochMillisNow()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

} // namespace kv
