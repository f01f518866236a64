// Character and special keys of the window into key codes.
#include "frontends/window/window_keys.h"

#include <GL/freeglut.h>

#include "frontends/window/platform_message_box.h"
#include "runtime/console/keyboard.h"

namespace {

// Pairs a freeglut special-key number with the console key code it becomes;
// window_key_code_of_special searches the table below row by row.
struct special_key_row {
    int special;  // GLUT_KEY_*
    int32_t code; // key code
};

// One row per special key freeglut reports.
constexpr special_key_row special_keys[] = {
    {GLUT_KEY_F1, 59 * 256},
    {GLUT_KEY_F2, 60 * 256},
    {GLUT_KEY_F3, 61 * 256},
    {GLUT_KEY_F4, 62 * 256},
    {GLUT_KEY_F5, 63 * 256},
    {GLUT_KEY_F6, 64 * 256},
    {GLUT_KEY_F7, 65 * 256},
    {GLUT_KEY_F8, 66 * 256},
    {GLUT_KEY_F9, 67 * 256},
    {GLUT_KEY_F10, 68 * 256},
    {GLUT_KEY_F11, key_code_f11},
    {GLUT_KEY_F12, key_code_f12},
    {GLUT_KEY_LEFT, key_code_left},
    {GLUT_KEY_UP, key_code_up},
    {GLUT_KEY_RIGHT, key_code_right},
    {GLUT_KEY_DOWN, key_code_down},
    {GLUT_KEY_PAGE_UP, key_code_page_up},
    {GLUT_KEY_PAGE_DOWN, key_code_page_down},
    {GLUT_KEY_HOME, key_code_home},
    {GLUT_KEY_END, key_code_end},
    {GLUT_KEY_INSERT, key_code_insert},
    {GLUT_KEY_DELETE, key_code_delete}, // the keypad's Delete; the main one comes as character 127
    {GLUT_KEY_NUM_LOCK, key_code_num_lock},
    {GLUT_KEY_SHIFT_L, key_code_left_shift},
    {GLUT_KEY_SHIFT_R, key_code_right_shift},
    {GLUT_KEY_CTRL_L, key_code_left_ctrl},
    {GLUT_KEY_CTRL_R, key_code_right_ctrl},
    {GLUT_KEY_ALT_L, key_code_left_alt},
    {GLUT_KEY_ALT_R, key_code_right_alt},
};

} // namespace

// Scans the table from the top and returns the first row whose special matches; a key with no row
// gives 0, which both special callbacks treat as no key and send nothing for.
int32_t window_key_code_of_special(int special) {
    for (const special_key_row& row : special_keys) {
        if (row.special == special) return row.code;
    }
    return 0;
}

void window_keyboard_down(unsigned char character, int, int) {
    // While a message box shows, the press is dropped, but the release in window_keyboard_up is
    // not filtered, so a key held down when the box opened still gets its key_up.
    if (platform_message_box_showing()) return;
    key_down(key_code_from_character(character));
}

void window_keyboard_up(unsigned char character, int, int) { key_up(key_code_from_character(character)); }

void window_special_down(int special, int, int) {
    if (platform_message_box_showing()) return;
    // A code of 0 sends nothing, and window_special_up skips the same keys the same way, so
    // presses and releases stay paired.
    const int32_t code = window_key_code_of_special(special);
    if (code != 0) key_down(code);
}

void window_special_up(int special, int, int) {
    const int32_t code = window_key_code_of_special(special);
    if (code != 0) key_up(code);
}
