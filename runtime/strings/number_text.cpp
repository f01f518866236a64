// Number text of integers: "-" before a negative value, one space before any
// other, then the decimal digits without leading zeros.
#include "runtime/strings/number_text.h"

#include "runtime/strings/string_store.h"

namespace {

// Longest text: the sign or space and the 20 digits of 2^64 - 1.
constexpr int32_t longest_digits = 20;

byte_string* number_text_of(bool negative, uint64_t magnitude) {
    uint8_t digits[longest_digits];
    int32_t count = 0;
    do {
        digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    byte_string* text = string_make_temporary(count + 1);
    text->bytes[0] = negative ? '-' : ' ';
    for (int32_t i = 0; i < count; ++i) text->bytes[1 + i] = digits[count - 1 - i];
    return text;
}

// The magnitude of a signed value as unsigned, exact for the most negative
// value too.
byte_string* signed_number_text(int64_t value) {
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return number_text_of(negative, magnitude);
}

} // namespace

byte_string* number_text_int64(int64_t value) { return signed_number_text(value); }
byte_string* number_text_int32(int32_t value) { return signed_number_text(value); }
byte_string* number_text_int16(int16_t value) { return signed_number_text(value); }
byte_string* number_text_int8(int8_t value) { return signed_number_text(value); }

// The unsigned forms carry a leading space of their own, the same text as a
// non-negative signed value.
byte_string* number_text_uint64(uint64_t value) { return number_text_of(false, value); }
byte_string* number_text_uint32(uint32_t value) { return number_text_of(false, value); }
byte_string* number_text_uint16(uint16_t value) { return number_text_of(false, value); }
byte_string* number_text_uint8(uint8_t value) { return number_text_of(false, value); }
