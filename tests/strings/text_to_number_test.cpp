// Text to number: the scanning rules, &H and &O patterns, the overflow
// error, and correct rounding to extended precision.
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/strings/number_text.h"
#include "strings_test_support.h"

namespace {

constexpr long double infinity = std::numeric_limits<long double>::infinity();

// The value halfway between 1 and the next extended-precision value above
// it, 1 + 2^-64, written out in full (65 significant digits).
const std::string halfway_above_one = "1.0000000000000000000542101086242752217003726400434970855712890625";

} // namespace

class text_to_number_test : public strings_fixture {};

TEST_F(text_to_number_test, ReadsTheLeadingNumber) {
    struct number_case {
        std::string text;
        long double expected;
    };
    const number_case cases[] = {
        // Integers, signs and blanks anywhere before the scan stops.
        {"", 0},
        {" 12345", 12345},
        {"  42  ", 42},
        {"4 2", 42},
        {"1 2", 12},
        {"- 5", -5},
        {"\t-\t7", -7},
        {"+8", 8},
        {"-40", -40},
        {"100", 100},
        {"007", 7},
        {"1E0", 1},
        {"9223372036854775807", 9223372036854775807.0L},
        {"-9223372036854775808", -9223372036854775808.0L},
        // Fractions and exponents.
        {"3.5e2", 350},
        {".25", 0.25L},
        {"1.5D-3", 0.0015L},
        {"1.5d+3", 1500},
        {"2E3", 2000},
        {"0.000125", 0.000125L},
        {"1.0", 1},
        {"1e0000000000000000000005", 1e5L}, // leading exponent zeros do not count
        {"0.1", 0.1L},
        // Where the scan stops, and what follows.
        {"12abc", 12},
        {"1.2.3", 1.2L},
        {"--5", 0},
        {"5-", 5},
        {"5e", 5},
        {"5e-", 5},
        {"1e5e3", 1e5L},
        {"3&H10", 3},
        {"-.5", -0.5L},
        // No significant digit: zero.
        {"-0", 0},
        {"0.000", 0},
        {"e5", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        // &H and &O patterns.
        {"&H10", 16},
        {" &H10", 16},
        {"&h1f", 31},
        {"&HFF", 255},
        {"&HFFFFFFFFFFFFFFFF", -1},
        {"&H7FFFFFFFFFFFFFFF", 9223372036854775807.0L},
        {"&H0000000000000000001", 1},
        {"&O17", 15},
        {"&o17", 15},
        {"&O1777777777777777777777", -1}, // 22 digits, the first a 1
        {"&H1G", 1},
        {"&H", 0},
        {"&h", 0},
        {"&", 0},
        {"&HG", 0},
        {"&X12", 0},
        {"& H10", 0}, // no blank skipped after the "&"
        {"&H 1", 0},  // nor after the letter
        {"-&H10", 0},
        // Beyond the double range, and beyond the extended range.
        {"1e400", 1e400L},
        {"-1e400", -1e400L},
        {"1e5000", infinity},
        {"-1e5000", -infinity},
        {"1e-5000", 0},
        {"1e-4950", 1e-4950L}, // a subnormal
        // Exponent digits past the 18th end the scan: 2^64 + 5 read in full
        // would wrap a 64-bit exponent round to 5.
        {"1E18446744073709551621", infinity},
        {"1E-18446744073709551621", 0},
        {"1E+000000000000000000000123456789012345678", infinity},
        // Correct rounding where the integer shortcut no longer applies.
        {"18446744073709551617", 18446744073709551616.0L}, // 2^64 + 1, a tie, to even
        {"18446744073709551619", 18446744073709551620.0L},
        {"1" + std::string(399, '0'), 1e399L},
        {"0." + std::string(300, '0') + "5", 5e-301L},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.text);
        clear_runtime_error();
        const long double value = text_to_number(literal(c.text));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(error_state.error_pending, 0);
        if (c.expected == 0) {
            EXPECT_FALSE(std::signbit(value)) << "a positive zero";
        }
    }
}

TEST_F(text_to_number_test, TooManyPatternDigitsOverflow) {
    const std::string cases[] = {
        "&H10000000000000000",      // 17 counted hexadecimal digits
        "&H0FFFFFFFFFFFFFFFFF",     // 17 after the leading zero
        "&O2000000000000000000000", // 22 octal digits, the first not a 1
        "&O10000000000000000000000" // 23 octal digits
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        clear_runtime_error();
        EXPECT_EQ(text_to_number(literal(text)), 0);
        EXPECT_EQ(error_state.error_pending, 6);
        EXPECT_EQ(run_state.event_pending.load(), 1);
    }
}

TEST_F(text_to_number_test, LongTextsRoundCorrectly) {
    // 400 significant digits, so the digit list outgrows its usual room. The
    // exact halfway value rounds to even (1); a 1 in the 400th digit puts it
    // above halfway (the next value up); a 9-tail just below halfway stays 1.
    const std::string zeros(400 - 65, '0');
    const std::string below = "1.0000000000000000000542101086242752217003726400434970855712890624" +
                              std::string(400 - 65, '9');
    struct long_case {
        const char* what;
        std::string text;
        long double expected;
    };
    const long_case cases[] = {
        {"halfway", halfway_above_one + zeros, 1.0L},
        {"just above halfway", halfway_above_one + zeros.substr(1) + "1", 1.0L + 0x1p-63L},
        {"just below halfway", below, 1.0L},
        {"negative just above halfway", "-" + halfway_above_one + zeros.substr(1) + "1", -(1.0L + 0x1p-63L)},
    };
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text_to_number(literal(c.text)), c.expected);
    }
}

TEST_F(text_to_number_test, StoredValuesRoundOnceMore) {
    // 0.1 read in extended precision, stored into a single-precision variable.
    const float single = static_cast<float>(text_to_number(literal("0.1")));
    EXPECT_EQ(static_cast<double>(single), 0.100000001490116119384765625);
    // 1e400 is finite in extended precision and infinite once stored in a double.
    const long double big = text_to_number(literal("1e400"));
    EXPECT_TRUE(std::isfinite(big));
    EXPECT_TRUE(std::isinf(static_cast<double>(big)));
}

TEST_F(text_to_number_test, RoundsToNearestWhateverTheRoundingMode) {
    const int saved = std::fegetround();
    std::fesetround(FE_UPWARD);
    const long double tenth = text_to_number(literal("0.1"));
    const long double minus_third = text_to_number(literal("-0.3333333333333333333333333"));
    std::fesetround(saved);
    EXPECT_EQ(tenth, 0.1L);
    EXPECT_EQ(minus_third, -0.3333333333333333333333333L);
}

TEST_F(text_to_number_test, WorksWhileAnErrorIsPending) {
    error_state.error_pending = 52;
    EXPECT_EQ(text_to_number(literal("2.5")), 2.5L);
    EXPECT_EQ(text_to_number(literal("&H1FFFFFFFFFFFFFFFF")), 0);
    EXPECT_EQ(error_state.error_pending, 52); // the first error stays
}
