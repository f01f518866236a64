// Layout, drawing and keys of the terminal's message box.
#include "frontends/terminal/terminal_box.h"

#include <algorithm>

#include "runtime/console/keyboard.h"
#include "runtime/errors/errors.h"

namespace {

// Frame glyphs of code page 437.
constexpr uint8_t corner_top_left = 0xC9, corner_top_right = 0xBB;
constexpr uint8_t corner_bottom_left = 0xC8, corner_bottom_right = 0xBC;
constexpr uint8_t line_across = 0xCD, line_down = 0xBA;

// The narrowest inside keeps a box with little text at 24 + 2 spaces + 2 frame cells = 28 cells
// wide.
constexpr int32_t narrowest_inside = 24;
constexpr char yes_button[] = "[ Yes ]", no_button[] = "[ No ]", ok_button[] = "[ OK ]";
constexpr int32_t button_gap = 3;

// Yes/No only when every bit of box_yes_no is set in the style.
bool is_yes_no(int32_t style) { return (style & box_yes_no) == box_yes_no; }

// sizeof counts the terminating NUL, hence each -1: Yes/No is 7 + 3 + 6 = 16 cells, OK is 6.
int32_t buttons_width(int32_t style) {
    return is_yes_no(style) ? static_cast<int32_t>(sizeof yes_button - 1 + button_gap + sizeof no_button - 1)
                            : static_cast<int32_t>(sizeof ok_button - 1);
}

// Cells are row-major, two bytes each (glyph, then colours), addressed 1-based; anything outside
// the console is dropped silently, so a clipped box draws only its visible part.
void put(terminal_view& view, int32_t column, int32_t row, uint8_t character, uint8_t colours) {
    if (column < 1 || column > terminal_columns || row < 1 || row > terminal_rows) return;
    uint8_t* cell = &view.cells[2 * ((row - 1) * terminal_columns + (column - 1))];
    cell[0] = character;
    cell[1] = colours;
}

void put_text(terminal_view& view, int32_t column, int32_t row, const std::string& text, uint8_t colours) {
    for (size_t i = 0; i < text.size(); ++i)
        put(view, column + static_cast<int32_t>(i), row, static_cast<uint8_t>(text[i]), colours);
}

} // namespace

// Each byte 10 starts a new row, and a piece wider than 72 bytes is split into 72-byte rows: a
// 150-byte line gives 72, 72 and 6. An empty text gives one empty row, and a trailing byte 10
// gives a trailing empty row.
terminal_box_layout terminal_box_lay_out(const terminal_box& box) {
    terminal_box_layout layout;
    // The text cut at each byte 10, long rows continued in the next.
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(box.text.find('\n', start), box.text.size());
        std::string row = box.text.substr(start, end - start);
        do {
            layout.rows.push_back(row.substr(0, terminal_box_text_width));
            row.erase(0, std::min<size_t>(row.size(), terminal_box_text_width));
        } while (!row.empty());
        if (end >= box.text.size()) break;
        start = end + 1;
    }
    // The cut comes after splitting, so the box is at most 18 + 5 = 23 rows high.
    if (layout.rows.size() > static_cast<size_t>(terminal_box_text_rows)) layout.rows.resize(terminal_box_text_rows);

    size_t longest = 0;
    for (const std::string& row : layout.rows) longest = std::max(longest, row.size());
    // Cut to 70 bytes so that with the spaces drawn on each side it stays within the 72-cell text
    // width.
    const std::string caption = box.caption.substr(0, terminal_box_text_width - 2);
    // Inside the frame: a space, the widest of text, caption (with a space
    // and a rule on each side) and buttons, a space.
    const int32_t inside = std::max({static_cast<int32_t>(longest), static_cast<int32_t>(caption.size()) + 4,
                                     buttons_width(box.style), narrowest_inside}) + 2;
    layout.width = inside + 2;
    // Frame, empty row, text rows, empty row, buttons, frame.
    layout.height = static_cast<int32_t>(layout.rows.size()) + 5;
    // Centred by integer division, so an odd leftover cell goes to the right of the box (or below
    // it).
    layout.left = (terminal_columns - layout.width) / 2 + 1;
    layout.top = (terminal_rows - layout.height) / 2 + 1;
    return layout;
}

// The whole rectangle is filled, inside included, so whatever lay under the box is covered by
// spaces in the box colours.
void terminal_box_draw(const terminal_box& box, terminal_view& view) {
    const terminal_box_layout layout = terminal_box_lay_out(box);
    const int32_t right = layout.left + layout.width - 1, bottom = layout.top + layout.height - 1;
    for (int32_t row = layout.top; row <= bottom; ++row) {
        for (int32_t column = layout.left; column <= right; ++column) {
            uint8_t glyph = ' ';
            const bool top_or_bottom = row == layout.top || row == bottom;
            const bool side = column == layout.left || column == right;
            if (top_or_bottom && side) {
                glyph = row == layout.top ? (column == layout.left ? corner_top_left : corner_top_right)
                                          : (column == layout.left ? corner_bottom_left : corner_bottom_right);
            } else if (top_or_bottom) {
                glyph = line_across;
            } else if (side) {
                glyph = line_down;
            }
            put(view, column, row, glyph, terminal_box_colours);
        }
    }
    const std::string caption = box.caption.substr(0, terminal_box_text_width - 2);
    // The caption sits in the top rule, two cells in from the corner.
    put_text(view, layout.left + 2, layout.top, " " + caption + " ", terminal_box_colours);
    // Text rows start after the frame and a space, and below the top frame and the empty row.
    for (size_t i = 0; i < layout.rows.size(); ++i)
        put_text(view, layout.left + 2, layout.top + 2 + static_cast<int32_t>(i), layout.rows[i], terminal_box_colours);

    const int32_t buttons_row = bottom - 1;
    // The buttons are centred in the full width; the gap between Yes and No is left as drawn by
    // the frame pass.
    const int32_t first = layout.left + (layout.width - buttons_width(box.style)) / 2;
    if (is_yes_no(box.style)) {
        // The default button alone gets the highlighted colours.
        put_text(view, first, buttons_row, yes_button, terminal_box_default_colours);
        put_text(view, first + static_cast<int32_t>(sizeof yes_button - 1) + button_gap, buttons_row, no_button,
                 terminal_box_colours);
    } else {
        put_text(view, first, buttons_row, ok_button, terminal_box_default_colours);
    }
    view.cursor_shown = false;
}

int32_t terminal_box_answer(int32_t style, const terminal_key& key) {
    const bool yes_no = is_yes_no(style);
    // Of the keys that are not characters, only Ctrl+Break answers, as Escape does.
    if (!key.character) return key.code == key_code_ctrl_break ? terminal_box_escape_answer(style) : -1;
    switch (key.code) {
    case 'y':
    case 'Y': return yes_no ? button_yes : -1;
    case 'n':
    case 'N': return yes_no ? button_no : -1;
    // Enter gives Yes in a Yes/No box and OK otherwise; Y and N answer nothing in an OK box.
    case 13: return yes_no ? button_yes : button_ok;
    // Alt+Escape is not taken as Escape.
    case 27: return key.alt ? -1 : terminal_box_escape_answer(style);
    default: return -1;
    }
}

int32_t terminal_box_escape_answer(int32_t style) { return is_yes_no(style) ? button_no : button_ok; }
