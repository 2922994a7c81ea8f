/*
 * Closed forms of a spring's step response, and the time its swing takes to die away.
 */
#include "ui/common/Motion.h"

#include <cmath>
#include <numbers>

namespace kv::motion {

double spring(double response, double dampingFraction, double seconds)
{
    if (seconds <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double decay = std::exp(-dampingFraction * omega * seconds);
    // At a damping fraction of 1 or more this is the critically damped form, with no overshoot.
    if (dampingFraction >= 1)
        return 1 - decay * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - dampingFraction * dampingFraction);
    return 1 - decay * (std::cos(damped * seconds) + dampingFraction * omega / damped * std::sin(damped * seconds));
}

int springSettleMs(double response, double dampingFraction)
{
    // Response 0.5 s, damping 0.8: decay rate 0.8 × 12.57 ≈ 10.05, ln 1000 ≈ 6.91, so 688 ms.
    const double omega = 2 * std::numbers::pi / response;
    // The envelope of the swing falls below 0.001.
    return int(std::ceil(std::log(1000.0) / (std::min(dampingFraction, 1.0) * omega) * 1000));
}

} // namespace kv::motion
