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
};

extern run_control_state run_state;

inline constexpr int32_t parked_program_bit = 1;
inline constexpr int32_t parked_timer_bit = 2;

// The program thread's final stop: sets bit 0 of parked_threads, then sleeps in
// steps of 16 ms for ever; the exit sequence ends the process. Program thread
// only.
[[noreturn]] void park_program_thread();

// Sleeps the calling thread for the given milliseconds (0 yields).
void run_sleep_ms(int32_t milliseconds);
