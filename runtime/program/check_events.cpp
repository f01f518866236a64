// The check at a statement boundary.
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/program/statement.h"

namespace {

// Waits while the program is paused; parks when it must stop.
void wait_while_paused_or_stopping() {
    // Relaxed: the flags are polled.
    while ((run_state.suspended.load(std::memory_order_relaxed) & 1) != 0 ||
           run_state.stop_program.load(std::memory_order_relaxed) != 0) {
        if (run_state.stop_program.load(std::memory_order_relaxed) != 0) park_program_thread();
        run_sleep_ms(10);
    }
}

} // namespace

void check_events(int32_t line) {
    // Relaxed: the program thread is the only one that clears event_pending.
    run_state.event_pending.store(0, std::memory_order_relaxed);
    wait_while_paused_or_stopping();
    if (error_state.error_pending != 0) {
        error_state.error_line = line;
        report_error();
        // The report waits for the user as long as they like, and Pause,
        // Ctrl+Break and the close box reach the program meanwhile: they
        // take effect before the next statement, not after it.
        wait_while_paused_or_stopping();
    }
    // No key or timer events are ever armed by the program, so there is
    // nothing further to dispatch.
}
