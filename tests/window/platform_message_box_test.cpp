// The message box's rows, layout and keys (the dialog itself is tested under
// Xvfb by the e2e cases).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "frontends/window/platform_display.h"
#include "frontends/window/platform_message_box.h"
#include "runtime/errors/errors.h"

namespace {

using lines = std::vector<std::string>;

// Only byte 10 splits the text. An empty text gives one empty row, a trailing newline adds an
// empty last row ("end\n" gives "end" and ""), two newlines in a row give an empty middle row, and
// byte 13 stays inside its row.
TEST(PlatformMessageBoxTest, TextIsCutIntoRowsAtByte10) {
    EXPECT_EQ(platform_message_box_lines("Line:308\nFile not found\nContinue?"),
              (lines{"Line:308", "File not found", "Continue?"}));
    EXPECT_EQ(platform_message_box_lines("one"), (lines{"one"}));
    EXPECT_EQ(platform_message_box_lines(""), (lines{""}));
    EXPECT_EQ(platform_message_box_lines("end\n"), (lines{"end", ""}));
    EXPECT_EQ(platform_message_box_lines("a\n\nb"), (lines{"a", "", "b"}));
    EXPECT_EQ(platform_message_box_lines("cr\rstays"), (lines{"cr\rstays"})); // only byte 10 breaks
}

// True when the rect lies wholly within the box measured from 0,0; the right and bottom edges may
// touch the box edge exactly.
bool inside(const platform_box_rect& r, const platform_box_layout& l) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= l.width && r.y + r.height <= l.height;
}

TEST(PlatformMessageBoxTest, YesNoBoxHasYesThenNoSideBySideBelowTheText) {
    const lines text = {"Line:308", "File not found", "Continue?"};
    // The system-modal flag is combined with the yes/no style here; the layout must still give
    // exactly two buttons in Yes, No order.
    const platform_box_layout l = platform_message_box_layout(text, box_yes_no | box_system_modal);
    ASSERT_EQ(l.button_count, 2);
    EXPECT_EQ(l.answers[0], button_yes);
    EXPECT_EQ(l.answers[1], button_no);
    EXPECT_TRUE(inside(l.buttons[0], l));
    EXPECT_TRUE(inside(l.buttons[1], l));
    // The first button's right edge must lie strictly left of the second's x, so the buttons
    // neither overlap nor touch.
    EXPECT_LT(l.buttons[0].x + l.buttons[0].width, l.buttons[1].x); // apart, Yes on the left
    EXPECT_EQ(l.buttons[0].y, l.buttons[1].y);
    // This takes each text row as 16 pixels high, so the buttons must start at least three rows
    // below text_y.
    EXPECT_GE(l.buttons[0].y, l.text_y + 3 * 16);                  // below the three rows
    // Centring is checked as equal margins: the first button's left margin must equal the gap from
    // the second button's right edge to the box's right edge.
    EXPECT_EQ(l.buttons[0].x, l.width - (l.buttons[1].x + l.buttons[1].width)); // centred
}

TEST(PlatformMessageBoxTest, OkBoxHasOneCentredButton) {
    const platform_box_layout l = platform_message_box_layout({"Division by zero"}, box_ok);
    ASSERT_EQ(l.button_count, 1);
    EXPECT_EQ(l.answers[0], button_ok);
    EXPECT_TRUE(inside(l.buttons[0], l));
    EXPECT_EQ(l.buttons[0].x, l.width - (l.buttons[0].x + l.buttons[0].width));
}

TEST(PlatformMessageBoxTest, BoxWidensForTheLongestRow) {
    const platform_box_layout narrow = platform_message_box_layout({"short"}, box_ok);
    const std::string long_row(100, 'x');
    const platform_box_layout wide = platform_message_box_layout({"short", long_row}, box_ok);
    // A 100-character row needs at least text_x plus 100 × 8 pixels of width, and adding one row
    // must grow the height by exactly one 16-pixel row.
    EXPECT_GE(wide.width, wide.text_x + 100 * 8);
    EXPECT_GT(wide.width, narrow.width);
    EXPECT_EQ(wide.height, narrow.height + 16); // one more row
}

struct key_case {
    int32_t style;
    unsigned long keysym;
    int32_t answer;
};

// For yes/no, y and n match in either case, Return and keypad Enter answer Yes, and Escape answers
// No. For OK, both Return and Escape answer OK. Every other key gives -1, and the system-modal bit
// leaves the mapping unchanged.
TEST(PlatformMessageBoxTest, KeysAnswerPerStyle) {
    const key_case cases[] = {
        {box_yes_no, XK_y, button_yes},      {box_yes_no, XK_Y, button_yes},     {box_yes_no, XK_n, button_no},
        {box_yes_no, XK_N, button_no},       {box_yes_no, XK_Return, button_yes}, {box_yes_no, XK_KP_Enter, button_yes},
        {box_yes_no, XK_Escape, button_no},  {box_yes_no, XK_a, -1},             {box_yes_no, XK_space, -1},
        {box_ok, XK_Return, button_ok},      {box_ok, XK_Escape, button_ok},     {box_ok, XK_y, -1},
        {box_ok, XK_n, -1},
        {box_yes_no | box_system_modal, XK_y, button_yes},
        {box_ok | box_system_modal, XK_Return, button_ok},
    };
    for (const key_case& c : cases)
        EXPECT_EQ(platform_message_box_key_answer(c.style, c.keysym), c.answer) << c.style << " " << c.keysym;
}

// The name is the argument after -display, searched from argv[1] onward within argc. If the option
// is missing, has no value within argc, or appears only as argv[0], the result is nullptr.
TEST(PlatformDisplayTest, DisplayNameComesFromTheDisplayOption) {
    char prog[] = "plyconv", opt[] = "-display", name[] = ":7", other[] = "x";
    char* with_option[] = {prog, other, opt, name, nullptr};
    EXPECT_STREQ(platform_display_name_from_arguments(4, with_option), ":7");
    char* without[] = {prog, other, nullptr};
    EXPECT_EQ(platform_display_name_from_arguments(2, without), nullptr);
    char* dangling[] = {prog, opt, nullptr}; // no value after the option
    EXPECT_EQ(platform_display_name_from_arguments(2, dangling), nullptr);
    char* as_program[] = {opt, name, nullptr}; // argv[0] is never an option
    EXPECT_EQ(platform_display_name_from_arguments(2, as_program), nullptr);
}

} // namespace
