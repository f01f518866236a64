// Searching, byte codes and comparison. None of these releases an operand;
// the statement end does.
#include <cstdint>
#include <cstring>

#include "runtime/errors/errors.h"
#include "runtime/strings/byte_string.h"

namespace {


// Every byte value once, so that a one-byte string is a literal over this
// table instead of new storage.
struct all_byte_values {
    uint8_t values[256];
    constexpr all_byte_values() : values() {
        for (int i = 0; i < 256; ++i) values[i] = static_cast<uint8_t>(i);
    }
};
constexpr all_byte_values byte_table{};

} // namespace

int32_t string_find(int32_t start, byte_string* s, byte_string* pattern, bool has_start) {
    int64_t from = has_start ? start : 1;
    if (s->length == 0) return 0;
    if (from <= 0) {
        from = 1;
        if (pattern->length == 0) return 0;
    }
    if (from > s->length) return 0;
    if (pattern->length == 0) return static_cast<int32_t>(from);
    if (from + pattern->length - 1 > s->length) return 0;

    // Candidates are the places of the pattern's first byte from `from` up
    // to the last position where the whole pattern still fits.
    const uint8_t* text = s->bytes;
    const int32_t last = s->length - pattern->length; // 0-based
    int32_t at = static_cast<int32_t>(from - 1);
    while (at <= last) {
        const void* hit = std::memchr(text + at, pattern->bytes[0], static_cast<size_t>(last - at + 1));
        if (hit == nullptr) return 0;
        at = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - text);
        if (std::memcmp(text + at, pattern->bytes, static_cast<size_t>(pattern->length)) == 0) return at + 1;
        ++at;
    }
    return 0;
}

byte_string* string_from_code(int32_t code) {
    if (code < 0 || code > 255) {
        raise_error(error_illegal_function_call);
        return string_from_bytes(nullptr, 0);
    }
    return string_from_bytes(&byte_table.values[code], 1);
}

int32_t string_code_at(byte_string* s, int32_t index) {
    if (index < 1 || index > s->length) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    return s->bytes[index - 1];
}

int32_t string_first_code(byte_string* s) {
    if (s->length == 0) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    return s->bytes[0];
}

int32_t string_equal(byte_string* a, byte_string* b) {
    if (a->length != b->length) return 0;
    if (a->length == 0 || std::memcmp(a->bytes, b->bytes, static_cast<size_t>(a->length)) == 0) return -1;
    return 0;
}

int32_t string_not_equal(byte_string* a, byte_string* b) { return string_equal(a, b) == 0 ? -1 : 0; }
