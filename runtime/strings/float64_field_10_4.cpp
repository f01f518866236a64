// The coordinate field "##########.####" straight from the bits of a
// double-precision value, by the rule of the single-precision field: q =
// |value| * 10^4 rounded half away from zero on the exact value, then split
// into its integer part and 4 decimals.
#include <cstring>

#include "runtime/strings/float32_decimal.h"

namespace {

using uint128 = unsigned __int128;

// The decimal digits of m * 2^e (e >= 0, m below 2^53), most significant
// first, by long division of a little-endian array of 32-bit limbs by 10^9.
// Returns the count (at most 309).
int32_t write_large_integer(uint64_t m, int32_t e, char* out) {
    uint32_t limbs[36] = {};
    const int32_t word = e / 32, bit = e % 32;
    const uint128 shifted = static_cast<uint128>(m) << bit;
    int32_t used = word;
    for (int32_t i = 0; i < 3; ++i) {
        limbs[word + i] = static_cast<uint32_t>(shifted >> (32 * i));
        if (limbs[word + i] != 0) used = word + i + 1;
    }
    // Groups of nine digits, least significant first.
    uint32_t groups[40];
    int32_t group_count = 0;
    while (used > 0) {
        uint64_t remainder = 0;
        for (int32_t i = used - 1; i >= 0; --i) {
            const uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(current / 1000000000u);
            remainder = current % 1000000000u;
        }
        groups[group_count++] = static_cast<uint32_t>(remainder);
        while (used > 0 && limbs[used - 1] == 0) --used;
    }
    return decimal_groups_write(groups, group_count, out);
}

} // namespace

int32_t float64_field_10_4(double value, char* text) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const uint32_t biased = static_cast<uint32_t>((bits >> 52) & 0x7ff);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
    const int32_t e = biased == 0 ? -1074 : static_cast<int32_t>(biased) - 1075;

    char digits[320];
    int32_t k = 0;
    uint32_t decimals = 0;
    if (e >= 0) {
        k = e + 53 <= 128 ? float32_write_integer(static_cast<uint128>(m) << e, digits)
                          : write_large_integer(m, e, digits);
    } else if (-e <= 100) {
        // Below 2^-47 (a shift of more than 100 bits) the value times 10^4
        // is far below the half that would round up: 0.0000.
        const int32_t s = -e;
        const uint128 mask = (static_cast<uint128>(1) << s) - 1;
        uint128 integer_part = s < 64 ? m >> s : 0;
        // The fraction bits scaled by 10^4: below 2^100 * 2^14.
        const uint128 scaled = (static_cast<uint128>(m) & mask) * 10000;
        decimals = static_cast<uint32_t>(scaled >> s);
        if ((scaled & mask) >= (static_cast<uint128>(1) << (s - 1))) {
            // Half or more of the 4th decimal's unit: round away from zero.
            if (++decimals == 10000) {
                decimals = 0;
                ++integer_part;
            }
        }
        k = float32_write_integer(integer_part, digits);
    }
    return field_10_4_place(negative, digits, k, decimals, text);
}
