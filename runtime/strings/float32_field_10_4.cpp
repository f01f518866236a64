// The converter's coordinate field "##########.####" straight from the bits
// of a single-precision value, without the 256-digit expansion.
//
// |value| = m * 2^e. The text needs q = |value| * 10^4 rounded half away from
// zero, split into its integer part (q / 10^4) and its 4 decimals. The
// rounding of the digit-record path (add one unit of the 4th decimal when the
// next digit is 5 or more) is the same as rounding q half up, because the
// next digit is 5 or more exactly when the remainder is at least one half.
#include <cstring>

#include "runtime/strings/float32_decimal.h"
#include "runtime/strings/number_text.h"

using uint128 = unsigned __int128;

namespace {

// "." and the 4 decimals (0 to 9999); returns 5.
int32_t point_and_decimals(uint32_t decimals, char* text) {
    text[0] = '.';
    std::memcpy(text + 1, number_digit_pairs + 2 * (decimals / 100), 2);
    std::memcpy(text + 3, number_digit_pairs + 2 * (decimals % 100), 2);
    return 5;
}

} // namespace

int32_t float32_write_integer(uint128 n, char* out) {
    char reversed[40];
    int32_t len = 0;
    while (n > UINT64_MAX) {
        reversed[len++] = static_cast<char>('0' + static_cast<uint32_t>(n % 10));
        n /= 10;
    }
    if (len == 0) return n == 0 ? 0 : number_digits_to(static_cast<uint64_t>(n), out);
    // Beyond 64 bits: the low digits were taken above, the rest are below 2^64.
    const int32_t high = number_digits_to(static_cast<uint64_t>(n), out);
    for (int32_t i = 0; i < len; ++i) out[high + i] = reversed[len - 1 - i];
    return high + len;
}

int32_t float32_field_10_4(float value, char* text) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    const uint32_t biased = (bits >> 23) & 0xff;
    const uint32_t fraction = bits & 0x7fffff;
    const uint64_t m = biased == 0 ? fraction : fraction | 0x800000;
    const int32_t e = biased == 0 ? -149 : static_cast<int32_t>(biased) - 150;

    uint128 integer_part; // q / 10^4
    uint32_t decimals;    // q % 10^4
    if (e >= 0) {
        // An integer below 2^128.
        integer_part = static_cast<uint128>(m) << e;
        decimals = 0;
    } else {
        const int32_t s = -e;
        if (s >= 64) {
            // |value| < 2^24 * 2^-64 = 2^-40: value * 10^4 < 2^-26, far below
            // the half that would round up.
            integer_part = 0;
            decimals = 0;
        } else {
            const uint64_t mask = (uint64_t{1} << s) - 1;
            integer_part = m >> s;
            // The fraction bits scaled by 10^4: below 2^24 * 10^4 < 2^38.
            const uint64_t scaled = (m & mask) * 10000;
            decimals = static_cast<uint32_t>(scaled >> s);
            const uint64_t remainder = scaled & mask;
            if (remainder >= (uint64_t{1} << (s - 1))) {
                // Half or more of the 4th decimal's unit: round away from zero.
                if (++decimals == 10000) {
                    decimals = 0;
                    ++integer_part;
                }
            }
        }
    }

    if (integer_part < 1000000000) {
        // At most nine integer digits: the field's ten integer places hold
        // them, a "-" and the spaces before, right-aligned, whatever the
        // sign (as field_10_4_place puts them), two digits at a time.
        uint32_t whole = static_cast<uint32_t>(integer_part);
        int32_t at = 10; // after the last integer place
        while (whole >= 10) {
            at -= 2;
            std::memcpy(text + at, number_digit_pairs + 2 * (whole % 100), 2);
            whole /= 100;
        }
        if (whole > 0 || at == 10) text[--at] = static_cast<char>('0' + whole);
        if (negative) text[--at] = '-';
        std::memset(text, ' ', static_cast<size_t>(at));
        return 10 + point_and_decimals(decimals, text + 10);
    }
    char digits[40];
    const int32_t k = float32_write_integer(integer_part, digits);
    return field_10_4_place(negative, digits, k, decimals, text);
}

int32_t field_10_integer_place(bool negative, const char* digits, int32_t k, char* text) {
    const int32_t places = negative ? 9 : 10; // a "-" takes one integer place
    int32_t n = 0;
    if (k > places) {
        // Too wide: never cut; the field widens and starts with "%".
        text[n++] = '%';
        if (negative) text[n++] = '-';
    } else {
        // A value below 1 shows a single "0" before the point.
        const int32_t shown = k > 0 ? k : 1;
        std::memset(text, ' ', static_cast<size_t>(places - shown));
        n = places - shown;
        if (negative) text[n++] = '-';
        if (k == 0) text[n++] = '0';
    }
    std::memcpy(text + n, digits, static_cast<size_t>(k));
    return n + k;
}

int32_t field_10_4_place(bool negative, const char* digits, int32_t k, uint32_t decimals, char* text) {
    const int32_t n = field_10_integer_place(negative, digits, k, text);
    return n + point_and_decimals(decimals, text + n);
}
