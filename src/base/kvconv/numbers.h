#pragma once
// What the conversion sources share: the extreme values of the builder and the cutting of values to 64 bits.

#include <cmath>
#include <cstdint>
#include <limits>

namespace kvconv {

constexpr double largest = std::numeric_limits<double>::max();
/// The range of internal values that serves when nothing narrower is known: every 32-bit integer, signed or not.
constexpr double integerMin = -2147483648.0;
constexpr double integerMax = 4294967295.0;

/// How far an inverse formula may miss a bound of the internal range [lower, upper] and still lead back to it:
/// 1e-5 of the bound, and never less than 1e-5 of the range's width, so that a bound of 0 allows for rounding.
/// A range open at one end (at the largest double) has no width to take a floor from.
inline double RoundTripTolerance(double bound, double lower, double upper) {
    const double width = std::fabs(upper - lower);
    const bool closed = std::fabs(lower) < largest && std::fabs(upper) < largest && std::isfinite(width);
    return std::fmax(std::fabs(bound), closed ? width : 0.0) * 1e-5;
}

/// A value cut toward zero to 64 bits; values beyond that range stay at its ends and NaN gives 0, so that no
/// stored number makes a bit mask undefined.
inline std::int64_t TruncateToInt64(double value) {
    if (std::isnan(value))
        return 0;
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

} // namespace kvconv
