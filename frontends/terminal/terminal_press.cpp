// Terminal keys into key_down / key_up.
#include "frontends/terminal/terminal_press.h"

#include "runtime/console/keyboard.h"

void terminal_press_key(const terminal_key& key) {
    // Alt before Ctrl before Shift, released in the opposite order.
    if (key.alt) key_down(key_code_left_alt);
    if (key.ctrl) key_down(key_code_left_ctrl);
    if (key.shift) key_down(key_code_left_shift);
    const int32_t code = key.character ? key_code_from_character(key.code) : key.code;
    key_down(code);
    key_up(code);
    if (key.shift) key_up(key_code_left_shift);
    if (key.ctrl) key_up(key_code_left_ctrl);
    if (key.alt) key_up(key_code_left_alt);
}
