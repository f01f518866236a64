// Exact decimal text of single-precision values, by integer arithmetic on
// their bits (no C library formatting involved).
#pragma once

#include <cstdint>

#include "runtime/strings/template_format.h"

// The value's exact decimal expansion as a digit record: 256 digits, the
// first non-zero (all "0" for a zero, with integer_digits 1), integer_digits
// = decimal exponent of the first digit + 1, negative from the sign bit (so
// -0.0 is negative), exponent_letter 'E'. A finite single-precision value has
// at most 112 significant digits, so none is rounded.
// The value must be finite.
void float32_digit_record(float value, digit_record* record);

// Longest text of float32_field_10_4: "%", "-", the 39 integer digits of the
// largest single-precision value, ".", 4 digits.
inline constexpr int32_t float32_field_10_4_max = 1 + 1 + 39 + 1 + 4;

// The text of the value in a numeric field of 10 integer and 4 fraction
// places without flags ("##########.####"), exactly as the digit-record path
// gives it: rounded half away from zero at the 4th decimal on the exact
// value; a "-" takes one integer place; a value with more integer digits than
// places left gets "%" and a wider field. Writes at most
// float32_field_10_4_max bytes (15 when the value fits) to text and returns
// their count. The value must be finite.
int32_t float32_field_10_4(float value, char* text);

// Longest text of float64_field_10_4: "%", "-", the 309 integer digits of
// the largest double-precision value, ".", 4 digits.
inline constexpr int32_t float64_field_10_4_max = 1 + 1 + 309 + 1 + 4;

// The same field for a double-precision value, by the same rule on its exact
// value: a double that is also a single-precision value gets the text
// float32_field_10_4 gives it. Writes at most float64_field_10_4_max bytes.
// The value must be finite.
int32_t float64_field_10_4(double value, char* text);

// Longest text of float64_field_10_n: "%", "-", 309 integer digits, ".",
// 9 digits.
inline constexpr int32_t float64_field_10_n_max = 1 + 1 + 309 + 1 + 9;

// The field of 10 integer places and `decimals` (0 to 9) fraction places of
// a double-precision value, by the rule of float64_field_10_4 (which it
// gives with 4 decimals): rounded half away from zero at the last decimal on
// the exact value, "-" taking an integer place, "%" and a wider field for a
// value too wide. With 0 decimals there is no point. Writes at most
// float64_field_10_n_max bytes. The value must be finite.
int32_t float64_field_10_n(double value, int32_t decimals, char* text);

// Pieces the two fields share. The decimal digits of n, most significant
// first, none for 0 (at most 39); returns the count.
int32_t float32_write_integer(unsigned __int128 n, char* out);

// The decimal digits of a positive integer held as groups of nine digits
// (base 10^9), least significant group first, the last one not 0: most
// significant digit first, without leading zeros. Returns how many.
int32_t decimal_groups_write(const uint32_t* groups, int32_t count, char* out);

// The integer places of a field from the sign and the k digits of the
// integer part (none for 0): right-aligned in ten places, "-" taking one, "%"
// and a wider field for a part too wide. Returns the length so far.
int32_t field_10_integer_place(bool negative, const char* digits, int32_t k, char* text);

// The field from its parts: the sign, the k digits of the integer part (none
// for 0) and the 4 decimals (0 to 9999), already rounded. Returns the length.
int32_t field_10_4_place(bool negative, const char* digits, int32_t k, uint32_t decimals, char* text);
