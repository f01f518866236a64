// The program's last statement: the "Press any key to continue" prompt.
#include "runtime/console/keyboard.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/channels.h"
#include "runtime/program/startup.h"
#include "runtime/program/statement.h"

namespace {

bool stop_ordered() { return run_state.stop_program.load(std::memory_order_relaxed) != 0; }

} // namespace

void end_program(int32_t line) {
    const int32_t mark = string_temporaries_height();
    channel_close_all();
    // A write that could only fail when its buffered bytes were written out
    // at this close must not pass for a success.
    if (run_state.event_pending.load(std::memory_order_relaxed) != 0) check_events(line);
    if (end_program_prompt) {
        screen_set_view(25, 25);
        screen_print(string_from_text(""), 1);
        screen_print(string_from_text("Press any key to continue"), 0);
        release_statement_temporaries(mark);

        // Keys typed before the prompt was shown do not end the wait.
        for (;;) {
            const bool got = key_read()->length > 0;
            release_statement_temporaries(mark);
            if (!got) break;
            run_sleep_ms(0);
        }
        run_state.autodisplay.store(1, std::memory_order_relaxed);
        for (;;) {
            run_sleep_ms(100);
            if (stop_ordered()) park_program_thread();
            const bool got = key_read()->length > 0;
            release_statement_temporaries(mark);
            if (got) break;
        }
    }
    run_request_end();
    park_program_thread();
}
