// The leading number of a text: &H/&O patterns, and decimal numbers read by a
// small state machine into a digit list that the C library's long-double
// scanning then rounds correctly.
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/errors/errors.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/string_store.h"

namespace {


// Significant digits kept on the stack; a text with more moves its digit list
// to string storage large enough for every byte of the text.
constexpr int32_t listed_digits_room = 256;
// Room after the digits for the exponent part handed to the scanning:
// "E", a sign, at most 19 digits (the exponent stays far inside int64) and
// the terminating 0: 22 bytes, rounded up.
constexpr int32_t exponent_text_room = 24;

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

// The value of one digit in base 16 or 8, or -1.
int digit_value(uint8_t c, int base) {
    if (c >= '0' && c <= '9') {
        const int d = c - '0';
        return d < base ? d : -1;
    }
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The number after a "&": H or O, then hexadecimal or octal digits forming a
// 64-bit pattern read as a signed integer. Blanks are not skipped here.
long double prefixed_number(const uint8_t* text, int32_t length) {
    if (length < 2) return 0;
    int base = 0;
    if (text[0] == 'H' || text[0] == 'h') base = 16;
    if (text[0] == 'O' || text[0] == 'o') base = 8;
    if (base == 0) return 0;
    const int bits_per_digit = base == 16 ? 4 : 3;

    uint64_t pattern = 0;
    int32_t counted = 0; // digits after the leading zeros
    uint8_t first = 0;   // the first counted digit
    for (int32_t i = 1; i < length; ++i) {
        const int d = digit_value(text[i], base);
        if (d < 0) break;
        if (counted == 0 && d == 0) continue;
        if (counted == 0) first = text[i];
        // Digits past the limit below only need counting.
        if (counted < 22) pattern = pattern << bits_per_digit | static_cast<uint64_t>(d);
        ++counted;
    }

    // 16 hexadecimal digits fill 64 bits; 22 octal digits hold 66 bits, so
    // the first of them may only be 1.
    const bool too_many = base == 16 ? counted > 16 : counted > 22 || (counted == 22 && first != '1');
    if (too_many) {
        raise_error(error_overflow);
        return 0;
    }
    return static_cast<long double>(static_cast<int64_t>(pattern));
}

// The significant digits of a decimal text as characters '0'..'9', followed
// by room for the exponent text.
struct digit_list {
    char local[listed_digits_room + exponent_text_room];
    char* digits = local;
    int64_t room = listed_digits_room; // digits that fit before the exponent room
    int32_t count = 0;
    byte_string* spill = nullptr; // storage for a text with more digits
};

void digit_list_append(digit_list& list, int digit, int32_t text_length) {
    if (list.count == list.room) {
        // Every digit takes one byte of the text, so room for text_length
        // digits is room for all of them.
        const int64_t size = static_cast<int64_t>(text_length) + exponent_text_room;
        if (size > INT32_MAX) raise_error(string_bytes_out_of_memory);
        list.spill = string_new(static_cast<int32_t>(size), false);
        std::memcpy(list.spill->bytes, list.digits, static_cast<size_t>(list.count));
        list.digits = reinterpret_cast<char*>(list.spill->bytes);
        list.room = text_length;
    }
    list.digits[list.count++] = static_cast<char>('0' + digit);
}

// sign × 0.d1d2...dn × 10^exponent10 rounded to nearest, ties to even, by the
// C library's scanning (which rounds correctly for any number of digits).
// The text is the digits as one integer, "E" and the matching exponent: the
// same value as d1.d2...dn E (exponent10 - 1), but with no decimal point,
// whose character would depend on the C locale.
long double scan_digits(digit_list& list, int64_t exponent10, bool negative) {
    std::snprintf(list.digits + list.count, exponent_text_room, "E%lld",
                  static_cast<long long>(exponent10 - list.count));
    // The scanning follows the current rounding mode; make it the one the
    // program's numbers are defined with, whatever someone else left set.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const long double value = std::strtold(list.digits, nullptr);
    if (mode != FE_TONEAREST) std::fesetround(mode);
    return negative ? -value : value;
}

enum class scan_state { start, mantissa, fraction, exponent_mark, exponent };

} // namespace

long double text_to_number(byte_string* text) {
    const uint8_t* bytes = text->bytes;
    const int32_t length = text->length;

    scan_state state = scan_state::start;
    digit_list list;
    int64_t integer_count = 0; // digits before the point, or minus the zeros after it
    int64_t exponent = 0;
    int32_t exponent_digits = 0; // counted exponent digits (after leading zeros)
    bool negative = false;
    bool exponent_negative = false;

    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        if (is_blank(c)) continue;

        if (c == '&') {
            if (state == scan_state::start) return prefixed_number(bytes + i + 1, length - i - 1);
            break;
        }
        if (c == '-' || c == '+') {
            if (state == scan_state::start) {
                negative = c == '-';
                state = scan_state::mantissa;
                continue;
            }
            if (state == scan_state::exponent_mark) {
                exponent_negative = c == '-';
                state = scan_state::exponent;
                continue;
            }
            break;
        }
        if (c == '.') {
            if (state == scan_state::start || state == scan_state::mantissa) {
                state = scan_state::fraction;
                continue;
            }
            break;
        }
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            if (state == scan_state::start || state == scan_state::mantissa || state == scan_state::fraction) {
                state = scan_state::exponent_mark;
                continue;
            }
            break;
        }
        if (c < '0' || c > '9') break;

        const int d = c - '0';
        if (state == scan_state::start || state == scan_state::mantissa) {
            state = scan_state::mantissa;
            if (list.count == 0 && d == 0) continue; // leading zero
            digit_list_append(list, d, length);
            ++integer_count;
        } else if (state == scan_state::fraction) {
            if (list.count == 0 && d == 0) {
                --integer_count; // a zero right after the point scales the value
                continue;
            }
            digit_list_append(list, d, length);
        } else {
            state = scan_state::exponent;
            if (exponent_digits == 0 && d == 0) continue; // leading zero
            if (exponent_digits == 18) break;             // 18 digits are all an exponent may have
            exponent = exponent * 10 + d;
            ++exponent_digits;
        }
    }

    long double value = 0;
    if (list.count == 0) {
        value = 0; // no significant digit: a positive zero
    } else {
        const int64_t signed_exponent = exponent_negative ? -exponent : exponent;
        bool done = false;
        // An integer text (no exponent, no listed digit after the point) is
        // taken exactly while it fits a signed 64-bit integer. 19 digits stay
        // below 2^64, so the sum cannot wrap.
        if (signed_exponent == 0 && integer_count == list.count && list.count <= 19) {
            uint64_t magnitude = 0;
            for (int32_t i = 0; i < list.count; ++i) magnitude = magnitude * 10 + static_cast<uint64_t>(list.digits[i] - '0');
            const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
            if (magnitude <= limit) {
                value = negative ? -static_cast<long double>(magnitude) : static_cast<long double>(magnitude);
                done = true;
            }
        }
        if (!done) value = scan_digits(list, integer_count + signed_exponent, negative);
    }
    string_release(list.spill);
    return value;
}
