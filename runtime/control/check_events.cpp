// The check at a statement boundary.
#include "runtime/control/errors.h"
#include "runtime/control/run_state.h"
#include "runtime/control/statement.h"

void check_events(int32_t line) {
    // Relaxed throughout: the flags are polled, and the program thread is the
    // only one that clears event_pending.
    run_state.event_pending.store(0, std::memory_order_relaxed);
    while ((run_state.suspended.load(std::memory_order_relaxed) & 1) != 0 ||
           run_state.stop_program.load(std::memory_order_relaxed) != 0) {
        if (run_state.stop_program.load(std::memory_order_relaxed) != 0) park_program_thread();
        run_sleep_ms(10);
    }
    if (error_state.error_pending != 0) {
        error_state.error_line = line;
        report_error();
    }
    // No key or timer events are ever armed by the program, so there is
    // nothing further to dispatch.
}
