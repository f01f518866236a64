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
// Thread safety: the handler only touches lock-free atomics and calls
// async-signal-safe functions (run_request_end, process_end_at_once).
#pragma once

inline constexpr unsigned end_signals_orderly_seconds = 3;

// Installs the handlers (and the alarm's). A front end calls it once,
// before the threads start.
void end_signals_install();

// Whether an ending signal has come.
bool end_signals_received();
