// Where the frame goes in the window's client area, for each full-screen
// mode. Pure arithmetic, no OpenGL.
#pragma once

#include <cstdint>

struct window_rect {
    int32_t x = 0, y = 0, width = 0, height = 0; // pixels, y down from the top-left corner
};

struct window_placement {
    window_rect frame;   // where the frame is drawn
    int32_t bar_count = 0;
    window_rect bars[2]; // the black bars beside or above and below it (mode 2)
};

// Windowed (mode 0): the frame at 1:1 from the top-left corner. Stretched
// (1): the whole client area. Aspect kept (2): the largest rectangle with the
// frame's aspect ratio, centred, with a black bar on each of the two other
// sides (none when the client area has the frame's aspect exactly).
window_placement window_place_frame(int32_t mode, int32_t client_width, int32_t client_height, int32_t frame_width,
                                    int32_t frame_height);

// The smallest power of two that is at least n (1 <= n <= 2^30).
int32_t window_power_of_two(int32_t n);
