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
