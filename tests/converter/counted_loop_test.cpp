// The converter's counted loops: whole passes up to the bound, beyond 2^24 too.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "converter/counted_loop.h"

namespace {

TEST(CountedLoop, PassesAreTheWholeNumbersUpToTheBound) {
    const struct {
        long double bound;
        int64_t passes;
    } cases[] = {
        {3, 3},
        {2.5L, 2},
        {1, 1},
        {0.999L, 0},
        {0, 0},
        {-3, 0},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
        {16777217, 16777217},
        {2147483647, 2147483647},
        {1e12L, 1000000000000},
        {std::numeric_limits<long double>::infinity(), INT64_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(counted_loop_passes(c.bound), c.passes) << c.bound;
}

TEST(CountedLoop, VariableRunsFromOneToTheBoundThenTakesTheNextValue) {
    const statement_runner run;
    float variable = 0;
    std::vector<float> seen;
    counted_loop_up(run, 196, variable, 3.5L, [&] { seen.push_back(variable); });
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(variable, 4);
}

TEST(CountedLoop, BodyTakingSeveralPassesEndsWhereSinglePassesEnd) {
    // Passes taken two at a time (one when one is left): the body starts at
    // passes 1, 3, 5 and the variable ends past the bound as before.
    const statement_runner run;
    float variable = 0;
    std::vector<float> starts;
    std::vector<int64_t> left;
    counted_loop_up_taking(run, 196, variable, 5.0L, [&](int64_t passes_left) {
        starts.push_back(variable);
        left.push_back(passes_left);
        return passes_left >= 2 ? int64_t{2} : int64_t{1};
    });
    EXPECT_EQ(starts, (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(left, (std::vector<int64_t>{5, 3, 1}));
    EXPECT_EQ(variable, 6);
}

TEST(CountedLoop, BoundBelowOneRunsNoPass) {
    const statement_runner run;
    float variable = 0;
    int passes = 0;
    counted_loop_up(run, 228, variable, -1, [&] { ++passes; });
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(variable, 1);
}

TEST(CountedLoop, Float32VariableBeyondTwoToTheTwentyFourStillEnds) {
    // A float32 loop variable stops changing at 2^24 when 1 is added to it.
    const statement_runner run;
    float variable = 0;
    int64_t passes = 0;
    counted_loop_up(run, 196, variable, 16777219.0L, [&] { ++passes; });
    EXPECT_EQ(passes, 16777219);
    EXPECT_EQ(variable, 16777220.0f);
}

} // namespace
