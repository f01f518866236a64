// The coordinate field of ten integer places and 0 to 9 decimals straight
// from the bits of a double-precision value (a single-precision value
// converts to it exactly): q = |value| * 10^decimals rounded half away from
// zero on the exact value, then split into its integer part and its
// decimals, placed as the field of four decimals places them.
#include <cstring>

#include "runtime/strings/float32_decimal.h"

namespace {

using uint128 = unsigned __int128;

constexpr uint32_t powers_of_ten[10] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};

} // namespace

int32_t float64_field_10_n(double value, int32_t decimals, char* text) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const uint32_t biased = static_cast<uint32_t>((bits >> 52) & 0x7ff);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
    const int32_t e = biased == 0 ? -1074 : static_cast<int32_t>(biased) - 1075;
    const uint32_t unit = powers_of_ten[decimals];

    // The integer part's digits, and the decimals as a whole number below unit.
    char digits[float64_field_10_n_max];
    int32_t k = 0;
    uint32_t fraction_digits = 0;
    if (e >= 0) {
        char field[float64_field_10_4_max];
        // The integer digits of a whole number are those of its four-decimal field.
        const int32_t n = float64_field_10_4(negative ? -value : value, field);
        int32_t first = 0;
        while (field[first] == ' ' || field[first] == '%') ++first;
        k = n - 5 - first;
        std::memcpy(digits, field + first, static_cast<size_t>(k));
        if (k == 1 && digits[0] == '0') k = 0;
    } else if (-e <= 100) {
        // Below 2^-47 (a shift of more than 100 bits) the value times 10^9
        // is far below the half that would round up: all decimals 0.
        const int32_t s = -e;
        const uint128 mask = (static_cast<uint128>(1) << s) - 1;
        uint128 integer_part = s < 64 ? m >> s : 0;
        // The fraction bits scaled by 10^decimals: below 2^100 * 2^30.
        const uint128 scaled = (static_cast<uint128>(m) & mask) * unit;
        fraction_digits = static_cast<uint32_t>(scaled >> s);
        if ((scaled & mask) >= (static_cast<uint128>(1) << (s - 1))) {
            // Half or more of the last decimal's unit: round away from zero.
            if (++fraction_digits == unit) {
                fraction_digits = 0;
                ++integer_part;
            }
        }
        k = float32_write_integer(integer_part, digits);
    }

    int32_t n = field_10_integer_place(negative, digits, k, text);
    if (decimals == 0) return n;
    text[n++] = '.';
    for (int32_t place = decimals - 1; place >= 0; --place) {
        text[n + place] = static_cast<char>('0' + fraction_digits % 10);
        fraction_digits /= 10;
    }
    return n + decimals;
}
