// Operations that build a string from others: concatenation, substrings,
// trims, case changes, runs of one byte. Arguments are clipped, never an
// error; a temporary operand is consumed.
#include <cstdint>
#include <cstring>

#include "runtime/errors/errors.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/string_store.h"

namespace {

// The bytes [offset, offset + count) of s as the result of an operation that
// derives a string from s alone. A writable temporary is narrowed in place
// and returned; otherwise the bytes go to a new temporary and s is released.
byte_string* derive_window(byte_string* s, int32_t offset, int32_t count) {
    if (string_is_writable_temporary(s)) {
        s->bytes += offset;
        s->length = count;
        return s;
    }
    byte_string* result = string_make_temporary(count);
    if (count > 0) std::memcpy(result->bytes, s->bytes + offset, static_cast<size_t>(count));
    string_release_if_temporary(s);
    return result;
}

byte_string* empty_result(byte_string* s) { return derive_window(s, 0, 0); }

} // namespace

byte_string* string_concat(byte_string* a, byte_string* b) {
    // An empty side gives the other operand itself, released or not.
    if (b->length == 0) return a;
    if (a->length == 0) return b;

    const int64_t total = static_cast<int64_t>(a->length) + b->length;
    if (total > INT32_MAX) raise_error(string_bytes_out_of_memory); // no longer string possible

    // A writable temporary on the left is extended where it lies when its
    // storage has room: the usual case of a text built piece by piece.
    if (string_is_writable_temporary(a) && a != b && a->capacity >= total) {
        const int64_t used = (a->bytes - a->storage) + static_cast<int64_t>(a->length);
        if (a->capacity - used < b->length) {
            std::memmove(a->storage, a->bytes, static_cast<size_t>(a->length));
            a->bytes = a->storage;
        }
        std::memcpy(a->bytes + a->length, b->bytes, static_cast<size_t>(b->length));
        a->length = static_cast<int32_t>(total);
        string_release_if_temporary(b);
        return a;
    }

    byte_string* result = string_make_temporary(static_cast<int32_t>(total));
    std::memcpy(result->bytes, a->bytes, static_cast<size_t>(a->length));
    std::memcpy(result->bytes + a->length, b->bytes, static_cast<size_t>(b->length));
    string_release_if_temporary(a);
    if (b != a) string_release_if_temporary(b);
    return result;
}

byte_string* string_mid(byte_string* s, int32_t start, int32_t length, bool has_length) {
    // 64-bit arithmetic: start + length and length + start - 1 may leave the
    // 32-bit range for extreme arguments.
    int64_t first = start;
    int64_t count = 0;
    if (has_length) {
        count = length;
        // Bytes asked for before position 1 shorten the window.
        if (first <= 0) {
            count = count + first - 1;
            first = 1;
        }
        // Nothing left, or the window starts past the last byte.
        if (count <= 0 || first > s->length) return empty_result(s);
        // The window runs past the end: cut it at the end.
        if (first + count > s->length) count = s->length - first + 1;
    } else {
        if (first <= 0) first = 1;
        count = s->length - first + 1;
        if (count <= 0) return empty_result(s);
    }
    // The whole string is s itself.
    if (first == 1 && count == s->length) return s;
    return derive_window(s, static_cast<int32_t>(first - 1), static_cast<int32_t>(count));
}

byte_string* string_left(byte_string* s, int32_t n) {
    if (n < 0) n = 0;
    if (n >= s->length) return s;
    return derive_window(s, 0, n);
}

byte_string* string_right(byte_string* s, int32_t n) {
    if (n < 0) n = 0;
    if (n >= s->length) return s;
    return derive_window(s, s->length - n, n);
}

byte_string* string_trim_left(byte_string* s) {
    if (s->length == 0 || s->bytes[0] != ' ') return s;
    int32_t blanks = 1;
    while (blanks < s->length && s->bytes[blanks] == ' ') ++blanks;
    return derive_window(s, blanks, s->length - blanks);
}

byte_string* string_trim_right(byte_string* s) {
    if (s->length == 0 || s->bytes[s->length - 1] != ' ') return s;
    int32_t kept = s->length - 1;
    while (kept > 0 && s->bytes[kept - 1] == ' ') --kept;
    return derive_window(s, 0, kept);
}

byte_string* string_upper(byte_string* s) {
    if (s->length == 0) return s;
    byte_string* result = derive_window(s, 0, s->length);
    for (int32_t i = 0; i < result->length; ++i) {
        const uint8_t c = result->bytes[i];
        if (c >= 'a' && c <= 'z') result->bytes[i] = static_cast<uint8_t>(c & ~0x20);
    }
    return result;
}

byte_string* string_lower(byte_string* s) {
    if (s->length == 0) return s;
    byte_string* result = derive_window(s, 0, s->length);
    for (int32_t i = 0; i < result->length; ++i) {
        const uint8_t c = result->bytes[i];
        if (c >= 'A' && c <= 'Z') result->bytes[i] = static_cast<uint8_t>(c | 0x20);
    }
    return result;
}

byte_string* string_spaces(int32_t n) { return string_fill(n, ' '); }

byte_string* string_fill(int32_t n, uint8_t byte) {
    if (n < 0) n = 0;
    byte_string* result = string_make_temporary(n);
    if (n > 0) std::memset(result->bytes, byte, static_cast<size_t>(n));
    return result;
}
