// The text of three float32 values that the OBJ and X3D lines share: each
// the shortest text that reads back as the same value, whether the three
// were asked just before or not, with values that differ only in their
// bits (0 and -0, NaNs) told apart.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "converter/float_text.h"

namespace {

std::string expected_text(const float (&v)[3]) {
    std::string text;
    for (int k = 0; k < 3; ++k) {
        char number[32];
        if (k > 0) text += ' ';
        text.append(number, std::to_chars(number, number + sizeof number, v[k]).ptr);
    }
    return text;
}

std::string float_text(const float (&v)[3]) {
    char text[float_text_three_most + 8];
    return std::string(text, static_cast<size_t>(float_text_three(v[0], v[1], v[2], text)));
}

float from_bits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(FloatText, ThreeValuesAsTheirShortestTextAskedAgainOrNot) {
    const float longest = -1.17549435e-38f;
    const float pool[] = {0.0f, -0.0f, 1.5f, -2.25f, longest, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                          from_bits(0x7fc00000), from_bits(0xffc00001), 123456.79f, 1e-7f};
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        const float v[3] = {pool[random() % 12], pool[random() % 12], pool[random() % 12]};
        // Asked once, and again at once (the second writer of a vertex).
        EXPECT_EQ(float_text(v), expected_text(v)) << i;
        EXPECT_EQ(float_text(v), expected_text(v)) << i << ", again";
    }
    const float widest[3] = {longest, longest, longest};
    EXPECT_LE(static_cast<int32_t>(float_text(widest).size()), float_text_three_most);
}

} // namespace
