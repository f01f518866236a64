// The converter's rows on the text screen: messages and the two questions.
#include "converter/console_rows.h"

#include "runtime/console/line_input.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"

void converter_print_row(byte_string* const* items, int32_t count) {
    if (error_is_pending()) return;
    for (int32_t i = 0; i < count; ++i) {
        // Each item goes through screen_make_fit before it is printed with 0, unlike the closing
        // print below, which uses 1.
        screen_make_fit(items[i]);
        screen_print(items[i], 0);
    }
    // An empty string printed with 1 ends the row, so an empty list (converter_print_empty_row)
    // prints only the row end.
    screen_print(string_from_text(""), 1);
}

void converter_print_row(std::initializer_list<byte_string*> items) {
    converter_print_row(items.begin(), static_cast<int32_t>(items.size()));
}

void converter_print_row(const char* text) { converter_print_row({string_from_text(text)}); }

void converter_print_empty_row() { converter_print_row(std::initializer_list<byte_string*>{}); }

void converter_ask(byte_string* answer) {
    screen_print(string_from_text("? "), 0);
    const line_input_target target{answer, line_target_string};
    read_typed_line(&target, 1, 1);
    // Relaxed: a polled flag; the exit sequence waits for the park.
    if (run_state.stop_program.load(std::memory_order_relaxed) != 0) park_program_thread();
}

byte_string* converter_without_bell_bytes(byte_string* text) {
    // The row is given the length of text as room, so every kept byte fits, and string_left then
    // cuts it to the kept count: bytes 65, 7, 66 give kept 2 and a two-byte row.
    byte_string* row = string_new(text->length, true);
    int32_t kept = 0;
    for (int32_t i = 0; i < text->length; ++i)
        if (text->bytes[i] != 7) row->bytes[kept++] = text->bytes[i];
    return string_left(row, kept);
}
