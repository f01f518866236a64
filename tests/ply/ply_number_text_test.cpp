// The fast reading of ASCII numbers agrees with C's strtof, strtod and
// strtoll wherever it answers: on random decimal texts of every length and
// exponent, on the floats printed with 9 digits and the doubles with 17
// (what writers print), on the texts that lie on a midpoint between two
// floats, and it leaves to them what it cannot read exactly.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ply/ply_number_text.h"

namespace {

uint32_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

uint64_t bits_of(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// Checks one text against strtof and strtod; counts the answers given.
void expect_agrees(const std::string& text, int* answered) {
    float f;
    if (ply_number_fast_float(text.data(), static_cast<int32_t>(text.size()), &f)) {
        ++*answered;
        EXPECT_EQ(bits_of(f), bits_of(std::strtof(text.c_str(), nullptr))) << text;
    }
    double d;
    if (ply_number_fast_double(text.data(), static_cast<int32_t>(text.size()), &d)) {
        EXPECT_EQ(bits_of(d), bits_of(std::strtod(text.c_str(), nullptr))) << text;
    }
}

TEST(PlyNumberText, RandomDecimalTextsReadAsStrtofAndStrtodReadThem) {
    std::mt19937_64 random(29);
    int answered = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : random() % 8 == 0 ? "+" : "";
        const int digits = 1 + static_cast<int>(random() % 20);
        const int point = static_cast<int>(random() % (digits + 2));
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 2) text += (random() % 2 ? "e" : "E") + std::to_string(static_cast<int>(random() % 90) - 45);
        expect_agrees(text, &answered);
    }
    EXPECT_GT(answered, 50000); // the fast way reads most of them
}

TEST(PlyNumberText, FloatsAndDoublesAsWritersPrintThemReadBackExactly) {
    std::mt19937 random(17);
    int answered = 0;
    for (int i = 0; i < 100000; ++i) {
        uint32_t b = static_cast<uint32_t>(random());
        float f;
        std::memcpy(&f, &b, 4);
        if (!std::isfinite(f)) continue;
        char text[64];
        for (const char* format : {"%.9g", "%g", "%.6f"}) {
            std::snprintf(text, sizeof text, format, static_cast<double>(f));
            expect_agrees(text, &answered);
        }
        std::snprintf(text, sizeof text, "%.17g", std::ldexp(static_cast<double>(random()), -static_cast<int>(random() % 40)));
        expect_agrees(text, &answered);
    }
    EXPECT_GT(answered, 100000);
}

TEST(PlyNumberText, AMidpointBetweenTwoFloatsIsLeftToStrtof) {
    // 1 + 2^-24 lies halfway between the floats 1 and 1 + 2^-23: the text of
    // a value just above it must round up, as strtof rounds it, even where
    // the nearest double is the midpoint itself.
    int answered = 0;
    for (const char* text : {"1.000000059604644775390625", "1.0000000596046448", "1.00000005960464478",
                             "16777217", "16777217.000000001", "33554434", "33554435", "0.1", "1e-38", "3.4028236e38"}) {
        expect_agrees(text, &answered);
    }
    float f;
    EXPECT_FALSE(ply_number_fast_float("16777217", 8, &f)); // 2^24 + 1: a midpoint, left to strtof
}

TEST(PlyNumberText, WhatIsNoPlainDecimalIsLeftToTheLibrary) {
    float f;
    double d;
    int64_t n;
    for (const char* text : {"", "-", "+", ".", "e5", "1e", "1e+", "0x10", "inf", "nan", "1.5x", "1 2", "--1",
                             "12345678901234567890", "1e400"}) {
        SCOPED_TRACE(text);
        const int32_t length = static_cast<int32_t>(std::strlen(text));
        EXPECT_FALSE(ply_number_fast_float(text, length, &f));
        EXPECT_FALSE(ply_number_fast_double(text, length, &d));
    }
    for (const char* text : {"", "-", "1.0", "1e2", "0x10", "1234567890123456789", " 1"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ply_number_fast_integer(text, static_cast<int32_t>(std::strlen(text)), &n));
    }
    ASSERT_TRUE(ply_number_fast_integer("-2147483648", 11, &n));
    EXPECT_EQ(n, -2147483648LL);
    ASSERT_TRUE(ply_number_fast_integer("+007", 4, &n));
    EXPECT_EQ(n, 7);
    ASSERT_TRUE(ply_number_fast_float("-0", 2, &f));
    EXPECT_TRUE(std::signbit(f));
}

} // namespace
