// The end of the process: whatever the slots still hold goes to the OS,
// whichever way the process ends (a process_end hook).
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/handle_internal.h"

namespace {

// The thread that opens files is the one that owns the slots (the program
// thread; a test's own thread).
thread_local bool opens_files_here = false;
bool end_hook_registered = false;

// Only the thread that owns the slots may touch them; from another thread
// (a critical error there) the program thread is first ordered to stop, as
// the exit sequence does, and the buffers are written out once it has
// parked.
void write_out_at_process_end() {
    // Acquire: the program thread's last transfers happen-before this.
    auto parked = [] { return (run_state.parked_threads.load(std::memory_order_acquire) & parked_program_bit) != 0; };
    if (!opens_files_here && !parked()) {
        // Relaxed: polled by the program thread at its next statement end.
        run_state.stop_program.store(1, std::memory_order_relaxed);
        run_state.event_pending.store(1, std::memory_order_relaxed);
        for (int waited = 0; waited < 1000 && !parked(); waited += 10) run_sleep_ms(10);
        if (!parked()) return; // still inside a statement: its buffers cannot be touched safely
    }
    (void)handle_write_out_all();
}

} // namespace

void handle_watch_process_end() {
    if (!end_hook_registered) {
        process_end_add_hook(write_out_at_process_end);
        end_hook_registered = true;
    }
    opens_files_here = true;
}
