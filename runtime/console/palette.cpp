#include "runtime/console/palette.h"

const uint32_t palette_cga16[palette_text_colours] = {
    palette_word(0, 0, 0),       // 0 black
    palette_word(0, 0, 170),     // 1 blue
    palette_word(0, 170, 0),     // 2 green
    palette_word(0, 170, 170),   // 3 cyan
    palette_word(170, 0, 0),     // 4 red
    palette_word(170, 0, 170),   // 5 magenta
    palette_word(170, 85, 0),    // 6 brown
    palette_word(170, 170, 170), // 7 light grey
    palette_word(85, 85, 85),    // 8 dark grey
    palette_word(85, 85, 255),   // 9 light blue
    palette_word(85, 255, 85),   // 10 light green
    palette_word(85, 255, 255),  // 11 light cyan
    palette_word(255, 85, 85),   // 12 light red
    palette_word(255, 85, 255),  // 13 light magenta
    palette_word(255, 255, 85),  // 14 yellow
    palette_word(255, 255, 255), // 15 white
};
