#include "runtime/control/run_state.h"

#include <chrono>
#include <thread>

run_control_state run_state;

void run_sleep_ms(int32_t milliseconds) {
    if (milliseconds <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void park_program_thread() {
    // Release: whatever the program thread did before parking (its last
    // writes to channels) happens-before the exit sequence's acquire load of
    // parked_threads, after which it closes the channels.
    run_state.parked_threads.fetch_or(parked_program_bit, std::memory_order_release);
    for (;;) run_sleep_ms(16);
}
