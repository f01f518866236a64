// Placing the frame in the client area for the three full-screen modes, and
// the padded copy of the texture fallback.
#include <gtest/gtest.h>

#include "frontends/window/full_screen.h"
#include "frontends/window/window_layout.h"
#include "frontends/window/window_texture.h"

namespace {

// Compares two window_rect values field by field.
bool same(const window_rect& a, const window_rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Only the first bar_count entries of bars are compared; unused entries are left empty.
struct placement_case {
    const char* name;
    int32_t mode, client_width, client_height;
    window_rect frame;
    int32_t bar_count;
    window_rect bars[2];
};

// The frame is 640x400, an 8:5 shape. At 1024x768 the width rules: 1024 × 400 / 640 gives a height
// of 640, leaving 128 rows as 64-row bars above and below. At 1920x1080 the height rules and gives
// a width of 1728, leaving 96 columns on each side. At 1025 wide the frame is 641 high, so the
// leftover 127 rows split as 63 and 64.
TEST(WindowLayoutTest, FramePlacementPerMode) {
    const placement_case cases[] = {
        {"windowed at size", full_screen_windowed, 640, 400, {0, 0, 640, 400}, 0, {}},
        {"windowed in a larger area stays 1:1 top-left", full_screen_windowed, 800, 600, {0, 0, 640, 400}, 0, {}},
        {"stretched fills", full_screen_stretched, 1024, 768, {0, 0, 1024, 768}, 0, {}},
        {"aspect, taller screen: bars above and below", full_screen_aspect, 1024, 768, {0, 64, 1024, 640}, 2,
         {{0, 0, 1024, 64}, {0, 704, 1024, 64}}},
        {"aspect, wider screen: bars left and right", full_screen_aspect, 1920, 1080, {96, 0, 1728, 1080}, 2,
         {{0, 0, 96, 1080}, {1824, 0, 96, 1080}}},
        {"aspect, same shape: no bars", full_screen_aspect, 1280, 800, {0, 0, 1280, 800}, 0, {}},
        {"aspect, odd remainder goes to the second bar", full_screen_aspect, 1025, 768, {0, 63, 1025, 641}, 2,
         {{0, 0, 1025, 63}, {0, 704, 1025, 64}}},
    };
    for (const placement_case& c : cases) {
        const window_placement p = window_place_frame(c.mode, c.client_width, c.client_height, 640, 400);
        EXPECT_TRUE(same(p.frame, c.frame)) << c.name << ": " << p.frame.x << "," << p.frame.y << " "
                                            << p.frame.width << "x" << p.frame.height;
        // ASSERT ends the whole test on a wrong bar count, so the remaining cases are not checked
        // either.
        ASSERT_EQ(p.bar_count, c.bar_count) << c.name;
        for (int32_t b = 0; b < c.bar_count; ++b) EXPECT_TRUE(same(p.bars[b], c.bars[b])) << c.name << " bar " << b;
    }
}

TEST(WindowLayoutTest, AspectKeptFrameAndBarsCoverTheAreaExactly) {
    const int32_t sizes[][2] = {{1024, 768}, {1920, 1080}, {1366, 768}, {800, 1280}, {641, 401}, {3840, 2160}};
    for (const auto& size : sizes) {
        const window_placement p = window_place_frame(full_screen_aspect, size[0], size[1], 640, 400);
        // The frame and the bars must add up exactly to the client area, in 64-bit arithmetic.
        int64_t area = int64_t{p.frame.width} * p.frame.height;
        for (int32_t b = 0; b < p.bar_count; ++b) area += int64_t{p.bars[b].width} * p.bars[b].height;
        EXPECT_EQ(area, int64_t{size[0]} * size[1]) << size[0] << "x" << size[1];
        // The kept aspect is 8:5 to within one pixel of rounding.
        EXPECT_LE(std::abs(p.frame.width * 5 - p.frame.height * 8), 8) << size[0] << "x" << size[1];
    }
}

TEST(WindowLayoutTest, PowerOfTwoRoundsUp) {
    // The result is the smallest power of two not below the input: 3 gives 4, 640 gives 1024, 1025
    // gives 2048, and exact powers such as 512 come back unchanged.
    const int32_t cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {400, 512}, {512, 512}, {640, 1024}, {1025, 2048}};
    for (const auto& c : cases) EXPECT_EQ(window_power_of_two(c[0]), c[1]) << c[0];
}

TEST(WindowTextureTest, PaddedCopyKeepsPixelsTopLeftAndPadsBlack) {
    const uint32_t frame[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    // A 3x2 frame is padded to 4x4. Each source row stays at the left of its padded row; the
    // fourth column and the last two rows are filled with 0xFF000000.
    const std::vector<uint32_t> padded = window_texture_pad(frame, 3, 2, 4, 4);
    const std::vector<uint32_t> want = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000000, //
                                        0xFF000004, 0xFF000005, 0xFF000006, 0xFF000000, //
                                        0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, //
                                        0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    EXPECT_EQ(padded, want);
}

} // namespace
