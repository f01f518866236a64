// Byte strings: any byte 0-255 anywhere, an explicit signed 32-bit length, no
// terminator. Two kinds of value: variables (owned by whoever declares them)
// and temporaries (intermediate results, owned by the temporaries list and
// released at the end of the statement that made them).
//
// Ownership rules every caller relies on
// - A result may be one of the operands itself (a concatenation with an empty
//   side, a substring that is the whole string, a trim that removes nothing).
//   Release only temporaries.
// - An operation that derives a string from a temporary operand consumes it:
//   the operand must not be used again after the call.
// - Comparisons, searches and code look-ups never release their operands.
// - No operation here looks at a pending runtime error.
//
// Thread safety: program thread only.
#pragma once

#include <cstdint>

struct byte_string {
    uint8_t* bytes = nullptr; // content, not terminated
    int32_t length = 0;       // 0 or more
    int32_t capacity = 0;     // bytes of storage owned by this value (0 for literal or fixed storage)
    bool temporary = false;   // owned by the temporaries list
    bool read_only = false;   // bytes belong to a literal: never written in place
    bool fixed = false;       // a fixed_string: length never changes, assignment pads or cuts
};

// A fixed-length string variable of N bytes. Its storage starts as N bytes of
// value 0 (not spaces).
template <int32_t N>
struct fixed_string {
    uint8_t storage[N] = {};
    byte_string value{storage, N, 0, false, false, true};

    fixed_string() = default;
    fixed_string(const fixed_string&) = delete;
    fixed_string& operator=(const fixed_string&) = delete;
    byte_string* str() { return &value; }
};

// Literal strings: read-only temporaries over the literal's bytes.
byte_string* string_from_text(const char* text);                  // bytes before the first 0; absent text gives ""
byte_string* string_from_bytes(const void* bytes, int32_t length); // exactly length bytes

// A fixed_string value over caller storage of n bytes (temporary if asked).
byte_string* fixed_string_bind(uint8_t* storage, int32_t n, bool temporary);

// A string of that length with unspecified content; a variable (heap record,
// not on the temporaries list) when temporary is false.
byte_string* string_new(int32_t length, bool temporary);

// Returns the string's storage; a temporary is taken off the list. A variable
// made by string_new is freed with its record.
void string_release(byte_string* s);

// dest = source, with the fixed-string padding/cutting and the storage
// take-over of temporaries. Returns dest.
byte_string* string_assign(byte_string* dest, byte_string* source);

byte_string* string_concat(byte_string* a, byte_string* b);
byte_string* string_mid(byte_string* s, int32_t start, int32_t length, bool has_length);
byte_string* string_left(byte_string* s, int32_t n);
byte_string* string_right(byte_string* s, int32_t n);
byte_string* string_trim_left(byte_string* s);
byte_string* string_trim_right(byte_string* s);
byte_string* string_upper(byte_string* s);
byte_string* string_lower(byte_string* s);
byte_string* string_spaces(int32_t n);
byte_string* string_fill(int32_t n, uint8_t byte);
int32_t string_find(int32_t start, byte_string* s, byte_string* pattern, bool has_start);
byte_string* string_from_code(int32_t code);      // error 5 and "" outside 0..255
int32_t string_code_at(byte_string* s, int32_t index); // error 5 and 0 outside 1..length
int32_t string_first_code(byte_string* s);        // error 5 and 0 when empty
int32_t string_equal(byte_string* a, byte_string* b);     // -1 equal, 0 not
int32_t string_not_equal(byte_string* a, byte_string* b); // -1 different, 0 equal

// The temporaries list. A routine records the height at its start; after each
// statement every temporary made above that mark and still alive is released.
int32_t string_temporaries_height();
void release_statement_temporaries(int32_t mark);
