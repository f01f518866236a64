// A small program on the window front end for the end-to-end tests. It
// prints two rows, asks a question, echoes the answer and ends with the end
// prompt. The command-line text picks a variant:
//   (empty)  as above;
//   blank    waits for a key before printing anything;
//   error    waits for a key (so that the window is there when the report
//            appears), prints the two rows, then statement 308 raises error
//            53 (File not found) and statement 310 prints "After the error";
//   divide   waits for a key, prints the two rows, then statement 60 divides
//            an integer by zero (the critical error 11).
#include <atomic>
#include <cstring>

#include "frontends/window/window_front_end.h"
#include "runtime/console/keyboard.h"
#include "runtime/console/line_input.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/program/startup.h"
#include "runtime/program/statement.h"

namespace {

// Row 2: digits, letters, punctuation and a few code page 437 glyphs (shades,
// a full block, the two faces), so that the picture check sees more than
// ASCII.
const char glyph_row[] = "Glyphs: 0123456789 ABCxyz ~!@#$%^&*() \xB0\xB1\xB2\xDB\x01\x02";

void print_line(byte_string* text) {
    screen_print(text, 0);
    screen_print(string_from_text(""), 1);
}

// An integer division left to the processor, so that dividing by zero
// raises its arithmetic fault also in builds that check for undefined
// behaviour (which would otherwise stop the program first).
__attribute__((noinline, no_sanitize("undefined"))) int32_t divide(int32_t a, int32_t b) { return a / b; }

bool stop_ordered() { return run_state.stop_program.load(std::memory_order_relaxed) != 0; }

[[noreturn]] void demo_program() {
    statement_runner run;
    byte_string answer;
    if (command_line_text == "blank" || command_line_text == "error" || command_line_text == "divide") {
        // Relaxed loads: polled flags.
        for (;;) {
            const bool got = run(5, [] { return key_read()->length > 0; });
            if (got) break;
            if (stop_ordered()) park_program_thread();
            run_sleep_ms(10);
        }
    }
    run(10, [] { print_line(string_from_text("plyconv window check")); });
    run(20, [] { print_line(string_from_text(glyph_row)); });
    if (command_line_text == "error") {
        run(308, [] { raise_error(53); });
        run(310, [] { print_line(string_from_text("After the error")); });
    }
    if (command_line_text == "divide") {
        install_arithmetic_fault_handler();
        volatile int32_t zero = 0;
        run(60, [&] { print_line(string_from_text(divide(100, zero) == 0 ? "zero" : "not zero")); });
    }
    run(30, [] { screen_print(string_from_text("Name? "), 0); });
    run(40, [&] {
        const line_input_target target{&answer, line_target_string};
        read_typed_line(&target, 1, 1);
    });
    if (stop_ordered()) park_program_thread();
    run(50, [&] { print_line(string_concat(string_from_text("Typed: "), &answer)); });
    end_program(99);
}

} // namespace

int main(int argc, char** argv) { window_run(argc, argv, demo_program); }
