#include "runtime/errors/run_state.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

run_control_state run_state;

namespace {

// The wakes so far (run_wake). A futex word: waiters sleep in the kernel
// until it changes. Lock-free, so a signal handler may bump it.
std::atomic<int32_t> wakes{0};
static_assert(std::atomic<int32_t>::is_always_lock_free && sizeof(wakes) == sizeof(int32_t));

int* wake_word() { return reinterpret_cast<int*>(&wakes); }

void (*park_handler)() = nullptr;

} // namespace

void run_sleep_ms(int32_t milliseconds) {
    if (milliseconds <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void run_wake() {
    // Release: the flags set before this wake are visible to a waiter that
    // reads the new count with acquire.
    wakes.fetch_add(1, std::memory_order_release);
    (void)::syscall(SYS_futex, wake_word(), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

int32_t run_wake_count() {
    // Acquire: pairs with the release in run_wake.
    return wakes.load(std::memory_order_acquire);
}

void run_wait(int32_t seen, int32_t milliseconds) {
    timespec limit{};
    if (milliseconds >= 0) {
        limit.tv_sec = milliseconds / 1000;
        limit.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    }
    // The kernel sleeps only while the word still holds seen; an interrupted
    // or timed-out wait just returns.
    (void)::syscall(SYS_futex, wake_word(), FUTEX_WAIT_PRIVATE, seen, milliseconds >= 0 ? &limit : nullptr, nullptr,
                    0);
}

void run_request_end() {
    // Relaxed: published by the release of the wake.
    run_state.end_requested.store(1, std::memory_order_relaxed);
    run_wake();
}

int32_t run_end_code() {
    // Relaxed: read by the exit sequence after the program thread parked
    // (the release of the parked bit orders what it wrote).
    const int32_t code = run_state.exit_code.load(std::memory_order_relaxed);
    if (code != 0 || run_state.work_under_way.load(std::memory_order_relaxed) == 0) return code;
    if (run_state.close_requested.load(std::memory_order_relaxed) != 0) return run_exit_closed;
    if (run_state.break_requested.load(std::memory_order_relaxed) != 0) return run_exit_interrupted;
    return code;
}

void park_program_thread() {
    // Release: whatever the program thread did before parking (its last
    // writes to channels) happens-before the exit sequence's acquire load of
    // parked_threads, after which it closes the channels.
    run_state.parked_threads.fetch_or(parked_program_bit, std::memory_order_release);
    run_wake();
    if (park_handler != nullptr) park_handler();
    // Nothing wakes this thread for good: the process ends around it.
    for (;;) ::pause();
}

void run_set_park_handler(void (*handler)()) { park_handler = handler; }
