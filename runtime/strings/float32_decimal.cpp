// Exact decimal expansion of a single-precision value.
//
// A finite value is m * 2^e with m < 2^24 and -149 <= e <= 104. For e >= 0
// it is the integer m * 2^e (below 2^128: at most 39 digits); for e < 0 it is
// m * 5^-e / 10^-e, whose digits are those of the integer m * 5^-e (below
// 2^24 * 5^149 < 10^112: at most 112 digits).
#include "runtime/strings/float32_decimal.h"

#include <cstring>

namespace {

// A non-negative integer in base 10^9, least significant limb first.
// 112 digits need 13 limbs.
constexpr int32_t limb_count = 13;
constexpr uint32_t limb_base = 1000000000;

struct big_decimal {
    uint32_t limbs[limb_count];
    int32_t used;
};

// n = n * factor, factor < 2^32 (a limb times it stays below 2^62 plus a carry
// below 2^32).
void multiply(big_decimal* n, uint32_t factor) {
    uint64_t carry = 0;
    for (int32_t i = 0; i < n->used; ++i) {
        const uint64_t t = static_cast<uint64_t>(n->limbs[i]) * factor + carry;
        n->limbs[i] = static_cast<uint32_t>(t % limb_base);
        carry = t / limb_base;
    }
    while (carry != 0) {
        n->limbs[n->used++] = static_cast<uint32_t>(carry % limb_base);
        carry /= limb_base;
    }
}

} // namespace

int32_t decimal_groups_write(const uint32_t* groups, int32_t count, char* out) {
    char top[10];
    int32_t top_len = 0;
    for (uint32_t v = groups[count - 1]; v != 0; v /= 10) top[top_len++] = static_cast<char>('0' + v % 10);
    int32_t len = 0;
    while (top_len > 0) out[len++] = top[--top_len];
    for (int32_t i = count - 2; i >= 0; --i) {
        uint32_t v = groups[i];
        for (int32_t j = 8; j >= 0; --j) {
            out[len + j] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        len += 9;
    }
    return len;
}

void float32_digit_record(float value, digit_record* record) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t biased = (bits >> 23) & 0xff;
    const uint32_t fraction = bits & 0x7fffff;
    const uint32_t m = biased == 0 ? fraction : fraction | 0x800000;
    const int32_t e = biased == 0 ? -149 : static_cast<int32_t>(biased) - 150;

    record->negative = (bits >> 31) != 0;
    record->exponent_letter = 'E';
    record->count = 256;
    std::memset(record->digits, '0', sizeof record->digits);
    if (m == 0) {
        record->integer_digits = 1;
        return;
    }

    big_decimal n{{m}, 1}; // m < 2^24 < 10^9: one limb
    int32_t scale = 0;     // the value is n * 10^scale
    if (e >= 0) {
        for (int32_t left = e; left > 0; left -= 31) multiply(&n, 1u << (left < 31 ? left : 31));
    } else {
        constexpr uint32_t five_to_13 = 1220703125; // the largest power of 5 below 2^32
        int32_t left = -e;
        for (; left >= 13; left -= 13) multiply(&n, five_to_13);
        uint32_t rest = 1;
        while (left-- > 0) rest *= 5;
        multiply(&n, rest);
        scale = e;
    }
    const int32_t len = decimal_groups_write(n.limbs, n.used, record->digits);
    record->integer_digits = len + scale;
}
