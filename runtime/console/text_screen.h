// The 80x25 text screen: cells of (character, attribute), a cursor, colours
// and a print view. The model never draws; front ends read the cells.
//
// Thread safety: written only by the program thread. The service thread (and
// the terminal front end) read cells, cursor and palette without a lock; a
// frame may show a line half printed and the next one shows it whole.
//
// Coordinates are 1-based (column 1-80, row 1-25). Cell (c, r) is the two
// bytes cells[2 * ((r - 1) * columns + (c - 1))] (the character) and the
// byte after it (the attribute).
#pragma once

#include <cstdint>

#include "runtime/strings/byte_string.h"

struct text_screen {
    uint16_t columns = 80;
    uint16_t rows = 25;
    uint8_t* cells = nullptr; // columns*rows cells of 2 bytes: character, attribute
    uint8_t foreground = 7;   // 0-31; 16-31 blink
    uint8_t background = 0;   // 0-7
    int16_t view_top = 1, view_bottom = 24;
    int16_t cursor_column = 1, cursor_row = 1;
    uint8_t cursor_visible = 0;
    uint8_t cursor_first_line = 4, cursor_last_line = 4;
    uint8_t holding = 0;
    uint8_t cell_height = 16;
    uint32_t palette[256] = {}; // 0xAARRGGBB; entries 0-15 used by the text screen
};

// The one text screen (page 0: written to and shown).
extern text_screen screen;

// Text memory: 8 pages of 80x25 cells, 4096 bytes apart; screen.cells is
// page 0. Every cell of every page starts as (32, 7).
inline constexpr int32_t screen_text_pages = 8;
inline constexpr int32_t screen_text_page_bytes = 4096;
inline constexpr int32_t screen_text_memory_bytes = screen_text_pages * screen_text_page_bytes;

// Character 7 in printed text pauses output this long.
inline constexpr int32_t screen_bell_pause_ms = 250;

// The attribute byte of a character printed in these colours: foreground
// bits 0-3, background bits 4-6, blink bit 7 for foregrounds 16-31.
inline constexpr uint8_t screen_attribute(uint8_t foreground, uint8_t background) {
    return static_cast<uint8_t>((foreground & 15) | (background & 7) << 4 | (foreground & 16) << 3);
}

// Creates the screen in text mode 0 (80x25, every cell of every text page
// (32, 7), colours 7 on 0, view rows 1-24, cursor at 1,1 and hidden, the
// 16-colour palette). Calling it again starts the screen afresh; scratch
// pages are left as they are.
void screen_create();

// The operations below that take effect (print, set/reset view, clear,
// snapshot, copy, free) return at once with no effect while a runtime error
// is pending; make-fit and newline do not look at it.

// Prints the bytes of text at the cursor with wrap, the held cursor of
// column 80 and the control codes 7 (pause 250 ms), 9 (tab), 10 and 13
// (newline), 11 (home of the view), 12 (clear), 28-31 (cursor moves); every
// other byte is stored as it is. With line_end 1 the line is then ended.
// Does not release text.
void screen_print(byte_string* text, int32_t line_end);

// Before an item is printed: a new line when the item would not fit in the
// rest of the current line (not when holding or at column 1).
void screen_make_fit(byte_string* text);

// Cursor to column 1 of the next row; past the bottom of the print view the
// view scrolls up one row and its bottom row is blanked in the current
// colours. Rows outside the view never move. Calls the row-done hook first.
void screen_newline();

// Sets the print view to rows top..bottom and puts the cursor at column 1
// of top (holding cleared). Error 5 and no change unless
// 1 <= top <= bottom <= rows.
void screen_set_view(int32_t top, int32_t bottom);

// The print view becomes all rows; cursor and holding as screen_set_view.
void screen_reset_view();

// Blanks the rows of the print view and the last row in the current
// colours; cursor to column 1 of view_top.
void screen_clear();

// Scratch pages for line input: a snapshot copies cells, cursor, colours and
// view. Handles are positive; -1 when no memory could be had (0 while an error is pending).
int32_t screen_snapshot();
// Copies all cells of one page onto another of the same size (error 5
// otherwise, or when a handle names no page); a page onto itself does
// nothing. Cursor and colours are not copied.
void screen_copy(int32_t source, int32_t destination); // 0 names the screen itself
void screen_free(int32_t handle);
text_screen* screen_page(int32_t handle); // 0 gives &screen; nullptr for no page

// screen_print on any page (0 is the screen itself). Printing on a scratch
// page never calls the row-done hook.
void screen_print_page(int32_t handle, byte_string* text, int32_t line_end);

// Front-end hook: called by screen_newline with the 1-based row the cursor
// leaves, before any scrolling; the batch front end prints that row as a
// line. nullptr (the default) for none.
using screen_row_done_hook = void (*)(int32_t row);
void screen_set_row_done_hook(screen_row_done_hook hook);
