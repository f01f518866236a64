// The handler of the signals that end the program.
#include "runtime/errors/end_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"

namespace {

// The number of the first ending signal, 0 while none has come. Relaxed: a
// lock-free word written only by the handler; which signal came first is
// all it decides.
std::atomic<int32_t> received{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "read and written in a signal handler");

// Whether an orderly end has been ordered here (by a signal or another
// cause), and the exit code an overdue one ends with. Relaxed: lock-free
// words; only which caller comes first matters, and the code is stored
// before the alarm whose handler reads it is armed (a system call apart).
std::atomic<bool> under_way{false};
std::atomic<int32_t> overdue_code{0};
static_assert(std::atomic<bool>::is_always_lock_free, "read and written in a signal handler");

// The orderly end: the exit code, the program stopped, the end requested,
// and the alarm that cuts it short when it takes too long.
void order_end(int32_t exit_code) {
    overdue_code.store(exit_code, std::memory_order_relaxed);
    // Relaxed: read by the exit sequence, which the wake starts.
    run_state.exit_code.store(exit_code, std::memory_order_relaxed);
    // The program thread stops at its next statement end, as the exit
    // sequence would order it: not one statement more while the thread that
    // runs that sequence waits to be scheduled (a small conversion could
    // otherwise finish and put its outputs in place meanwhile). Relaxed:
    // polled at every statement end.
    run_state.stop_program.store(1, std::memory_order_relaxed);
    run_state.event_pending.store(1, std::memory_order_relaxed);
    run_request_end();
    ::alarm(end_signals_orderly_seconds);
}

void end_signal(int signal_number) {
    int32_t none = 0;
    const bool first_signal = received.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
    if (!first_signal || under_way.exchange(true, std::memory_order_relaxed)) {
        if (signal_number == SIGPIPE) return;
        process_end_at_once(128 + signal_number);
    }
    order_end(128 + signal_number);
}

// The orderly end took too long.
void orderly_end_overdue(int) { process_end_at_once(overdue_code.load(std::memory_order_relaxed)); }

} // namespace

void end_signals_install() {
    struct sigaction action {};
    action.sa_handler = end_signal;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the first has
    // requested the end.
    for (int signal_number : process_end_signals) sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : process_end_signals) sigaction(signal_number, &action, nullptr);
    action.sa_handler = orderly_end_overdue;
    sigaction(SIGALRM, &action, nullptr);
}

bool end_signals_received() { return received.load(std::memory_order_relaxed) != 0; }

void end_signals_end_in_order(int32_t exit_code) {
    if (under_way.exchange(true, std::memory_order_relaxed)) return;
    order_end(exit_code);
}
