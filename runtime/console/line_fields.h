// The field rules of a typed line: how the text splits into fields for the
// targets of read_typed_line.
//
// Fields go from left to right. A comma ends a field and starts the next,
// unless it is inside quotes; a comma that would start field n + 1 (with n
// targets) makes the text unacceptable. A double quote as the first byte of
// a field opens a quoted field, the next double quote closes it, and neither
// belongs to the field; after the closing quote only a comma may follow. A
// quoted field never closed is the rest of the text. Any other double quote
// and every space are ordinary bytes.
#pragma once

#include <cstdint>

struct line_field_split {
    bool acceptable;
    int32_t field_number; // 1-based number of the last field present
    int32_t start;        // its first byte (0-based offset into the text)
    int32_t length;       // its length in bytes
};

// Splits text (length bytes) for target_count targets and gives the last
// field present. When not acceptable, only that answer counts.
line_field_split line_fields_split(const uint8_t* text, int32_t length, int32_t target_count);
