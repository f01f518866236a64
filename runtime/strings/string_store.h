// The string store: records, byte storage and the temporaries list behind
// byte_string.h. Used by the string operations and the number texts, and by
// the statement end (runtime/program/statement.h) for the list's height; not
// for other areas.
//
// Records are taken from a free list and go back to it with their byte
// storage attached, so a temporary made in a statement usually reuses the
// record and the bytes of one released in an earlier statement: no heap call
// per temporary once the store has warmed up.
//
// Thread safety: program thread only.
#pragma once

#include <cstdint>

#include "runtime/errors/error_numbers.h"
#include "runtime/strings/byte_string.h"

// Critical error numbers of the store, one per storage table.
inline constexpr int32_t string_bytes_out_of_memory = error_out_of_memory_8;
inline constexpr int32_t string_records_out_of_memory = error_out_of_memory_9;
inline constexpr int32_t string_list_out_of_memory = error_out_of_memory_10;

// The height of the temporaries list (string_temporaries_height()). The
// statement end compares it with its mark itself, so that a statement that
// made no temporaries costs one compare and no call.
extern int32_t string_temporaries_top;

// A new temporary of length bytes (0 or more) whose bytes are writable and
// start at its storage. Content unspecified.
byte_string* string_make_temporary(int32_t length);

// Records taken from the store and not yet given back: temporaries and the
// variables made by string_new. A piece of work that leaves its strings as
// it found them leaves this number as it found it.
int32_t string_records_in_use();

// Releases s when it is a temporary; a variable is left alone.
void string_release_if_temporary(byte_string* s);

// True when an operation may change s in place and return it: a temporary
// that is neither a literal nor a fixed string.
inline bool string_is_writable_temporary(const byte_string* s) {
    return s->temporary && !s->read_only && !s->fixed;
}
