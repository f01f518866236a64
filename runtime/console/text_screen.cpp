// The text screen model: printing with wrap and the held cursor, control
// codes, scrolling of the print view, and the scratch pages of line input.
#include "runtime/console/text_screen.h"

#include <cstring>
#include <new>
#include <vector>

#include "runtime/console/palette.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"

text_screen screen;

namespace {

constexpr uint8_t blank_character = 32;
constexpr uint8_t initial_attribute = 7;
constexpr int32_t tab_width = 8;

// Page 0 is screen.cells; pages 1-7 exist as text memory but nothing
// selects them.
uint8_t text_memory[screen_text_memory_bytes];

screen_row_done_hook row_done_hook = nullptr;

// Scratch page h is scratch_pages[h - 1]; a freed entry is nullptr and its
// handle is given out again.
std::vector<text_screen*> scratch_pages;

int32_t page_cell_bytes(const text_screen& page) { return page.columns * page.rows * 2; }

uint8_t* cell_at(text_screen& page, int32_t column, int32_t row) {
    return page.cells + 2 * ((row - 1) * page.columns + (column - 1));
}

uint8_t current_attribute(const text_screen& page) {
    return screen_attribute(page.foreground, page.background);
}

void fill_rows(text_screen& page, int32_t first_row, int32_t last_row, uint8_t attribute) {
    for (int32_t row = first_row; row <= last_row; ++row) {
        uint8_t* cell = cell_at(page, 1, row);
        for (int32_t column = 0; column < page.columns; ++column, cell += 2) {
            cell[0] = blank_character;
            cell[1] = attribute;
        }
    }
}

void page_newline(text_screen& page, bool is_screen) {
    if (is_screen && row_done_hook != nullptr) row_done_hook(page.cursor_row);
    ++page.cursor_row;
    page.cursor_column = 1;
    if (page.cursor_row <= page.view_bottom) return;
    // Scroll the view: one block move of (bottom - top) rows up by one row,
    // then a blank bottom row. Rows outside the view stay where they are.
    const int32_t row_bytes = page.columns * 2;
    std::memmove(cell_at(page, 1, page.view_top), cell_at(page, 1, page.view_top + 1),
                 static_cast<size_t>((page.view_bottom - page.view_top) * row_bytes));
    fill_rows(page, page.view_bottom, page.view_bottom, current_attribute(page));
    page.cursor_row = page.view_bottom;
}

void page_clear(text_screen& page) {
    const uint8_t attribute = current_attribute(page);
    fill_rows(page, page.view_top, page.view_bottom, attribute);
    fill_rows(page, page.rows, page.rows, attribute);
    page.cursor_column = 1;
    page.cursor_row = page.view_top;
}

void store_character(text_screen& page, uint8_t character) {
    uint8_t* cell = cell_at(page, page.cursor_column, page.cursor_row);
    cell[0] = character;
    cell[1] = current_attribute(page);
    ++page.cursor_column;
}

// Control codes that do not print a character: performs the action and
// returns true; false for every byte that is stored (9, the tab, stores
// spaces and is handled by the caller).
bool page_control(text_screen& page, uint8_t code, bool is_screen) {
    switch (code) {
    case 7:
        run_sleep_ms(screen_bell_pause_ms);
        return true;
    case 10:
    case 13:
        page_newline(page, is_screen);
        return true;
    case 11:
        page.cursor_column = 1;
        page.cursor_row = page.view_top;
        return true;
    case 12:
        page_clear(page);
        return true;
    case 28: // right; past the last column to column 1 of the next row
        if (page.cursor_row < page.view_bottom || page.cursor_column < page.columns) {
            if (++page.cursor_column > page.columns) {
                page.cursor_column = 1;
                ++page.cursor_row;
            }
        }
        return true;
    case 29: // left; before column 1 to the last column of the row above
        if (page.cursor_column != 1 || (page.cursor_row > page.view_top && page.cursor_row <= page.view_bottom)) {
            if (--page.cursor_column < 1) {
                page.cursor_column = page.columns;
                --page.cursor_row;
            }
        }
        return true;
    case 30: // up, inside the view only
        if (page.view_top < page.cursor_row && page.cursor_row <= page.view_bottom) --page.cursor_row;
        return true;
    case 31: // down, inside the view only
        if (page.view_top <= page.cursor_row && page.cursor_row < page.view_bottom) ++page.cursor_row;
        return true;
    default:
        return false;
    }
}

void page_print(text_screen& page, const uint8_t* bytes, int32_t length, int32_t line_end, bool is_screen) {
    // A cursor held in the last column moves on only when something follows.
    if (page.holding == 1) {
        if (length > 0) {
            page.holding = 0;
            page_newline(page, is_screen);
        } else if (line_end == 1) {
            page.holding = 0;
        }
    }
    if (length == 0 && line_end != 1) return;

    bool just_wrapped = false;
    for (int32_t i = 0; i < length; ++i) {
        just_wrapped = false;
        const uint8_t c = bytes[i];
        if (page_control(page, c, is_screen)) continue;
        if (c == 9) {
            // Spaces up to the next tab stop (columns 9, 17, ..., 81); a tab
            // at a stop still moves to the next one.
            do {
                store_character(page, blank_character);
            } while ((page.cursor_column - 1) % tab_width != 0 && page.cursor_column <= page.columns);
        } else {
            store_character(page, c);
        }
        if (page.cursor_column > page.columns) {
            if (line_end == 1 || i + 1 < length) {
                page_newline(page, is_screen);
                just_wrapped = true;
            } else {
                // The last byte filled the line and no line end follows: hold
                // the cursor in the last column until more is printed.
                page.cursor_column = page.columns;
                page.holding = 1;
            }
        }
    }
    if (line_end == 1 && !just_wrapped) page_newline(page, is_screen);
}

} // namespace

void screen_create() {
    for (int32_t i = 0; i < screen_text_memory_bytes; i += 2) {
        text_memory[i] = blank_character;
        text_memory[i + 1] = initial_attribute;
    }
    screen = text_screen{};
    screen.cells = text_memory;
    for (int32_t i = 0; i < palette_text_colours; ++i) screen.palette[i] = palette_cga16[i];
}

void screen_print(byte_string* text, int32_t line_end) {
    if (error_is_pending()) return;
    page_print(screen, text->bytes, text->length, line_end, true);
}

void screen_print_page(int32_t handle, byte_string* text, int32_t line_end) {
    if (error_is_pending()) return;
    text_screen* page = screen_page(handle);
    if (page == nullptr) {
        raise_error(error_illegal_function_call);
        return;
    }
    page_print(*page, text->bytes, text->length, line_end, handle == 0);
}

void screen_make_fit(byte_string* text) {
    if (screen.holding == 1 || screen.cursor_column == 1) return;
    if (screen.cursor_column + text->length - 1 > screen.columns) page_newline(screen, true);
}

void screen_newline() { page_newline(screen, true); }

void screen_set_view(int32_t top, int32_t bottom) {
    if (error_is_pending()) return;
    if (top < 1 || top > bottom || bottom > screen.rows) {
        raise_error(error_illegal_function_call);
        return;
    }
    screen.view_top = static_cast<int16_t>(top);
    screen.view_bottom = static_cast<int16_t>(bottom);
    screen.cursor_column = 1;
    screen.cursor_row = static_cast<int16_t>(top);
    screen.holding = 0;
}

void screen_reset_view() {
    if (error_is_pending()) return;
    screen_set_view(1, screen.rows);
}

void screen_clear() {
    if (error_is_pending()) return;
    page_clear(screen);
}

int32_t screen_snapshot() {
    if (error_is_pending()) return 0;
    text_screen* copy = new (std::nothrow) text_screen(screen);
    if (copy == nullptr) return -1;
    copy->cells = new (std::nothrow) uint8_t[page_cell_bytes(screen)];
    if (copy->cells == nullptr) {
        delete copy;
        return -1;
    }
    std::memcpy(copy->cells, screen.cells, static_cast<size_t>(page_cell_bytes(screen)));

    for (size_t i = 0; i < scratch_pages.size(); ++i) {
        if (scratch_pages[i] == nullptr) {
            scratch_pages[i] = copy;
            return static_cast<int32_t>(i + 1);
        }
    }
    try {
        scratch_pages.push_back(copy);
    } catch (const std::bad_alloc&) {
        delete[] copy->cells;
        delete copy;
        return -1;
    }
    return static_cast<int32_t>(scratch_pages.size());
}

text_screen* screen_page(int32_t handle) {
    if (handle == 0) return &screen;
    if (handle < 0 || static_cast<size_t>(handle) > scratch_pages.size()) return nullptr;
    return scratch_pages[static_cast<size_t>(handle - 1)];
}

void screen_copy(int32_t source, int32_t destination) {
    if (error_is_pending()) return;
    text_screen* from = screen_page(source);
    text_screen* to = screen_page(destination);
    if (from == nullptr || to == nullptr || from->columns != to->columns || from->rows != to->rows) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (from == to) return;
    std::memcpy(to->cells, from->cells, static_cast<size_t>(page_cell_bytes(*from)));
}

void screen_free(int32_t handle) {
    if (error_is_pending()) return;
    text_screen* page = screen_page(handle);
    if (handle == 0 || page == nullptr) {
        raise_error(error_illegal_function_call);
        return;
    }
    delete[] page->cells;
    delete page;
    scratch_pages[static_cast<size_t>(handle - 1)] = nullptr;
}

void screen_set_row_done_hook(screen_row_done_hook hook) { row_done_hook = hook; }
