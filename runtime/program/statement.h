// The statement protocol of the program: run a numbered statement, release
// the temporary strings it made, and when event_pending is set call
// check_events with its line number (which reports a pending runtime error
// with that line, pauses, or parks the thread when the program must stop).
//
// A routine keeps one statement_runner made at its start (it records the
// height of the temporaries list); each statement is then one line:
//
//     run(197, [&] { channel_get(12, round_to_integer(s.read_position), &region, true); });
//     if (run(115, [&] { return s.byte_code != 10; })) ...
//
// The body's result (a condition, say) is handed back after the statement's end.
#pragma once

#include <cstdint>
#include <type_traits>

#include "runtime/errors/run_state.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/string_store.h"

// The check at a statement boundary: clears event_pending, waits while
// paused, parks when the program must stop, reports a pending runtime error
// with the line. Program thread only.
void check_events(int32_t line);

// The program's last statement (line is its line number): closes all
// channels, shows "Press any key to continue" on row 25, waits for a key and
// ends the program. Never returns. Closing writes out what the file layer
// still holds; a failure there is reported with line before the prompt.
[[noreturn]] void end_program(int32_t line);

inline void statement_end(int32_t line, int32_t mark) {
    // Most statements make no temporary: then there is nothing to release.
    if (string_temporaries_top > mark) release_statement_temporaries(mark);
    // Relaxed: the flag is polled at every statement; a set seen one
    // statement late is still in time.
    if (run_state.event_pending.load(std::memory_order_relaxed) != 0) check_events(line);
}

struct statement_runner {
    int32_t mark = string_temporaries_height();

    template <class Body>
    auto operator()(int32_t line, Body&& body) const {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            statement_end(line, mark);
        } else {
            auto result = body();
            statement_end(line, mark);
            return result;
        }
    }
};
