// Number text of integers: "-" before a negative value, one space before any
// other, then the decimal digits without leading zeros.
#include "runtime/strings/number_text.h"

#include <cstdint>
#include <cstring>

#include "runtime/strings/string_store.h"

namespace {

// Longest text: the sign or space and the 20 digits of 2^64 - 1.
constexpr int32_t longest_digits = 20;

// The sign place and the digits, written to out; returns the length.
int32_t write_number_text(bool negative, uint64_t magnitude, uint8_t* out) {
    out[0] = negative ? '-' : ' ';
    return 1 + number_digits_to(magnitude, reinterpret_cast<char*>(out + 1));
}

byte_string* number_text_of(bool negative, uint64_t magnitude) {
    uint8_t text[longest_digits + 1];
    const int32_t length = write_number_text(negative, magnitude, text);
    byte_string* result = string_make_temporary(length);
    std::memcpy(result->bytes, text, static_cast<size_t>(length));
    return result;
}

// The magnitude of a signed value as unsigned, exact for the most negative
// value too.
uint64_t magnitude_of(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

byte_string* signed_number_text(int64_t value) { return number_text_of(value < 0, magnitude_of(value)); }

} // namespace

const char number_digit_pairs[201] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

namespace {

// The digits of a value below 2^32, in 32-bit arithmetic (most numbers
// printed are such: indices, counts).
int32_t small_digits_to(uint32_t value, char* out) {
    int32_t count = 1;
    for (uint32_t power = 10; value >= power; power *= 10) {
        ++count;
        if (power == 1000000000u) break; // 10^10 is past 32 bits
    }
    char* last = out + count;
    while (value >= 100) {
        const uint32_t pair = value % 100;
        value /= 100;
        last -= 2;
        std::memcpy(last, number_digit_pairs + 2 * pair, 2);
    }
    if (value >= 10) {
        std::memcpy(last - 2, number_digit_pairs + 2 * value, 2);
    } else {
        last[-1] = static_cast<char>('0' + value);
    }
    return count;
}

} // namespace

int32_t number_digits_to(uint64_t value, char* out) {
    if (value <= UINT32_MAX) return small_digits_to(static_cast<uint32_t>(value), out);
    // The count first, then the digits from the last one back, two at a time.
    int32_t count = 1;
    for (uint64_t power = 10; count < longest_digits && value >= power; power *= 10) ++count;
    char* last = out + count;
    while (value >= 100) {
        const uint64_t pair = value % 100;
        value /= 100;
        last -= 2;
        last[0] = number_digit_pairs[2 * pair];
        last[1] = number_digit_pairs[2 * pair + 1];
    }
    if (value >= 10) {
        last[-2] = number_digit_pairs[2 * value];
        last[-1] = number_digit_pairs[2 * value + 1];
    } else {
        last[-1] = static_cast<char>('0' + value);
    }
    return count;
}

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

int32_t number_text_int32_to(int32_t value, char* out) {
    return write_number_text(value < 0, magnitude_of(value), reinterpret_cast<uint8_t*>(out));
}
