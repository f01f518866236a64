// Decimal text to numbers by one correctly rounded operation of doubles
// (exact when the digits fit 53 bits and the power of ten is exact), and to
// float through that double when it lies on no midpoint between floats.
#include "ply/ply_number_text.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The double nearest the decimal text, when one operation gives it.
bool fast_double(const char* text, int32_t length, double* value) {
    int32_t i = 0;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t digits = 0;
    int32_t significant = 0, scale = 0, seen = 0;
    for (; i < length && is_digit(text[i]); ++i, ++seen) {
        if (digits == 0 && text[i] == '0') continue;
        if (++significant > 19) return false;
        digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (i < length && text[i] == '.') {
        for (++i; i < length && is_digit(text[i]); ++i, ++seen) {
            --scale;
            if (digits == 0 && text[i] == '0') continue;
            if (++significant > 19) return false;
            digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
        }
    }
    if (seen == 0) return false;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative_exponent = false;
        if (i < length && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
        if (i == length) return false;
        int32_t exponent = 0;
        for (; i < length && is_digit(text[i]); ++i) {
            if (exponent > 10000) return false;
            exponent = exponent * 10 + (text[i] - '0');
        }
        scale += negative_exponent ? -exponent : exponent;
    }
    if (i != length) return false;
    if (digits > (uint64_t{1} << 53)) return false;
    double result = static_cast<double>(digits);
    if (digits != 0) {
        if (scale < -22 || scale > 22) return false;
        result = scale < 0 ? result / powers_of_ten[-scale] : result * powers_of_ten[scale];
    }
    *value = negative ? -result : result;
    return true;
}

} // namespace

bool ply_number_fast_double(const char* text, int32_t length, double* value) {
    return fast_double(text, length, value);
}

bool ply_number_fast_float(const char* text, int32_t length, float* value) {
    double nearest;
    if (!fast_double(text, length, &nearest)) return false;
    const double size = std::fabs(nearest);
    if (size != 0 && (size < FLT_MIN || size > FLT_MAX)) return false;
    // A double that lies on a midpoint between two floats may have been
    // rounded onto it: only strtof rounds the text itself. (A float has 24
    // bits of mantissa, a double 53: the midpoint has the 29 bits below
    // the float's last one 1000...0.)
    uint64_t bits;
    std::memcpy(&bits, &nearest, 8);
    if ((bits & ((uint64_t{1} << 29) - 1)) == (uint64_t{1} << 28)) return false;
    *value = static_cast<float>(nearest);
    return true;
}

bool ply_number_fast_integer(const char* text, int32_t length, int64_t* value) {
    int32_t i = 0;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == length || length - i > 18) return false;
    int64_t result = 0;
    for (; i < length; ++i) {
        if (!is_digit(text[i])) return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = negative ? -result : result;
    return true;
}
