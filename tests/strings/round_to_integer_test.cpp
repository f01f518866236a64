// Floating-point values to signed 64-bit integers: ties to even, and the one
// answer for everything out of range.
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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

TEST(round_to_integer_test, Float64ValuesRoundAsTheirExtendedValues) {
    // The float64 form takes a short way for whole numbers: every value must
    // give what the same value as an extended number gives.
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 2.5, -2.5, 3.5, 0.5, -0.5, 0.49999999999999994, 12.0, 191.0,
        4503599627370495.5,   // 2^52 - 0.5: the largest tie
        4503599627370496.0,   // 2^52
        9007199254740991.0,   // 2^53 - 1
        9007199254740992.0,   // 2^53
        9007199254740994.0,   // 2^53 + 2
        9223372036854774784.0,  // the largest float64 below 2^63
        9223372036854775808.0,  // 2^63: out of range
        -9223372036854775808.0, // -2^63: the bottom value
        -9223372036854774784.0, 1e300, -1e300, 5e-324, -5e-324,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        // Whole numbers of every size, halves and arbitrary bit patterns.
        const int64_t whole = static_cast<int64_t>(random()) >> (random() % 64);
        values.push_back(static_cast<double>(whole));
        values.push_back(static_cast<double>(whole) + 0.5);
        uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    for (double value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        EXPECT_EQ(round_to_integer(value), round_to_integer(static_cast<long double>(value)));
    }
}
