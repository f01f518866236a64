// The terminal itself: raw mode in and out, output, size.
//
// terminal_tty_enter saves the terminal's settings and switches to raw input
// (no echo, no line editing, no signals from keys, no flow control, bytes
// as typed) and to a screen of the program's own (the alternate screen,
// automatic wrap off, cursor hidden). terminal_tty_restore puts everything
// back; it is what every way out calls.
//
// Thread safety / invariants
// - One state word (atomic): 0 never entered, 1 active, 2 set aside while
//   the process is stopped, 3 restored for good. Restore moves 1 or 2 to 3
//   once (an exchange), so however many ways out meet, the settings are put
//   back once.
// - Output goes through one small lock (an atomic flag: acquire on taking,
//   release on giving back), so that a restore from another thread or a
//   signal handler never cuts into the middle of a drawing. A restore waits
//   for the lock at most 100 ms: the holder may be the very thread the
//   signal interrupted.
// - terminal_tty_restore and terminal_tty_set_aside are async-signal-safe
//   (atomics, write, tcsetattr, nanosleep only).
#pragma once

#include <cstdint>
#include <string>

// Whether standard input and standard output are both a terminal.
bool terminal_tty_usable();

// Saves the settings and enters raw mode and the program's screen. false
// when standard input is no terminal or its settings cannot be changed.
bool terminal_tty_enter();

// Writes the bytes to standard output while the terminal is active; false
// (nothing written) once it is restored or set aside.
bool terminal_tty_write(const std::string& bytes);

// Puts the saved settings and the shell's screen back. Idempotent.
void terminal_tty_restore();

// Before the process stops (SIGTSTP): the shell's settings and screen back,
// for the time being.
void terminal_tty_set_aside();

// After it goes on (SIGCONT): raw mode and the program's screen again.
// false when the terminal was not set aside.
bool terminal_tty_take_back();

// Whether raw mode is on now.
bool terminal_tty_active();

// Whether the terminal is set aside (a stop was asked for).
bool terminal_tty_is_set_aside();

// The terminal's size in cells; 0 for a side it does not report.
void terminal_tty_size(int32_t& width, int32_t& height);
