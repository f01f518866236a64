// One row per sequence.
#include "frontends/terminal/terminal_key_table.h"

#include "runtime/console/keyboard.h"

namespace {

// F1-F10 codes are computed rather than named: f(5) is (58 + 5) * 256 = 16128. F11 and F12 come
// from keyboard.h, and any n above 11 yields F12.
constexpr int32_t f(int32_t n) { return n <= 10 ? (58 + n) * 256 : n == 11 ? key_code_f11 : key_code_f12; }

} // namespace

// Rows whose final byte is not '~' must keep number 0, because add_sequence_key looks them up with
// 0 whatever parameters came. 'L' is never sent by a terminal: scan_sequence puts it in place of
// '[' for ESC [ [ x.
const terminal_key_row terminal_key_rows[] = {
    {'[', 'A', 0, key_code_up},
    {'[', 'B', 0, key_code_down},
    {'[', 'C', 0, key_code_right},
    {'[', 'D', 0, key_code_left},
    {'[', 'H', 0, key_code_home},
    {'[', 'F', 0, key_code_end},
    {'[', 'P', 0, f(1)}, // xterm's F1-F4 with a modifier: ESC [ 1 ; 5 P
    {'[', 'Q', 0, f(2)},
    {'[', 'R', 0, f(3)},
    {'[', 'S', 0, f(4)},
    {'O', 'A', 0, key_code_up}, // the cursor keys in application mode
    {'O', 'B', 0, key_code_down},
    {'O', 'C', 0, key_code_right},
    {'O', 'D', 0, key_code_left},
    {'O', 'H', 0, key_code_home},
    {'O', 'F', 0, key_code_end},
    {'O', 'P', 0, f(1)},
    {'O', 'Q', 0, f(2)},
    {'O', 'R', 0, f(3)},
    {'O', 'S', 0, f(4)},
    {'[', '~', 1, key_code_home},
    {'[', '~', 2, key_code_insert},
    {'[', '~', 3, key_code_delete},
    {'[', '~', 4, key_code_end},
    {'[', '~', 5, key_code_page_up},
    {'[', '~', 6, key_code_page_down},
    {'[', '~', 7, key_code_home}, // rxvt
    {'[', '~', 8, key_code_end},  // rxvt
    {'[', '~', 11, f(1)},         // rxvt
    {'[', '~', 12, f(2)},
    {'[', '~', 13, f(3)},
    {'[', '~', 14, f(4)},
    {'[', '~', 15, f(5)},
    {'[', '~', 17, f(6)},
    {'[', '~', 18, f(7)},
    {'[', '~', 19, f(8)},
    {'[', '~', 20, f(9)},
    {'[', '~', 21, f(10)},
    {'[', '~', 23, f(11)},
    {'[', '~', 24, f(12)},
    {'L', 'A', 0, f(1)}, // the Linux console: ESC [ [ A
    {'L', 'B', 0, f(2)},
    {'L', 'C', 0, f(3)},
    {'L', 'D', 0, f(4)},
    {'L', 'E', 0, f(5)},
};

// The count is taken from the array's size, so adding a row needs no other change.
const int32_t terminal_key_row_count = static_cast<int32_t>(sizeof terminal_key_rows / sizeof terminal_key_rows[0]);

// Linear search over the rows. A miss returns 0, which callers take as no key: ('[', '~', 15)
// gives f(5), while ('[', '~', 16) gives 0.
int32_t terminal_key_table_find(uint8_t introducer, uint8_t final, int32_t number) {
    for (const terminal_key_row& row : terminal_key_rows) {
        if (row.introducer == introducer && row.final == final && row.number == number) return row.code;
    }
    return 0;
}
