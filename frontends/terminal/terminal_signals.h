// Signals while the console runs in a terminal.
//
// - SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE: as in every mode
//   (runtime/errors/end_signals.h): the program ends in order with exit
//   status 128 + the signal's number (a box open at that moment is answered
//   as by Escape), a second signal at once; the terminal is put back either
//   way, as a signal-safe end hook.
// - SIGSEGV, SIGBUS, SIGILL, SIGABRT: the terminal is restored, then the
//   signal takes its usual course.
// - SIGTSTP: the terminal is set aside and the process stops; SIGCONT takes
//   the terminal back and has the picture drawn anew.
// - SIGWINCH: the size is looked at anew.
//
// Keys never raise signals: raw mode hands Ctrl+C over as a key.
//
// Thread safety: the handlers only store relaxed atomics (lock-free, so
// safe in a handler) and call the async-signal-safe calls of terminal_tty.h;
// the terminal loop takes the flags with an exchange.
#pragma once

// Installs the handlers, those of the ending signals included.
void terminal_signals_install();

// Flags for the terminal loop, each cleared as it is taken.
bool terminal_signals_take_resized();
bool terminal_signals_take_continued();

// After the terminal is taken back from a stop: the next SIGTSTP sets it
// aside again (the handler gave way to the stop itself).
void terminal_signals_catch_stops_again();

// Whether a signal has asked the program to end.
bool terminal_signals_ending();
