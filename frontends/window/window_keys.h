// The window's keyboard: freeglut's character and special-key callbacks
// turned into the console's key codes and handed to key_down / key_up.
// Characters go through key_code_from_character (keyboard.h); freeglut
// reports Shift, Ctrl and Alt as special keys, so the held-key state knows
// the modifiers when a character arrives.
//
// Thread safety: the callbacks run on the window thread, which is the only
// thread that calls key_down for keys of the window.
#pragma once

#include <cstdint>

// The key code of a freeglut special key (GLUT_KEY_*), or 0 for a key that
// has no code (the keypad's centre key, the Super keys).
int32_t window_key_code_of_special(int special);

// The freeglut callbacks. While a message box is open they drop key presses
// (releases still go through, so that no key stays held).
void window_keyboard_down(unsigned char character, int x, int y);
void window_keyboard_up(unsigned char character, int x, int y);
void window_special_down(int special, int x, int y);
void window_special_up(int special, int x, int y);
