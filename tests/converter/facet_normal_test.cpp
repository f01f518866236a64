// Facet normals: (corner 1 - corner 3) x (corner 2 - corner 3), unnormalised,
// with the products formed beyond float32, as the statements of the normal
// (facet_normal_steps) leave them in normal_x, normal_y and normal_z.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <random>

#include "converter/converter_state.h"
#include "converter/facet_math.h"
#include "runtime/program/statement.h"

namespace {

using point = std::array<float, 3>;

point normal_of(const point& a, const point& b, const point& c) {
    const statement_runner run;
    facet_normal_steps(run, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]);
    return {converter.normal_x, converter.normal_y, converter.normal_z};
}

// Compared bit for bit, so that -0 is not taken for 0.
void expect_bits(const point& got, const point& expected) {
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(std::bit_cast<uint32_t>(got[axis]), std::bit_cast<uint32_t>(expected[axis]))
            << "axis " << axis << ": " << got[axis] << " for " << expected[axis];
}

TEST(FacetNormal, CrossProductOfTheCornerDifferences) {
    const struct {
        const char* name;
        point a, b, c, normal;
    } cases[] = {
        {"worked triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"not normalised", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 4}},
        {"clockwise", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
        {"all three axes", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},
        {"one corner three times", {5, -6, 7}, {5, -6, 7}, {5, -6, 7}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_bits(normal_of(c.a, c.b, c.c), c.normal);
    }
}

TEST(FacetNormal, ProductsAreFormedBeyondFloat32) {
    // (1 + 2^-12)^2 - 1 = 2^-11 + 2^-24: float32 products would lose the 2^-24.
    const float a = 1.0f + 0x1p-12f;
    const point n = normal_of({0, a, 1}, {0, 1, a}, {0, 0, 0});
    EXPECT_EQ(n[0], 0x1p-11f + 0x1p-24f);
}

TEST(FacetNormal, DifferencesAreRoundedToFloat32) {
    // e = y1 - y3 = 2^24 + 1 is no float32 and rounds to 2^24 before it is
    // multiplied by l = z2 - z3 = 3 (f = 0): 3 * 2^24 exactly. Unrounded,
    // 3 * (2^24 + 1) would round to 3 * 2^24 + 4.
    const point n = normal_of({0, 16777218.0f, 0}, {0, 0, 3}, {0, 1, 0});
    EXPECT_EQ(n[0], 50331648.0f);
}

TEST(FacetNormal, DifferenceIsTheExtendedDifferenceRoundedToFloat32) {
    // The float32 subtraction stands for the extended one rounded to
    // float32: equal bit for bit for finite values of every size, near and
    // far apart, subnormal ones and the largest included.
    std::mt19937 random(20261217);
    auto value = [&] {
        uint32_t bits = static_cast<uint32_t>(random());
        if ((bits & 0x7f800000u) == 0x7f800000u) bits &= ~0x00800000u; // finite
        return std::bit_cast<float>(bits);
    };
    for (int i = 0; i < 300000; ++i) {
        const float a = value();
        // Every third b is a's neighbourhood, where the difference cancels.
        const uint32_t near = static_cast<uint32_t>(std::bit_cast<uint32_t>(a) + random() % 64 - 32);
        const float b = i % 3 == 0 ? std::bit_cast<float>(near) : value();
        if (!std::isfinite(b)) continue;
        const float extended_difference = static_cast<float>(static_cast<long double>(a) - b);
        ASSERT_EQ(std::bit_cast<uint32_t>(facet_difference(a, b)), std::bit_cast<uint32_t>(extended_difference))
            << a << " - " << b;
    }
    for (const float a : {FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 0.0f, -0.0f})
        for (const float b : {FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_TRUE_MIN, 0.0f, -0.0f, 1.0f})
            EXPECT_EQ(std::bit_cast<uint32_t>(facet_difference(a, b)),
                      std::bit_cast<uint32_t>(static_cast<float>(static_cast<long double>(a) - b)))
                << a << " - " << b;
}

} // namespace
