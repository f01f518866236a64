// Floating-point values to signed 64-bit integers: nearest, ties to even.
#include <cmath>

#include "runtime/strings/number_text.h"

int64_t round_to_integer(long double value) {
    // The rounding is done by hand rather than through the current rounding
    // mode, which other code may have changed. floor and below + 1 are exact;
    // value - below is exact too, except for values between -0.5 and 0,
    // where it lies in [0.5, 1] however it rounds, and the result is 0 anyway.
    const long double below = std::floor(value);
    const long double fraction = value - below;
    long double nearest = below;
    if (fraction > 0.5L) nearest = below + 1;
    if (fraction == 0.5L && std::fmod(below, 2.0L) != 0) nearest = below + 1; // tie: to the even side

    // -2^63 <= nearest < 2^63; infinity and NaN fail the test as well.
    constexpr long double two_to_63 = 9223372036854775808.0L;
    if (!(nearest >= -two_to_63 && nearest < two_to_63)) return INT64_MIN;
    return static_cast<int64_t>(nearest);
}
