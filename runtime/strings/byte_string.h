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
// - When memory for a string cannot be had the process stops with the
//   critical "Out of memory" error (508 for string bytes, 509 for string
//   records, 510 for the temporaries list); no operation returns a failure.
//
// A variable-length string variable is a plain `byte_string` (all flags
// clear, created empty); it owns its bytes once something is assigned to it.
//
// Thread safety: program thread only.
#pragma once

#include <cstdint>

struct byte_string {
    uint8_t* bytes = nullptr; // content, not terminated
    int32_t length = 0;       // 0 or more
    int32_t capacity = 0;     // bytes of the allocation at `storage` owned by this value
    bool temporary = false;   // owned by the temporaries list
    bool read_only = false;   // bytes belong to a literal: never written in place
    bool fixed = false;       // a fixed_string: length never changes, assignment pads or cuts

    // Bookkeeping of the string store; callers leave these alone.
    uint8_t* storage = nullptr; // owned allocation (capacity bytes); `bytes` lies inside it
                                // unless the value is a literal or a fixed string
    int32_t list_slot = -1;     // index on the temporaries list while temporary
    bool pooled = false;        // the record itself was made by the store (string_new,
                                // fixed_string_bind, every result) and returns to it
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

// Literal strings: read-only temporaries over the literal's bytes, which are
// not copied and must outlive the statement.
byte_string* string_from_text(const char* text);                  // bytes before the first 0; absent text gives ""
byte_string* string_from_bytes(const void* bytes, int32_t length); // exactly length bytes (negative counts as 0)

// A fixed_string value over caller storage of n bytes (temporary if asked).
// The storage stays the caller's: releasing the value never frees it.
byte_string* fixed_string_bind(uint8_t* storage, int32_t n, bool temporary);

// A string of that length (negative counts as 0) with unspecified content,
// writable through `bytes`; a variable (heap record, not on the temporaries
// list) when temporary is false.
byte_string* string_new(int32_t length, bool temporary);

// Returns the string's storage; a temporary is taken off the list. A record
// made by the store (string_new, fixed_string_bind, any result) goes back to
// the store with it and must not be used again. A variable declared by the
// caller loses its bytes and becomes empty; a fixed string keeps its bytes
// (they belong to its owner). nullptr is ignored.
void string_release(byte_string* s);

// dest = source, with the fixed-string padding/cutting and the storage
// take-over of temporaries. A temporary source is consumed. Returns dest.
byte_string* string_assign(byte_string* dest, byte_string* source);

// a followed by b. An empty side gives the other operand itself (nothing
// released); otherwise both operands are consumed.
byte_string* string_concat(byte_string* a, byte_string* b);

// The window of s from the 1-based start, length bytes (or to the end without
// has_length), clipped to the string; never an error.
byte_string* string_mid(byte_string* s, int32_t start, int32_t length, bool has_length);
// The first / last n bytes, n clipped to 0..length.
byte_string* string_left(byte_string* s, int32_t n);
byte_string* string_right(byte_string* s, int32_t n);
// s without leading / trailing 0x20 bytes (no other byte counts as blank).
byte_string* string_trim_left(byte_string* s);
byte_string* string_trim_right(byte_string* s);
// Bytes 97..122 to 65..90 / bytes 65..90 to 97..122; every other byte kept.
byte_string* string_upper(byte_string* s);
byte_string* string_lower(byte_string* s);
// n spaces / n copies of byte; a negative n counts as 0.
byte_string* string_spaces(int32_t n);
byte_string* string_fill(int32_t n, uint8_t byte);
// 1-based position of the first occurrence of pattern in s at or after start
// (1 without has_start), 0 if none.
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
