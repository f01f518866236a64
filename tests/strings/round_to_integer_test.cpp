// Floating-point values to signed 64-bit integers: ties to even, and the one
// answer for everything out of range.
#include <cfenv>
#include <cmath>
#include <limits>

#include "runtime/strings/number_text.h"
#include "strings_test_support.h"

TEST(round_to_integer_test, NearestWithTiesToEven) {
    struct round_case {
        long double value;
        int64_t expected;
    };
    const round_case cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {-3.5L, -4},
        {2.4L, 2},
        {2.6L, 3},
        {-2.4L, -2},
        {-2.6L, -3},
        {0.0L, 0},
        {-0.0L, 0},
        {-0.3L, 0},
        {-1e-30L, 0},
        {0.5L - 0x1p-65L, 0}, // just below a half
        {-0.5L + 0x1p-65L, 0},
        {-0.5L - 0x1p-64L, -1},
        {1e18L + 0.5L, 1000000000000000000},
        {9223372036854775806.5L, 9223372036854775806},   // a tie near the top, to even
        {9223372036854775807.0L, INT64_MAX},
        {-9223372036854775807.5L, -9223372036854775807 - 1}, // a tie to the even bottom value
        {-9223372036854775808.0L, INT64_MIN},
    };
    for (const round_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(round_to_integer(c.value), c.expected);
    }
}

TEST(round_to_integer_test, OutOfRangeInfinityAndNanGiveMostNegative) {
    const long double cases[] = {
        9223372036854775807.5L, // a tie that rounds up to 2^63
        9223372036854775808.0L,
        -9223372036854775809.0L,
        1e30L,
        -1e30L,
        1e400L,
        std::numeric_limits<long double>::infinity(),
        -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
    };
    for (long double value : cases) {
        SCOPED_TRACE(testing::PrintToString(value));
        EXPECT_EQ(round_to_integer(value), INT64_MIN);
    }
}

TEST(round_to_integer_test, IgnoresTheCurrentRoundingMode) {
    const int saved = std::fegetround();
    std::fesetround(FE_UPWARD);
    const int64_t up_tie = round_to_integer(2.5L);
    const int64_t up_below = round_to_integer(2.4L);
    std::fesetround(FE_TOWARDZERO);
    const int64_t zero_tie = round_to_integer(-3.5L);
    std::fesetround(saved);
    EXPECT_EQ(up_tie, 2);
    EXPECT_EQ(up_below, 2);
    EXPECT_EQ(zero_tie, -4);
}
