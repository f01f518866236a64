// Pause and Ctrl+Break. freeglut does not report these keys on X11, so a
// connection of our own selects the key presses and releases of the console
// window and looks for them: Pause gives key_code_pause; Break (Ctrl+Pause
// on most keymaps), or Pause with Ctrl held, gives key_code_ctrl_break.
//
// Thread safety: window thread only. The events are read at each tick of the
// redisplay timer, so that key_down keeps a single caller for the window's
// keys (the window thread).
#pragma once

#include <cstdint>

// Starts watching the window's keys. false when no connection could be had
// (Pause and Ctrl+Break then do nothing).
bool window_break_keys_watch(unsigned long window);

// Hands the Pause and Break presses and releases that have arrived to
// key_down / key_up; presses are dropped while a message box is open.
// Never waits.
void window_break_keys_poll();

// The key code of a key press (an X keysym, with whether Ctrl is held), or 0
// for a key that is neither Pause nor Break.
int32_t window_break_key_code(unsigned long keysym, bool ctrl_held);
