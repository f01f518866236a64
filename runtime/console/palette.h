// The 16 colours of the text screen, as 32-bit words 0xAARRGGBB with alpha
// always 255: the standard 16-colour CGA values.
#pragma once

#include <cstdint>

inline constexpr int32_t palette_text_colours = 16;

extern const uint32_t palette_cga16[palette_text_colours];

// The word of a colour: alpha 255 in the top byte, then red, green, blue.
inline constexpr uint32_t palette_word(uint32_t red, uint32_t green, uint32_t blue) {
    return 0xFF000000u | red << 16 | green << 8 | blue;
}
