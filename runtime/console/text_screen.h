// The 80x25 text screen: cells of (character, attribute), a cursor, colours
// and a print view. The model never draws; front ends read the cells.
//
// Thread safety: written only by the program thread. The service thread (and
// the terminal front end) read cells, cursor and palette without a lock; a
// frame may show a line half printed and the next one shows it whole.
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

// Creates the screen in text mode 0 (80x25, every cell (32, 7), the 16-colour palette).
void screen_create();

void screen_print(byte_string* text, int32_t line_end);
void screen_make_fit(byte_string* text);
void screen_newline();
void screen_set_view(int32_t top, int32_t bottom);
void screen_reset_view();
void screen_clear();

// Scratch pages for line input: a snapshot copies cells, cursor, colours and
// view. Handles are positive; -1 when no memory could be had (0 while an error is pending).
int32_t screen_snapshot();
void screen_copy(int32_t source, int32_t destination); // 0 names the screen itself
void screen_free(int32_t handle);
text_screen* screen_page(int32_t handle); // 0 gives &screen

// Front-end hook: called by screen_newline with the 1-based row the cursor
// leaves, before any scrolling; the batch front end prints that row as a
// line. nullptr (the default) for none.
using screen_row_done_hook = void (*)(int32_t row);
void screen_set_row_done_hook(screen_row_done_hook hook);
