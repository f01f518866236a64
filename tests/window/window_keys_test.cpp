// The window's special keys, and the keys of the Pause/Break watcher (Pause,
// Break, Ctrl+Scroll Lock) into key codes.
#include <GL/freeglut.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "frontends/window/window_break_keys.h"
#include "frontends/window/window_keys.h"
#include "runtime/console/keyboard.h"

namespace {

struct special_case {
    int special;
    int32_t code;
};

TEST(WindowKeysTest, SpecialKeysGiveTheirCodes) {
    const special_case cases[] = {
        {GLUT_KEY_F1, 59 * 256},        {GLUT_KEY_F2, 60 * 256},        {GLUT_KEY_F5, 63 * 256},
        {GLUT_KEY_F10, 68 * 256},       {GLUT_KEY_F11, 133 * 256},      {GLUT_KEY_F12, 134 * 256},
        {GLUT_KEY_LEFT, 75 * 256},      {GLUT_KEY_UP, 72 * 256},        {GLUT_KEY_RIGHT, 77 * 256},
        {GLUT_KEY_DOWN, 80 * 256},      {GLUT_KEY_PAGE_UP, 73 * 256},   {GLUT_KEY_PAGE_DOWN, 81 * 256},
        {GLUT_KEY_HOME, 71 * 256},      {GLUT_KEY_END, 79 * 256},       {GLUT_KEY_INSERT, 82 * 256},
        {GLUT_KEY_DELETE, 83 * 256},    {GLUT_KEY_NUM_LOCK, 100300},    {GLUT_KEY_SHIFT_L, 100304},
        {GLUT_KEY_SHIFT_R, 100303},     {GLUT_KEY_CTRL_L, 100306},      {GLUT_KEY_CTRL_R, 100305},
        {GLUT_KEY_ALT_L, 100308},       {GLUT_KEY_ALT_R, 100307},
    };
    for (const special_case& c : cases) EXPECT_EQ(window_key_code_of_special(c.special), c.code) << c.special;
}

TEST(WindowKeysTest, SpecialKeysWithoutCodeGiveZero) {
    EXPECT_EQ(window_key_code_of_special(GLUT_KEY_BEGIN), 0);
    EXPECT_EQ(window_key_code_of_special(GLUT_KEY_SUPER_L), 0);
    EXPECT_EQ(window_key_code_of_special(GLUT_KEY_SUPER_R), 0);
    EXPECT_EQ(window_key_code_of_special(0), 0);
}

struct break_case {
    unsigned long keysym;
    bool ctrl;
    int32_t code;
};

TEST(WindowBreakKeysTest, PauseBreakAndCtrlScrollLockGiveTheirCodes) {
    const break_case cases[] = {
        {XK_Pause, false, key_code_pause},      // Pause alone pauses
        {XK_Pause, true, key_code_ctrl_break},  // a keymap without a Break level
        {XK_Break, true, key_code_ctrl_break},  // Ctrl+Pause on the usual keymaps
        {XK_Break, false, key_code_ctrl_break}, // a key that is Break by itself
        {XK_a, false, 0},
        {XK_Scroll_Lock, true, key_code_ctrl_break}, // Ctrl+Scroll Lock acts as Ctrl+Break
        {XK_Scroll_Lock, false, 0},                  // Scroll Lock alone: the lock-key agreement's
        {XK_Control_L, true, 0},
    };
    for (const break_case& c : cases)
        EXPECT_EQ(window_break_key_code(c.keysym, c.ctrl), c.code) << c.keysym << " ctrl " << c.ctrl;
}

} // namespace
