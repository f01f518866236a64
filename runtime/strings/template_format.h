// Digit templates: runs of "#", ".", ",", "+", "-", "**", "**$", "$$",
// "^^^^" mark numeric fields; every other byte is copied ("_" escapes the
// next byte). One value fills one field per call; the text is appended to the
// caller's output variable.
//
// A line is built by calling a front end once per value with the position the
// previous call returned (0 for the first value). Each call appends the
// literal text before its field, the field, and the literal text after it up
// to the next field or the template's end; it returns the start of the next
// field, or 0 at the template's end (the next value starts the template
// again).
//
// Errors (raised through raise_error, nothing appended by the call unless
// said): an error already pending makes every call return 0 at once; an empty
// template, a position outside the template, or a template whose scan from the
// call's start meets no numeric field (its literal text is appended first)
// raise 5; a numeric value at a string field ("!", "&", "\  \") raises 13
// after the literal text before the marker; a value that is not finite
// raises 5.
//
// The output is changed as if every appended piece were concatenated to it
// and the result assigned back: a fixed string therefore keeps its length.
//
// Thread safety: program thread only (like the strings it works on).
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
// 256 digits. A value that is not finite raises error 5 and appends nothing.
// The converter's field of 10 integer and 4 fraction places without flags is
// formatted by integer arithmetic on the value's bits, byte for byte as the
// digit-record path would.
int32_t format_float32_with_template(byte_string* template_text, float value, int32_t position,
                                     byte_string* output);

// ---------------------------------------------------------------------------
// Pieces of the engine, shared by the front ends and open to tests.

// One numeric field as scanned (every attribute starts at zero per field).
struct template_field {
    int32_t integer_places = 0;  // "#" and "," before the point; 2 for "**"/"**$", 1 for "$$"
    int32_t fraction_places = 0; // "#" after the point
    bool point = false;          // a "." was part of the field
    bool thousands = false;      // a "," among the integer places
    bool dollar = false;         // "$$" or "**$"
    bool asterisk_fill = false;  // "**" or "**$": empty leading places show "*"
    bool leading_plus = false;   // the field began with "+"
    bool trailing_plus = false;  // the field ended with "+"
    bool trailing_minus = false; // the field ended with "-"
    int32_t exponent_digits = 0; // 0, 2 for "^^^^", 3 for "^^^^^"
};

// Scans the bytes from position (0 <= position < length) for a numeric field.
// Returns the position just after the field and fills *field, or -1 when the
// bytes there do not make a numeric field (a lone ".", "+", "+.", or a "," or
// "^" without places before it).
int32_t template_scan_field(const byte_string* template_text, int32_t position, template_field* field);

// True when a string field starts at position: "!", "&", or a backslash
// followed by zero or more spaces and a closing backslash.
bool template_string_field_at(const byte_string* template_text, int32_t position);

// Collects the bytes a call appends and hands them to the output in pieces
// of up to sizeof buffer bytes, each as "output = output + piece".
struct template_sink {
    byte_string* output = nullptr;
    int32_t used = 0;
    uint8_t buffer[256];
};

// Appends the buffered bytes to the output and empties the buffer.
void template_sink_flush(template_sink* sink);

inline void template_sink_put(template_sink* sink, uint8_t byte) {
    if (sink->used == static_cast<int32_t>(sizeof sink->buffer)) template_sink_flush(sink);
    sink->buffer[sink->used++] = byte;
}

// count copies of byte (none when count <= 0).
void template_sink_put_run(template_sink* sink, uint8_t byte, int64_t count);
void template_sink_put_bytes(template_sink* sink, const void* bytes, int32_t n);

// Puts the text of the value in record into the field: sign place, "%" when
// the value is too wide (the field widens, nothing is cut), exponent part,
// rounding half away from zero at the last printed place, decided on the
// exact digits (at most once; a carry out of the first digit adds a digit).
// A count outside 0..258 (the room in digits) is clipped to that range.
void template_format_field(const template_field& field, const digit_record& record, template_sink* sink);
