// The key table: what a key code queues under each modifier column, with the
// character and scan codes of the IBM PC keyboard BIOS (101-key layout).
//
// A row belongs to a character code 0-255 (the byte the window delivers) or
// to an extended key, whose row number is its scan code + 256. An entry 0
// queues nothing; an entry below 256 is a character code, queued with the
// row's scan code; an entry of 256 or more is an extended key, queued as
// character 0 with the scan code entry / 256.
#pragma once

#include <cstdint>

enum key_column : int32_t {
    key_column_none = 0,
    key_column_shift = 1,
    key_column_ctrl = 2,
    key_column_alt = 3,
};

struct key_table_row {
    int32_t row;        // character code, or scan code + 256
    uint8_t scan;       // BIOS scan code of the key
    int32_t entry[4];   // by key_column
};

inline constexpr int32_t key_table_extended_row = 256;

extern const key_table_row key_table[];
extern const int32_t key_table_size;

// The row of a character code or extended row number; nullptr when the
// table has none.
const key_table_row* key_table_find(int32_t row);

// What a key code queues under a column: the (character, scan) pair in the
// low 16 bits as character | scan << 8, or -1 when it queues nothing.
// Character codes without a row queue themselves with scan code 0; key codes
// that are neither characters nor extended keys queue nothing.
int32_t key_table_lookup(int32_t code, key_column column);
