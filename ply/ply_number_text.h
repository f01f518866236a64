// Numbers of an ASCII PLY body read fast where that is exact: plain
// decimal text (a sign, digits, a point, an exponent) whose value a single
// multiplication or division of doubles gives correctly rounded. Every
// other text (hex, inf, nan, many digits, values at the edges of a type)
// is left to C's strtof, strtod and strtoll, which these agree with
// wherever they answer.
#pragma once

#include <cstdint>

// The value of text[0, length) as strtof and strtod would give it, when the
// fast way is exact: true with *value set; false to leave it to them.
bool ply_number_fast_float(const char* text, int32_t length, float* value);
bool ply_number_fast_double(const char* text, int32_t length, double* value);

// The whole number of text[0, length): an optional sign and at most 18
// decimal digits. False for anything else (left to strtoll).
bool ply_number_fast_integer(const char* text, int32_t length, int64_t* value);
