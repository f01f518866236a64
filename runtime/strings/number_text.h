// Number text of integers, text to number, and the rounding of floating-point
// values to integers.
//
// Number text: decimal digits, "-" before a negative value, one space before
// any other. Results are temporaries. Nothing here looks at a pending error.
#pragma once

#include <cstdint>

#include "runtime/strings/byte_string.h"

byte_string* number_text_int64(int64_t value);
byte_string* number_text_int32(int32_t value);
byte_string* number_text_int16(int16_t value);
byte_string* number_text_int8(int8_t value);
byte_string* number_text_uint64(uint64_t value);
byte_string* number_text_uint32(uint32_t value);
byte_string* number_text_uint16(uint16_t value);
byte_string* number_text_uint8(uint8_t value);

// The decimal digits of value, most significant first, written to out (20
// bytes of room; "0" for 0); returns their count.
int32_t number_digits_to(uint64_t value, char* out);

// "00", "01", ... "99": the two digits of n at number_digit_pairs + 2 * n.
extern const char number_digit_pairs[201];

// The number text of an int32 written to out (number_text_int32_longest
// bytes of room) instead of a temporary; returns its length.
inline constexpr int32_t number_text_int32_longest = 11; // "-2147483648"
int32_t number_text_int32_to(int32_t value, char* out);

// Reads the leading number of a text (blanks skipped, &H/&O prefixes,
// exponent letters E/e/D/d), correctly rounded to extended precision
// (long double, the 80-bit format on x86-64). Too many hexadecimal or octal
// digits raise error 6 and give 0.
long double text_to_number(byte_string* text);

// Nearest integer, ties to even; outside the signed 64-bit range, infinity and
// NaN give INT64_MIN. Never raises an error.
int64_t round_to_integer(long double value);

// The same for a float64 value, the converter's positions and loop
// variables. A whole number strictly inside the range converts with one
// truncating conversion, exact for it and blind to the rounding mode; the
// extended form's floor changes the FPU's rounding mode twice, which costs
// more than a whole statement. Anything else goes the long way.
inline int64_t round_to_integer(double value) {
    constexpr double two_to_63 = 9223372036854775808.0;
    if (value > -two_to_63 && value < two_to_63) {
        const int64_t whole = static_cast<int64_t>(value);
        if (static_cast<double>(whole) == value) return whole;
    }
    return round_to_integer(static_cast<long double>(value));
}
