#include "frontends/window/window_layout.h"

#include "frontends/window/full_screen.h"

window_placement window_place_frame(int32_t mode, int32_t client_width, int32_t client_height, int32_t frame_width,
                                    int32_t frame_height) {
    window_placement placement;
    if (mode == full_screen_stretched) {
        placement.frame = {0, 0, client_width, client_height};
        return placement;
    }
    if (mode != full_screen_aspect || frame_width <= 0 || frame_height <= 0) {
        placement.frame = {0, 0, frame_width, frame_height};
        return placement;
    }
    // Compare the aspects without division: the client is wider than the
    // frame when cw / ch > fw / fh, that is cw * fh > ch * fw (64-bit: both
    // products can pass 2^31 for large screens).
    const int64_t wide = int64_t{client_width} * frame_height;
    const int64_t tall = int64_t{client_height} * frame_width;
    if (wide > tall) {
        // Full height, bars left and right.
        const auto width = static_cast<int32_t>((int64_t{frame_width} * client_height + frame_height / 2) / frame_height);
        const int32_t left = (client_width - width) / 2;
        placement.frame = {left, 0, width, client_height};
        placement.bars[0] = {0, 0, left, client_height};
        placement.bars[1] = {left + width, 0, client_width - left - width, client_height};
        placement.bar_count = 2;
    } else if (wide < tall) {
        // Full width, bars above and below.
        const auto height = static_cast<int32_t>((int64_t{frame_height} * client_width + frame_width / 2) / frame_width);
        const int32_t top = (client_height - height) / 2;
        placement.frame = {0, top, client_width, height};
        placement.bars[0] = {0, 0, client_width, top};
        placement.bars[1] = {0, top + height, client_width, client_height - top - height};
        placement.bar_count = 2;
    } else {
        placement.frame = {0, 0, client_width, client_height};
    }
    return placement;
}

int32_t window_power_of_two(int32_t n) {
    int32_t p = 1;
    while (p < n) p *= 2;
    return p;
}
