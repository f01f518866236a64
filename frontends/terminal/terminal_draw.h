// Drawing a terminal view: the bytes (escape sequences and UTF-8 text) that
// bring the terminal from what it shows to a new view, cell by cell, with
// only the cells that changed written again.
//
// The picture takes the top-left 80x25 cells of the terminal. Colours are
// the terminal's own 16: colour numbers 0-7 of the console (black, blue,
// green, cyan, red, magenta, brown, light grey) as the terminal's normal
// colours of the same names (brown as its yellow), 8-15 as its bright ones;
// backgrounds 0-7 as its normal colours. The cursor is the terminal's own,
// put on the cursor cell and shown or hidden.
//
// The terminal is expected to be set up by terminal_tty_enter: no automatic
// wrap at the last column, so the bottom-right cell never scrolls.
#pragma once

#include <cstdint>
#include <string>

#include "frontends/terminal/terminal_view.h"

struct terminal_shown {
    terminal_view view;     // what the terminal shows
    bool valid = false;     // false: unknown, the next draw clears and writes every cell
    int32_t colours = -1;   // the attribute the terminal writes with now; -1 unknown
};

// The SGR parameters of an attribute, e.g. "0;91;44" for bright red on blue.
std::string terminal_colour_parameters(uint8_t attribute);

// Appends what turns the terminal's picture from shown into view: every
// cell when shown is not valid (after clearing the terminal), else the cells
// that differ; then the cursor. Appends nothing when nothing differs.
// Afterwards shown holds view.
void terminal_draw(terminal_shown& shown, const terminal_view& view, std::string& out);

// Appends what replaces the picture by a notice that the terminal (width x
// height cells) is too small for the console, word-wrapped into it; shown
// becomes not valid, so the console is drawn in full once there is room.
void terminal_draw_too_small(terminal_shown& shown, int32_t width, int32_t height, std::string& out);

// Whether a terminal of that many cells holds the console (0 for a size the
// terminal does not report counts as large enough).
inline bool terminal_size_fits(int32_t width, int32_t height) {
    return (width == 0 || width >= terminal_columns) && (height == 0 || height >= terminal_rows);
}
