// The signals that end the program from outside (process_end_signals:
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE), the same in every mode.
//
// - The first ends the program in order: the exit code becomes 128 + the
//   signal's number and the end is requested (run_request_end). The exit
//   sequence follows at the program's next statement end, closes the
//   channels and ends the process through process_end, whose hooks remove
//   the temporary files and put the terminal back. The outputs of a
//   conversion not yet complete are never put in place.
// - An orderly end that has not ended the process within
//   end_signals_orderly_seconds (a program thread that cannot reach a
//   statement end: blocked in an open, a box nobody answers; an X
//   connection torn down under the window) is cut short as a second signal
//   would: an alarm ends the process at once with the first signal's status.
// - Another one while that end is under way ends the process at once:
//   process_end_at_once (the temporary files removed, the terminal put
//   back, then _exit with 128 + its number), after any hold on the end
//   (work on files that must not be cut in two) is released. A repeated
//   SIGPIPE does not count: it comes from the same pipe nobody reads, not
//   from someone who insists.
//
// The same orderly end serves a cause that is no signal (the window
// program's X server gone): end_signals_end_in_order.
//
// Thread safety: the handler only touches lock-free atomics and calls
// async-signal-safe functions (run_request_end, process_end_at_once).
#pragma once

#include <cstdint>

inline constexpr unsigned end_signals_orderly_seconds = 3;

// Installs the handlers (and the alarm's). A front end calls it once,
// before the threads start.
void end_signals_install();

// Whether an ending signal has come.
bool end_signals_received();

// Ends the program in order as the first ending signal does, with this exit
// code, for a cause that is no signal: the end is requested, and an orderly
// end that has not ended the process within end_signals_orderly_seconds
// ends it at once with the same code. Nothing more when an orderly end is
// under way already; an ending signal after it ends the process at once.
// Async-signal-safe; any thread, after end_signals_install.
void end_signals_end_in_order(int32_t exit_code);
