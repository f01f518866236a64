// The message box of the terminal: a framed panel drawn in cells over the
// console, centred, with the caption in its top border, the text (byte 10
// breaks lines; every byte shown as its console glyph) and the buttons
// [ Yes ] [ No ] (box_yes_no) or [ OK ]; the default button (Yes, or OK) is
// highlighted. It is answered from the keyboard as the window's box is:
// Y Yes, N No, Enter the default button, Escape No (or OK); Ctrl+C, which
// otherwise ends the program, answers as Escape does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/terminal_input.h"
#include "frontends/terminal/terminal_view.h"

struct terminal_box {
    std::string text;
    std::string caption;
    int32_t style = 0; // message_box_style bits (runtime/errors/errors.h)
};

// Widest text row inside the frame; a longer row goes on in the next.
inline constexpr int32_t terminal_box_text_width = 72;
// Most text rows shown; the rest is cut.
inline constexpr int32_t terminal_box_text_rows = 18;

// Colours: black on light grey; the default button white on blue.
inline constexpr uint8_t terminal_box_colours = 0x70;
inline constexpr uint8_t terminal_box_default_colours = 0x1F;

struct terminal_box_layout {
    int32_t left = 1, top = 1;       // 1-based cell of the top-left corner
    int32_t width = 0, height = 0;   // in cells, frame included
    std::vector<std::string> rows;   // the text rows
};

terminal_box_layout terminal_box_lay_out(const terminal_box& box);

// Draws the box over the view's cells and hides the cursor.
void terminal_box_draw(const terminal_box& box, terminal_view& view);

// The answer a key gives (button_yes, button_no or button_ok), or -1 for a
// key that answers nothing.
int32_t terminal_box_answer(int32_t style, const terminal_key& key);

// The answer of Escape: what a box gets when the program must end while
// it is open.
int32_t terminal_box_escape_answer(int32_t style);
