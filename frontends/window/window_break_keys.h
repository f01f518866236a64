// What freeglut does not tell about the console window: Pause, Ctrl+Break
// and Ctrl+Scroll Lock, and the window's destruction by another client.
//
// A connection of our own selects the window's key presses and releases and
// its structure events:
// - Pause and Ctrl+Break, which freeglut does not report on X11: Pause gives
//   key_code_pause; Break (Ctrl+Pause on most keymaps), or Pause with Ctrl
//   held, gives key_code_ctrl_break;
// - Ctrl+Scroll Lock, which acts as Ctrl+Break: freeglut does not report
//   Scroll Lock, and X does not toggle its indicator, so the lock-key
//   agreement never sees it either. Scroll Lock alone is left to that
//   agreement;
// - the window's destruction by another X client (DestroyNotify), which
//   freeglut does not act on: it is told to platform_display_window_gone.
// These keys reach the keyboard at any time, also while a message box is
// open: they never reach the ring of typed keys.
//
// Thread safety: window thread only. The events are read at each tick of the
// redisplay timer, so that key_down keeps a single caller for the window's
// keys (the window thread).
#pragma once

#include <cstdint>

// Starts watching the window. false when no connection could be had (Pause,
// Ctrl+Break and Ctrl+Scroll Lock then do nothing, and only the errors of
// freeglut's own connection tell that the window has gone).
bool window_break_keys_watch(unsigned long window);

// Hands the presses and releases of those keys that have arrived to
// key_down / key_up, and tells a destruction of the window. Never waits.
void window_break_keys_poll();

// The key code of a key press (an X keysym, with whether Ctrl is held), or 0
// for a key that is none of Pause, Break and Ctrl+Scroll Lock.
int32_t window_break_key_code(unsigned long keysym, bool ctrl_held);
