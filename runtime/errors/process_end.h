// Ending the process. Every way out (exit sequence, critical error) goes
// through process_end, which first runs the registered end hooks (the file
// layer registers one that writes out anything it still holds), then those
// that are safe in a signal handler (the temporary files removed, the
// terminal put back). A signal that must end the process at once runs the
// latter alone, through process_end_at_once.
//
// Thread safety: hooks are registered by any thread before they can be
// needed; process_end runs on whichever thread ends the process (the first
// one only: a second waits); process_end_at_once runs in a signal handler.
#pragma once

#include <cstdint>

using process_end_hook = void (*)();

// Registers a hook run by process_end, in order of registration; at most 8.
void process_end_add_hook(process_end_hook hook);

// Registers a hook that is async-signal-safe and may run twice: run by
// process_end after the others, and by process_end_at_once; at most 8.
void process_end_add_signal_safe_hook(process_end_hook hook);

// Runs the end hooks once, then ends the process with the given exit code
// without running static destructors (other threads may still be running).
[[noreturn]] void process_end(int32_t exit_code);

// Ends the process at once, from a signal handler: the signal-safe hooks,
// then _exit. Waits for a hold (below) to be released first, a few seconds
// at most. Async-signal-safe.
[[noreturn]] void process_end_at_once(int32_t exit_code);

// Settles the exit code: from now on the process ends with this one,
// whatever ends it (process_end, an end at once, a signal in order or at
// once) and whatever code that end names. For a run whose outcome is
// decided and must be reported so: a conversion whose outputs are all in
// place has converted, and a signal that comes after cannot undo that.
// Call under a hold (below), so that no end at once comes between the work
// and its settling. Async-signal-safe.
void process_end_settle(int32_t exit_code);

// A hold on the end: work on files that must not be cut in two (a temporary
// file made and entered on the list of those to remove, outputs put in
// place). While it lasts, the calling thread takes none of the signals
// that end the program (they go to another thread), and an end at once
// waits for it. Holds nest.
void process_end_hold();
void process_end_release();

// The signals that end the program from outside: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGPIPE.
inline constexpr int process_end_signal_count = 5;
extern const int process_end_signals[process_end_signal_count];
