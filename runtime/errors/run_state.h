// Run-control state: the flags through which the four threads tell each other
// to look up from work, pause, report an error or stop.
//
// Thread safety / invariants
// - Every item is a lock-free atomic written by one side and polled by the
//   others with short sleeps. Nothing here is ever locked.
// - Relaxed loads and stores are enough for the polling itself: a flag only has
//   to become visible within a few milliseconds. The one ordering the system
//   relies on (the exit sequence sets stop_program before it waits for
//   parked_threads, and closes channels only after the program thread has
//   parked) is carried by the release store of the parked bit in
//   park_program_thread and the acquire load in the exit sequence.
// - stop_program, end_requested, close_requested and the bits of
//   parked_threads only ever go from 0 to set.
// - Waiting threads need not sleep out a polling interval: whoever sets a
//   flag that ends or unparks something calls run_wake, and the threads that
//   wait for such flags (the service thread between its passes, the exit
//   sequence, the event timer thread) wait in run_wait, which returns at
//   once on a wake. A wake is a counter bumped with release order and read
//   with acquire order before the flags are looked at, so a flag set before
//   a wake is seen by the waiter that the wake ends, and a wake that comes
//   between the waiter's look at the flags and its wait ends the wait at
//   once (the kernel compares the counter before it sleeps).
#pragma once

#include <atomic>
#include <cstdint>

struct run_control_state {
    std::atomic<int32_t> event_pending{0};   // program thread must call check_events
    std::atomic<uint8_t> suspended{0};       // bit 0: paused by Pause or Ctrl+Num Lock
    std::atomic<uint8_t> stop_program{0};    // set by the exit sequence
    std::atomic<uint8_t> end_requested{0};   // end_program, Ctrl+Break, a No answer
    std::atomic<int32_t> close_requested{0}; // bit 0: the window's close box
    std::atomic<int32_t> parked_threads{0};  // bit 0 program parked, bit 1 event timer done
    std::atomic<int32_t> exit_code{0};       // the process exit code
    std::atomic<int32_t> autodisplay{1};     // 1 rebuild frames, 0 not, -1 wait for one frame
    std::atomic<uint8_t> break_requested{0}; // the end asked by Ctrl+Break (Ctrl+C in a terminal)
    std::atomic<uint8_t> work_under_way{0};  // the program's files are open and its work not finished
};

extern run_control_state run_state;

inline constexpr int32_t parked_program_bit = 1;
inline constexpr int32_t parked_timer_bit = 2;

// The program thread's final stop: sets bit 0 of parked_threads, wakes the
// exit sequence that may wait for it, then waits for ever; the exit sequence
// ends the process. Program thread only.
[[noreturn]] void park_program_thread();

// A program run on the process's only thread has no exit sequence beside it
// to end the process: park_program_thread then calls this handler, which
// must not return (it ends the process). Set once, before the program runs.
void run_set_park_handler(void (*handler)());

// Sleeps the calling thread for the given milliseconds (0 yields).
void run_sleep_ms(int32_t milliseconds);

// Wakes every thread waiting in run_wait, so that it looks at the flags
// again. Async-signal-safe: a signal handler may call it.
void run_wake();

// The number of wakes so far. Read it, then look at the flags, then wait
// with it: a wake in between is not lost.
int32_t run_wake_count();

// Waits until a wake after the one counted in seen (run_wake_count), or
// until the milliseconds have passed (< 0: no limit), whichever is first.
// May return early without either; callers look at their flags again.
void run_wait(int32_t seen, int32_t milliseconds);

// Sets end_requested and wakes the service thread, which starts the exit
// sequence. Async-signal-safe.
void run_request_end();

// Statuses of a run cut short from the console while its work was under
// way (work_under_way set): by Ctrl+Break, as a shell reports an interrupt
// (128 + SIGINT); by the window's close box or its destruction, a run that
// did not finish.
inline constexpr int32_t run_exit_interrupted = 130;
inline constexpr int32_t run_exit_closed = 1;

// The status the process ends with: exit_code, unless that is 0 while the
// work was still under way and the end came from the close box (or the
// window's destruction: run_exit_closed) or from Ctrl+Break
// (run_exit_interrupted). An end before the work began (quitting at a
// question) or after it finished keeps exit_code.
int32_t run_end_code();
