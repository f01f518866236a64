// A small program on the terminal front end for the script cases. It prints
// two rows, asks a question, echoes the answer and ends with the end prompt.
// The command-line text picks a variant:
//   (empty)   as above;
//   error     after the answer, statement 308 raises error 53 (File not
//             found); then it prints "After the error" and ends;
//   alert     after the answer, an "Alert" box; then "After the alert";
//   critical  after the answer, an integer division by zero (the critical
//             error 11);
//   glyphs    before the question, rows 1-4 hold the 256 characters (64 a
//             row), row 6 the 16 colours on their backgrounds, row 7 a
//             blinking word.
#include <cstdint>

#include "frontends/terminal/terminal_front_end.h"
#include "runtime/console/keyboard.h"
#include "runtime/console/line_input.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/program/startup.h"
#include "runtime/program/statement.h"

namespace {

const char glyph_row[] = "Glyphs: 0123456789 ABCxyz ~!@#$%^&*() \xB0\xB1\xB2\xDB\x01\x02";

void print_line(byte_string* text) {
    screen_print(text, 0);
    screen_print(string_from_text(""), 1);
}

void put_cell(int32_t column, int32_t row, uint8_t character, uint8_t attribute) {
    uint8_t* cell = &screen.cells[2 * ((row - 1) * screen.columns + (column - 1))];
    cell[0] = character;
    cell[1] = attribute;
}

// Cells written straight into the screen, so that even the bytes that
// printing acts on (7, 9, 10, 13 ...) show as glyphs.
void glyph_rows() {
    for (int32_t byte = 0; byte < 256; ++byte) put_cell(1 + byte % 64, 1 + byte / 64, static_cast<uint8_t>(byte), 7);
    for (int32_t colour = 0; colour < 16; ++colour)
        put_cell(1 + colour, 6, static_cast<uint8_t>('A' + colour), screen_attribute(static_cast<uint8_t>(colour),
                                                                                     static_cast<uint8_t>(colour % 8 == 0 ? 7 : 0)));
    const char word[] = "BLINK";
    for (int32_t i = 0; i < 5; ++i) put_cell(1 + i, 7, static_cast<uint8_t>(word[i]), screen_attribute(16 + 14, 1));
    screen.cursor_row = 9;
    screen.cursor_column = 1;
}

bool stop_ordered() { return run_state.stop_program.load(std::memory_order_relaxed) != 0; }

// An integer division left to the processor (not to a sanitizer), so that
// dividing by zero raises the arithmetic fault.
__attribute__((noinline, no_sanitize("undefined"))) int32_t divide(int32_t a, int32_t b) { return a / b; }

volatile int32_t divisor = 0;

[[noreturn]] void demo_program() {
    install_arithmetic_fault_handler();
    statement_runner run;
    byte_string answer;
    if (command_line_text == "glyphs") {
        run(5, [] { glyph_rows(); });
    } else {
        run(10, [] { print_line(string_from_text("plyconv terminal check")); });
        run(20, [] { print_line(string_from_text(glyph_row)); });
    }
    run(30, [] { screen_print(string_from_text("Name? "), 0); });
    run(40, [&] {
        const line_input_target target{&answer, line_target_string};
        read_typed_line(&target, 1, 1);
    });
    if (stop_ordered()) park_program_thread();
    run(50, [&] { print_line(string_concat(string_from_text("Typed: "), &answer)); });
    if (command_line_text == "error") {
        run(308, [] { raise_error(53); });
        run(310, [] { print_line(string_from_text("After the error")); });
    }
    if (command_line_text == "alert") {
        run(320, [] { show_alert("Something to know"); });
        run(330, [] { print_line(string_from_text("After the alert")); });
    }
    if (command_line_text == "critical") {
        run(340, [] { divisor = divide(100, divisor); });
        run(350, [] { print_line(string_from_text("After the division")); });
    }
    end_program(90);
}

} // namespace

int main(int argc, char** argv) { terminal_run(argc, argv, demo_program); }
