// Shared set-up and helpers of the console tests: a fresh screen, keyboard,
// frame slots and run-control state per test, rows of the screen as text,
// and a message-box handler that records alerts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console/frame.h"
#include "runtime/console/keyboard.h"
#include "runtime/console/line_input.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"

inline std::vector<std::string>& recorded_boxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

inline int32_t record_box(const message_box_report& report, int32_t) {
    recorded_boxes().push_back(report.caption + ": " + report.text);
    return button_ok;
}

inline void console_reset() {
    error_state = runtime_error_state{};
    run_state.event_pending.store(0);
    run_state.suspended.store(0);
    run_state.stop_program.store(0);
    run_state.end_requested.store(0);
    run_state.close_requested.store(0);
    run_state.autodisplay.store(1);
    screen_create();
    screen_set_row_done_hook(nullptr);
    key_reset();
    frame_reset();
    key_set_alt_enter_hook(nullptr);
    line_input_set_source(nullptr);
    line_input_type_ahead("");
    recorded_boxes().clear();
    message_box_set_handler(record_box);
}

class console_test : public ::testing::Test {
protected:
    void SetUp() override { console_reset(); }
    void TearDown() override { message_box_set_handler(nullptr); }
};

// Prints text (any bytes) on the screen as one print call.
inline void print(const std::string& text, int32_t line_end) {
    byte_string s{.bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())),
                  .length = static_cast<int32_t>(text.size()), .read_only = true};
    screen_print(&s, line_end);
}

inline uint8_t cell_character(const text_screen& page, int32_t column, int32_t row) {
    return page.cells[2 * ((row - 1) * page.columns + (column - 1))];
}

inline uint8_t cell_attribute(const text_screen& page, int32_t column, int32_t row) {
    return page.cells[2 * ((row - 1) * page.columns + (column - 1)) + 1];
}

// The characters of a row, trailing blanks removed.
inline std::string row_text(int32_t row, const text_screen& page = screen) {
    std::string text;
    for (int32_t column = 1; column <= page.columns; ++column)
        text.push_back(static_cast<char>(cell_character(page, column, row)));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct cursor_at {
    int32_t column, row;
    bool operator==(const cursor_at&) const = default;
};

inline cursor_at cursor_of(const text_screen& page = screen) { return {page.cursor_column, page.cursor_row}; }

inline void PrintTo(const cursor_at& c, std::ostream* os) { *os << "column " << c.column << ", row " << c.row; }
