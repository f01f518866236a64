// The message box of the window program: a modal dialog of our own, drawn
// with plain Xlib in the console's 8x16 font on a connection of its own.
//
// - Its title (WM_NAME) is the caption; the text is shown with byte 10 as
//   line breaks, each byte as the console's glyph; the buttons are Yes and No
//   (box_yes_no) or OK (any other style). box_system_modal keeps it above
//   other windows.
// - It is answered with the mouse or with the keys Y (Yes), N (No), Enter
//   (the default button: Yes, or OK) and Escape (No, or OK). Its close box
//   answers an OK box with OK; a Yes/No box must be answered with a button.
// - A box that nobody can answer any more, its window destroyed by another
//   client or its connection broken (the X server gone, or the connection
//   cut), is answered No (a Yes/No box) or OK: it is never waited for.
// - While it is open the console window takes no keys (the key callbacks
//   test platform_message_box_showing).
//
// Thread safety: any thread may show a box, several threads at once; the
// calling thread waits until its box is answered. Each box is shown by a
// thread of its own, on a connection of its own: a thread that meets a
// broken connection never comes back (platform_display_watch_server), and
// the caller must not be that thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shows the box and returns the button chosen: button_ok, button_yes or
// button_no (runtime/errors/errors.h). When no display can show it, writes
// "caption: text" to standard error and returns button_failed (0).
// The window front end hands it the caption and text of every box.
int32_t platform_message_box(const std::string& text, const std::string& caption, int32_t style);

// The window the boxes belong to (kept above it, centred over it); 0 for
// none. Any thread.
void platform_message_box_set_owner(unsigned long window);

// True while at least one box is open. Any thread.
bool platform_message_box_showing();

// The rows of a box's text: the text cut at each byte 10 (a text ending in
// byte 10 ends with an empty row; an empty text is one empty row).
std::vector<std::string> platform_message_box_lines(const std::string& text);

struct platform_box_rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Where everything lies, in pixels from the box's top-left corner.
struct platform_box_layout {
    int32_t width = 0, height = 0;
    int32_t text_x = 0, text_y = 0; // top-left of the first row; rows are 16 pixels apart
    int32_t button_count = 0;       // 2 (Yes, No) or 1 (OK)
    platform_box_rect buttons[2];   // left to right
    int32_t answers[2] = {};        // the button code of each
};

platform_box_layout platform_message_box_layout(const std::vector<std::string>& lines, int32_t style);

// The answer a key (an X keysym) gives in a box of that style, or -1 for a
// key that answers nothing.
int32_t platform_message_box_key_answer(int32_t style, unsigned long keysym);
