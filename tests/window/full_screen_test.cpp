// The window's full-screen cycle that Alt+Enter advances, and the request
// the display callback takes.
#include <gtest/gtest.h>

#include "frontends/window/full_screen.h"

namespace {

TEST(full_screen, FiveAltEntersReturnToTheWindow) {
    full_screen = full_screen_state{};
    struct step {
        int32_t mode, smoothing;
    };
    const step steps[] = {
        {full_screen_stretched, 0}, {full_screen_stretched, 1}, {full_screen_aspect, 0},
        {full_screen_aspect, 1},    {full_screen_windowed, 1},
    };
    for (const step& s : steps) {
        full_screen_cycle();
        full_screen_take_request(); // the window applies it at its next redraw
        EXPECT_EQ(full_screen.mode, s.mode);
        EXPECT_EQ(full_screen.smoothing, s.smoothing);
        EXPECT_EQ(full_screen.requested, -1);
    }
}

TEST(full_screen, CycleStartsFromAPendingRequest) {
    full_screen = full_screen_state{};
    full_screen_cycle(); // request 1
    full_screen_cycle(); // from the request: 1 smoothed
    EXPECT_EQ(full_screen.requested, full_screen_stretched);
    EXPECT_EQ(full_screen.smoothing, 1);
    full_screen_cycle(); // 2
    full_screen_cycle(); // 2 smoothed
    full_screen_cycle(); // back to 0, the mode the window is in: no request
    EXPECT_EQ(full_screen.requested, -1);
    EXPECT_EQ(full_screen.mode, full_screen_windowed);
    EXPECT_EQ(full_screen_take_request(), -1);
}

} // namespace
