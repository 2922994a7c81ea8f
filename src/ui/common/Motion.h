#pragma once

namespace kv::motion {

// The toolkit's default animation: easeInOut() (Easing.h) over 0.35 s.
inline constexpr int defaultMs = 350;

// A spring released from rest at 0 toward 1: where it stands `seconds`
// later. `response` is the period of the undamped spring in seconds,
// `dampingFraction` below 1 lets it overshoot a little.
double spring(double response, double dampingFraction, double seconds);
// How long the spring takes to stay within 0.1 % of its target.
int springSettleMs(double response, double dampingFraction);

} // namespace kv::motion
