// What the terminal is to show: the 80x25 cells as they look at this moment
// (blinking applied, a message box laid over them) and the cursor.
#pragma once

#include <cstdint>

#include "runtime/console/text_screen.h"

inline constexpr int32_t terminal_columns = 80;
inline constexpr int32_t terminal_rows = 25;

struct terminal_view {
    // Row by row from the top-left cell, 2 bytes a cell: the character and
    // an attribute of foreground (bits 0-3) and background (bits 4-6). The
    // blink bit is never set here: blinking is already applied.
    uint8_t cells[terminal_columns * terminal_rows * 2] = {};
    int32_t cursor_column = 1, cursor_row = 1; // 1-based
    bool cursor_shown = false;
};

// The blink phase at a moment: on for 256 ms, off for 256 ms, as the window
// blinks. While it is on, a blinking character is hidden and the cursor
// shows.
inline bool terminal_blink_on(int64_t milliseconds) { return (milliseconds / 256 & 1) != 0; }

// The text screen's page as the terminal shows it: cells copied (a page of
// another size is cut or padded to 80x25 with blanks in colour 7 on 0); a
// character whose attribute has the blink bit becomes a blank in its
// background colour while blink_on; the cursor where the page has it, shown
// while the page's cursor is visible.
void terminal_view_of_screen(const text_screen& page, bool blink_on, terminal_view& view);
