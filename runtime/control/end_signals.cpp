// The handler of the signals that end the program.
#include "runtime/control/end_signals.h"

#include <signal.h>

#include <atomic>

#include "runtime/control/process_end.h"
#include "runtime/control/run_state.h"

namespace {

// Relaxed: a lock-free flag; the handler is the only writer and the order
// of two signals is all it decides.
std::atomic<int32_t> received{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "read and written in a signal handler");

void end_signal(int signal_number) {
    if (received.exchange(1, std::memory_order_relaxed) != 0) {
        if (signal_number == SIGPIPE) return;
        process_end_at_once(128 + signal_number);
    }
    // Relaxed: read by the exit sequence, which the wake starts.
    run_state.exit_code.store(128 + signal_number, std::memory_order_relaxed);
    run_request_end();
}

} // namespace

void end_signals_install() {
    struct sigaction action {};
    action.sa_handler = end_signal;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the first has
    // requested the end.
    for (int signal_number : process_end_signals) sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : process_end_signals) sigaction(signal_number, &action, nullptr);
}

bool end_signals_received() { return received.load(std::memory_order_relaxed) != 0; }
