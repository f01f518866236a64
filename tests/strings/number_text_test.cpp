// Number text of every integer type, extreme values included.
#include <functional>
#include <string>
#include <vector>

#include "runtime/strings/number_text.h"
#include "strings_test_support.h"

// Takes strings_fixture as it is; the last test reaches error_state through it.
class number_text : public strings_fixture {};

// Each value gets a sign-or-space column and then its digits, so a non-negative value starts with
// a space and a negative one with '-'. The extremes of every width are included, e.g. INT32_MIN's
// "-2147483648".
TEST_F(number_text, SignOrSpaceThenDigits) {
    struct text_case {
        const char* what;
        // The call sits in a lambda so that it runs inside the loop, after SCOPED_TRACE names the
        // case.
        std::function<byte_string*()> make;
        std::string expected;
    };
    const text_case cases[] = {
        {"int32 0", [] { return number_text_int32(0); }, " 0"},
        {"int32 5", [] { return number_text_int32(5); }, " 5"},
        {"int32 -5", [] { return number_text_int32(-5); }, "-5"},
        {"int32 -1", [] { return number_text_int32(-1); }, "-1"},
        {"int32 10", [] { return number_text_int32(10); }, " 10"},
        {"int32 99", [] { return number_text_int32(99); }, " 99"},
        {"int32 -100", [] { return number_text_int32(-100); }, "-100"},
        {"int32 max", [] { return number_text_int32(INT32_MAX); }, " 2147483647"},
        {"int32 min", [] { return number_text_int32(INT32_MIN); }, "-2147483648"},
        {"int64 max", [] { return number_text_int64(INT64_MAX); }, " 9223372036854775807"},
        {"int64 min", [] { return number_text_int64(INT64_MIN); }, "-9223372036854775808"},
        {"int64 0", [] { return number_text_int64(0); }, " 0"},
        {"int16 max", [] { return number_text_int16(INT16_MAX); }, " 32767"},
        {"int16 min", [] { return number_text_int16(INT16_MIN); }, "-32768"},
        {"int8 max", [] { return number_text_int8(INT8_MAX); }, " 127"},
        {"int8 min", [] { return number_text_int8(INT8_MIN); }, "-128"},
        {"uint64 max", [] { return number_text_uint64(UINT64_MAX); }, " 18446744073709551615"},
        {"uint64 0", [] { return number_text_uint64(0); }, " 0"},
        {"uint32 max", [] { return number_text_uint32(UINT32_MAX); }, " 4294967295"},
        {"uint16 max", [] { return number_text_uint16(UINT16_MAX); }, " 65535"},
        {"uint8 255", [] { return number_text_uint8(255); }, " 255"},
        {"uint8 0", [] { return number_text_uint8(0); }, " 0"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        byte_string* text = c.make();
        EXPECT_EQ(bytes_of(text), c.expected);
        // Every returned byte_string must be flagged temporary.
        EXPECT_TRUE(text->temporary);
    }
}

// The buffer form writes into a caller array of number_text_int32_longest bytes and returns the
// length, which must give the allocating form's text.
TEST_F(number_text, Int32IntoABufferIsTheSameText) {
    for (int32_t value : {0, 7, -7, 10, -10, 123456789, INT32_MAX, INT32_MIN}) {
        char out[number_text_int32_longest];
        const int32_t length = number_text_int32_to(value, out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), bytes_of(number_text_int32(value))) << value;
    }
}

TEST_F(number_text, DigitsAtEveryPowerOfTenAndAroundThe32BitTop) {
    // Values below 2^32 are written in 32-bit arithmetic, larger ones in
    // 64-bit: each digit count's first and last value, on both sides.
    std::vector<uint64_t> values = {0, 1, 9, UINT32_MAX - 1, UINT32_MAX, uint64_t{UINT32_MAX} + 1, UINT64_MAX};
    // Each power of ten from 10 to 10^19 adds its neighbours below and above, covering the first
    // and last value of every digit count.
    for (uint64_t power = 10; power <= 10000000000000000000ull; power *= 10) {
        values.push_back(power - 1);
        values.push_back(power);
        values.push_back(power + 1);
        // Without this, 10^19 × 10 would wrap past UINT64_MAX (about 1.8 × 10^19) and the loop
        // would go on with a wrong power.
        if (power > UINT64_MAX / 10) break;
    }
    for (const uint64_t value : values) {
        // Twenty-four bytes hold UINT64_MAX's 20 digits. std::to_string writes no sign here, so
        // number_digits_to must write none either.
        char out[24];
        const int32_t length = number_digits_to(value, out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), std::to_string(value));
    }
}

TEST_F(number_text, WorksWhileAnErrorIsPending) {
    // A pending error must neither stop the text from being made nor be cleared by the call.
    error_state.error_pending = 5;
    EXPECT_EQ(bytes_of(number_text_int32(42)), " 42");
    EXPECT_EQ(error_state.error_pending, 5);
}
