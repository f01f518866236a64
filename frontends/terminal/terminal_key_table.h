// The escape sequences terminals send for keys that have no character:
// cursor keys, Home, End, Insert, Delete, Page Up, Page Down and F1-F12, as
// xterm and its followers, rxvt and the Linux console send them.
//
// A sequence is Escape, an introducer ('[' for CSI, 'O' for SS3), optional
// parameters (numbers separated by ';') and a final byte. Keys told apart by
// their final byte alone (ESC [ A) leave the number 0 here; keys of the
// final byte '~' are told apart by their first parameter (ESC [ 15 ~ is F5).
#pragma once

#include <cstdint>

struct terminal_key_row {
    uint8_t introducer; // '[' (CSI), 'O' (SS3) or 'L' (the Linux console's ESC [ [ x)
    uint8_t final;      // the sequence's last byte
    int32_t number;     // first parameter for final '~', else 0
    int32_t code;       // the key code (keyboard.h)
};

extern const terminal_key_row terminal_key_rows[];
extern const int32_t terminal_key_row_count;

// The key code of a sequence, or 0 when the table has no row for it.
int32_t terminal_key_table_find(uint8_t introducer, uint8_t final, int32_t number);
