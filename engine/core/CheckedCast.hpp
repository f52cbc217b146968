#pragma once
// Conversions of numbers from content to narrower types without undefined behaviour: a value outside
// the target's range (infinities too) clamps to the nearest end, NaN gives the fallback. The result
// says whether the value was representable, so the caller can log what it replaced.
#include <cmath>
#include <limits>
#include <type_traits>

namespace engine {

template <class I>
bool checkedToInt(double d, I& out, I fallback = I{}) {
    static_assert(std::is_integral_v<I>);
    if (std::isnan(d)) {
        out = fallback;
        return false;
    }
    // Both ends are powers of two (or zero), so they are exact doubles.
    const double lo = static_cast<double>(std::numeric_limits<I>::min());
    const double hiExclusive = std::ldexp(1.0, std::numeric_limits<I>::digits);
    if (d < lo) {
        out = std::numeric_limits<I>::min();
        return false;
    }
    if (d >= hiExclusive) {
        out = std::numeric_limits<I>::max();
        return false;
    }
    out = static_cast<I>(d);
    return true;
}

// A double to float: NaN gives the fallback, beyond the float range clamps to +-max.
inline bool checkedToFloat(double d, float& out, float fallback = 0.f) {
    if (std::isnan(d)) {
        out = fallback;
        return false;
    }
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax || d < -kMax) {
        out = d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

}  // namespace engine
