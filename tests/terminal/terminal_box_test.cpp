// The message box drawn over the console and the keys that answer it.
#include <gtest/gtest.h>

#include <string>

#include "frontends/terminal/terminal_box.h"
#include "runtime/console/keyboard.h"
#include "runtime/errors/errors.h"

namespace {

// Each cell is a character byte then a colour byte, row by row, with 1-based column and row. So
// column 1 of row 2 is at byte 2 * terminal_columns. Only the character bytes are collected.
std::string row_text(const terminal_view& view, int32_t row) {
    std::string text;
    for (int32_t column = 1; column <= terminal_columns; ++column)
        text.push_back(static_cast<char>(view.cells[2 * ((row - 1) * terminal_columns + (column - 1))]));
    return text;
}

// The colour byte sits one past the character byte of the same cell.
uint8_t colours_at(const terminal_view& view, int32_t column, int32_t row) {
    return view.cells[2 * ((row - 1) * terminal_columns + (column - 1)) + 1];
}

// Dots in colour 7 with the cursor shown, so any cell the box leaves alone, and the hiding of the
// cursor, can both be seen.
terminal_view console_of_dots() {
    terminal_view view;
    for (int32_t i = 0; i < terminal_columns * terminal_rows; ++i) {
        view.cells[2 * i] = '.';
        view.cells[2 * i + 1] = 7;
    }
    view.cursor_shown = true;
    return view;
}

// Newlines split the text into three rows.
const terminal_box error_box{"Line:93\nPath not found\nContinue?", "Unhandled Error #76", box_yes_no | box_system_modal};

TEST(TerminalBox, DrawsCaptionTextAndButtonsCentredOverTheConsole) {
    terminal_view view = console_of_dots();
    terminal_box_draw(error_box, view);
    const terminal_box_layout layout = terminal_box_lay_out(error_box);
    ASSERT_EQ(layout.height, 8); // frame, empty, 3 text rows, empty, buttons, frame
    // Centred: the space left and right differs by at most one cell.
    const int32_t left_space = layout.left - 1, right_space = terminal_columns - (layout.left + layout.width - 1);
    EXPECT_LE(std::abs(left_space - right_space), 1);
    const int32_t top_space = layout.top - 1, bottom_space = terminal_rows - (layout.top + layout.height - 1);
    EXPECT_LE(std::abs(top_space - bottom_space), 1);

    const std::string top = row_text(view, layout.top);
    // Columns are 1-based, so the box's left column is at index left-1 of the row string.
    EXPECT_EQ(static_cast<uint8_t>(top[layout.left - 1]), 0xC9);               // top-left corner
    EXPECT_EQ(static_cast<uint8_t>(top[layout.left + layout.width - 2]), 0xBB); // top-right corner
    EXPECT_NE(top.find(" Unhandled Error #76 "), std::string::npos);
    EXPECT_NE(row_text(view, layout.top + 2).find("Line:93"), std::string::npos);
    EXPECT_NE(row_text(view, layout.top + 3).find("Path not found"), std::string::npos);
    EXPECT_NE(row_text(view, layout.top + 4).find("Continue?"), std::string::npos);
    const std::string buttons = row_text(view, layout.top + 6);
    const size_t yes = buttons.find("[ Yes ]"), no = buttons.find("[ No ]");
    ASSERT_NE(yes, std::string::npos);
    ASSERT_NE(no, std::string::npos);
    EXPECT_LT(yes, no);
    // Yes is the default button and takes the default colours, while No takes the plain box
    // colours. Adding one turns the string index into a column.
    EXPECT_EQ(colours_at(view, static_cast<int32_t>(yes) + 1, layout.top + 6), terminal_box_default_colours);
    EXPECT_EQ(colours_at(view, static_cast<int32_t>(no) + 1, layout.top + 6), terminal_box_colours);
    const std::string bottom = row_text(view, layout.top + layout.height - 1);
    EXPECT_EQ(static_cast<uint8_t>(bottom[layout.left - 1]), 0xC8);

    // The console around the box is untouched, and the cursor is hidden.
    EXPECT_EQ(row_text(view, 1), std::string(80, '.'));
    // On the top frame's row, only the cells left of the box are checked.
    EXPECT_EQ(row_text(view, layout.top).substr(0, layout.left - 1), std::string(layout.left - 1, '.'));
    EXPECT_FALSE(view.cursor_shown);
}

TEST(TerminalBox, OkBoxHasOneDefaultButton) {
    terminal_view view = console_of_dots();
    const terminal_box alert{"Software frame buffer: Failed to find available frame", "Alert", box_ok};
    terminal_box_draw(alert, view);
    const terminal_box_layout layout = terminal_box_lay_out(alert);
    // The buttons sit on the row above the bottom frame, height-2 rows below the top.
    const std::string buttons = row_text(view, layout.top + layout.height - 2);
    const size_t ok = buttons.find("[ OK ]");
    ASSERT_NE(ok, std::string::npos);
    EXPECT_EQ(buttons.find("[ Yes ]"), std::string::npos);
    EXPECT_EQ(colours_at(view, static_cast<int32_t>(ok) + 1, layout.top + layout.height - 2), terminal_box_default_colours);
}

TEST(TerminalBox, LongRowsGoOnInTheNextAndTheBoxStaysOnTheConsole) {
    // 200 characters at 72 a row wrap as 72, 72 and 56, and the newline starts "end" on a fourth
    // row.
    const terminal_box box{std::string(200, 'x') + "\nend", "Alert", box_ok};
    const terminal_box_layout layout = terminal_box_lay_out(box);
    ASSERT_EQ(layout.rows.size(), 4u); // 72 + 72 + 56, then "end"
    EXPECT_EQ(layout.rows[0].size(), 72u);
    EXPECT_EQ(layout.rows[2].size(), 56u);
    EXPECT_EQ(layout.rows[3], "end");
    EXPECT_GE(layout.left, 1);
    EXPECT_LE(layout.left + layout.width - 1, terminal_columns);

    // Forty newlines make 41 rows, more than the console has, yet the box must still fit on it.
    const terminal_box tall{std::string(40, '\n'), "Alert", box_ok};
    const terminal_box_layout tall_layout = terminal_box_lay_out(tall);
    EXPECT_GE(tall_layout.top, 1);
    EXPECT_LE(tall_layout.top + tall_layout.height - 1, terminal_rows);
}

TEST(TerminalBox, EmptyTextIsOneEmptyRow) {
    const terminal_box_layout layout = terminal_box_lay_out(terminal_box{"", "Alert", box_ok});
    // Empty text still gives one row, so the box keeps its text area.
    EXPECT_EQ(layout.rows, std::vector<std::string>{""});
}

terminal_key character(int32_t byte, bool alt = false) {
    // Fields not named keep their defaults, so ctrl is false.
    return terminal_key{.code = byte, .character = true, .alt = alt};
}

TEST(TerminalBox, KeysAnswerAsInTheWindow) {
    struct answer_case {
        int32_t style;
        terminal_key key;
        int32_t answer;
    };
    const int32_t yes_no = box_yes_no | box_system_modal;
    // -1 means the key gives no answer. In the OK style, Enter, Escape and Ctrl+Break all answer
    // OK, while y and n do nothing.
    const answer_case cases[] = {
        {yes_no, character('y'), button_yes},
        {yes_no, character('Y'), button_yes},
        {yes_no, character('n'), button_no},
        {yes_no, character('N'), button_no},
        {yes_no, character(13), button_yes},
        {yes_no, character(27), button_no},
        {yes_no, terminal_key{.code = key_code_ctrl_break, .ctrl = true}, button_no},
        {yes_no, character('x'), -1},
        {yes_no, character(' '), -1},
        {yes_no, terminal_key{.code = key_code_up}, -1},
        {box_ok, character(13), button_ok},
        {box_ok, character(27), button_ok},
        {box_ok, terminal_key{.code = key_code_ctrl_break, .ctrl = true}, button_ok},
        {box_ok, character('y'), -1},
        {box_ok, character('n'), -1},
    };
    for (const answer_case& c : cases)
        EXPECT_EQ(terminal_box_answer(c.style, c.key), c.answer) << "style " << c.style << ", key " << c.key.code;
    // The answer given when the box is escaped: No for a yes/no box, OK for an OK box.
    EXPECT_EQ(terminal_box_escape_answer(yes_no), button_no);
    EXPECT_EQ(terminal_box_escape_answer(box_ok), button_ok);
}

} // namespace
