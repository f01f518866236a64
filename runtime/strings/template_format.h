// Digit templates: runs of "#", ".", ",", "+", "-", "**", "**$", "$$",
// "^^^^" mark numeric fields; every other byte is copied ("_" escapes the
// next byte). One value fills one field per call; the text is appended to the
// caller's output variable.
#pragma once

#include <cstdint>

#include "runtime/strings/byte_string.h"

// What a front end hands the engine for one value.
struct digit_record {
    // Decimal digits, most significant first, no sign or point. 256 from the
    // single-precision front end, room for one more after a rounding carry.
    char digits[258];
    int32_t count;          // digits in the list
    int32_t integer_digits; // digits before the point; 0 or negative below 1
    bool negative;          // the value carries a minus sign
    char exponent_letter;   // 'E' for single precision
};

// Formats one value into the next numeric field of the template from
// position (0-based); returns the start of the next field, or 0 at the
// template's end. Returns 0 and appends nothing while an error is pending.
int32_t format_with_template(byte_string* template_text, int32_t position, byte_string* output,
                             const digit_record& record);

// The single-precision front end: the exact decimal expansion of the value as
// 256 digits. A value that is not finite raises error 5.
int32_t format_float32_with_template(byte_string* template_text, float value, int32_t position,
                                     byte_string* output);
