// The text screen copied into a terminal view.
#include "frontends/terminal/terminal_view.h"

#include <algorithm>

void terminal_view_of_screen(const text_screen& page, bool blink_on, terminal_view& view) {
    for (int32_t row = 0; row < terminal_rows; ++row) {
        for (int32_t column = 0; column < terminal_columns; ++column) {
            uint8_t* cell = &view.cells[2 * (row * terminal_columns + column)];
            if (page.cells == nullptr || row >= page.rows || column >= page.columns) {
                cell[0] = ' ';
                cell[1] = 7;
                continue;
            }
            // The program thread may be printing: each byte is read once,
            // so a cell is at worst half a step behind.
            const uint8_t* from = &page.cells[2 * (row * page.columns + column)];
            uint8_t character = from[0];
            const uint8_t attribute = from[1];
            if ((attribute & 0x80) != 0 && blink_on) character = ' ';
            cell[0] = character;
            cell[1] = attribute & 0x7F;
        }
    }
    view.cursor_column = std::clamp<int32_t>(page.cursor_column, 1, terminal_columns);
    view.cursor_row = std::clamp<int32_t>(page.cursor_row, 1, terminal_rows);
    view.cursor_shown = page.cursor_visible == 1;
}
