// The line editor: keys in, echo and redraw on the text screen, the field
// rules, and assignment to the targets.
#include "runtime/console/line_input.h"

#include <cassert>

#include "runtime/console/keyboard.h"
#include "runtime/console/line_fields.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"

namespace {

constexpr int32_t no_memory_for_start_copy = error_out_of_memory_16;
constexpr int32_t no_memory_for_work_copy = error_out_of_memory_17;
constexpr int32_t key_poll_ms = 10;
constexpr int32_t frame_wait_poll_ms = 1;
constexpr int32_t tab_width = 8;

line_input_source answer_source = nullptr;
bool answers_whole = false;
// Keys typed ahead for the next line read from the keyboard, its Enter
// included; taken from the front.
std::string typed_ahead;
size_t typed_ahead_next = 0;

struct line_editor {
    const line_input_target* targets = nullptr;
    int32_t target_count = 0;
    bool live = false;          // echo and redraw on the screen as keys come
    std::string typed;          // the text as it stands, possibly not yet tested
    std::string accepted;       // the last text that passed the field rules
    int32_t pending_spaces = 0; // spaces still owed by a tab
    // Screen copies and the position the typed text starts at (live only).
    int32_t start_copy = 0, work_copy = 0;
    int16_t start_column = 1, start_row = 1;
    uint8_t start_holding = 0;
};

byte_string* target_string(const line_input_target& target) {
    return static_cast<byte_string*>(target.variable);
}

void assign_bytes(byte_string* target, const char* bytes, int32_t length) {
    string_assign(target, string_from_bytes(bytes, length));
}

// Prints one byte on a page (0 the screen) as a typed key is echoed.
void print_byte(int32_t page, uint8_t byte) {
    byte_string one{.bytes = &byte, .length = 1, .read_only = true};
    screen_print_page(page, &one, 0);
}

// The field rules for text; when acceptable, the last field present is
// assigned to its target.
bool test_and_assign(line_editor& editor, const std::string& text) {
    const line_field_split split = line_fields_split(reinterpret_cast<const uint8_t*>(text.data()),
                                                     static_cast<int32_t>(text.size()), editor.target_count);
    if (!split.acceptable) return false;
    byte_string* target = target_string(editor.targets[split.field_number - 1]);
    if (target->fixed && split.length > target->length) return false;
    assign_bytes(target, text.data() + split.start, split.length);
    return true;
}

// Shows typed on the screen in one step: the start copy goes into the work
// copy, typed is printed there from the start position, and the work copy's
// cells and cursor go onto the screen. Any wrap or scroll the text causes is
// reproduced; the screen never shows a half-drawn line.
void redraw(line_editor& editor) {
    screen_copy(editor.start_copy, editor.work_copy);
    text_screen* work = screen_page(editor.work_copy);
    work->cursor_column = editor.start_column;
    work->cursor_row = editor.start_row;
    work->holding = editor.start_holding;
    for (char byte : editor.typed) print_byte(editor.work_copy, static_cast<uint8_t>(byte));
    screen_copy(editor.work_copy, 0);
    screen.cursor_column = work->cursor_column;
    screen.cursor_row = work->cursor_row;
    // The held cursor goes with it: after a line that ends in column 80 the
    // next echo must start a new row, not overwrite the last byte.
    screen.holding = work->holding;
}

// Brings typed back to an acceptable text, a byte at a time, and takes it as
// accepted.
void settle(line_editor& editor) {
    while (!test_and_assign(editor, editor.typed)) {
        editor.typed.pop_back();
        if (editor.live) redraw(editor);
    }
    editor.accepted = editor.typed;
}

// Acts on one key byte; true when it ends the line (Enter).
bool edit_key(line_editor& editor, uint8_t key) {
    switch (key) {
    case 13:
        return true;
    case 7:
        if (editor.live) print_byte(0, key); // the print pauses; nothing is stored
        break;
    case 10:
    case 11:
    case 12:
    case 28:
    case 29:
    case 30:
    case 31:
        break;
    case 9:
        editor.pending_spaces = tab_width - static_cast<int32_t>(editor.accepted.size()) % tab_width;
        break;
    case 8:
        if (!editor.typed.empty()) {
            editor.typed.pop_back();
            if (editor.live) redraw(editor);
        }
        break;
    default:
        if (static_cast<int32_t>(editor.accepted.size()) >= line_input_max_bytes) break;
        editor.accepted.push_back(static_cast<char>(key));
        if (editor.live) print_byte(0, key);
        editor.typed = editor.accepted;
        break;
    }
    settle(editor);
    return false;
}

// Waits for a one-byte key; false when the program is to stop.
bool wait_for_key(int32_t mark, uint8_t& key) {
    for (;;) {
        run_sleep_ms(key_poll_ms);
        byte_string* read = key_read();
        const int32_t length = read->length;
        const uint8_t byte = length == 1 ? read->bytes[0] : 0;
        release_statement_temporaries(mark);
        // Relaxed: a polled flag (run_state.h).
        if (run_state.stop_program.load(std::memory_order_relaxed) != 0) return false;
        if (length == 1) {
            key = byte;
            return true;
        }
    }
}

void clear_targets(const line_input_target* targets, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        assert(targets[i].type == line_target_string && "only string targets exist");
        assign_bytes(target_string(targets[i]), "", 0); // a fixed string pads with spaces
    }
}

void end_row(int32_t line_end) {
    if (line_end != 1) return;
    byte_string empty{};
    screen_print(&empty, 1);
}

void read_answer_line(line_editor& editor, int32_t line_end) {
    std::string answer;
    if (!answer_source(answer)) answer.clear();
    if (answers_whole) {
        assign_bytes(target_string(editor.targets[0]), answer.data(), static_cast<int32_t>(answer.size()));
        for (char byte : answer) print_byte(0, static_cast<uint8_t>(byte));
        end_row(line_end);
        return;
    }
    settle(editor);
    size_t next = 0;
    for (;;) {
        uint8_t key = 0;
        if (editor.pending_spaces > 0) {
            --editor.pending_spaces;
            key = 32;
        } else if (next < answer.size()) {
            key = static_cast<uint8_t>(answer[next++]);
        } else {
            break; // the end of the answer is its Enter
        }
        if (edit_key(editor, key)) break;
    }
    for (char byte : editor.accepted) print_byte(0, static_cast<uint8_t>(byte));
    end_row(line_end);
}

} // namespace

void line_input_set_source(line_input_source source) { answer_source = source; }

void line_input_take_answers_whole(bool on) { answers_whole = on; }

bool line_input_typed_unchanged(const std::string& text) {
    if (text.size() > static_cast<size_t>(line_input_max_bytes)) return false;
    if (!text.empty() && text.front() == '"') return false;
    for (unsigned char byte : text)
        if (byte == ',' || byte < 32) return false;
    return true;
}

void line_input_type_ahead(const std::string& text) {
    typed_ahead = text.empty() ? std::string() : text + '\r';
    typed_ahead_next = 0;
}

void read_typed_line(const line_input_target* targets, int32_t n, int32_t line_end) {
    if (error_is_pending()) return;
    const int32_t mark = string_temporaries_height();
    line_editor editor;
    editor.targets = targets;
    editor.target_count = n;

    if (answer_source != nullptr) {
        clear_targets(targets, n);
        read_answer_line(editor, line_end);
        return;
    }

    // Relaxed: autodisplay is a polled flag (run_state.h); the service thread
    // needs no data from us, only the value.
    const int32_t old_autodisplay = run_state.autodisplay.exchange(1, std::memory_order_relaxed);

    editor.live = true;
    editor.start_copy = screen_snapshot();
    if (editor.start_copy == -1) raise_error(no_memory_for_start_copy);
    editor.work_copy = screen_snapshot();
    if (editor.work_copy == -1) raise_error(no_memory_for_work_copy);
    editor.start_column = screen.cursor_column;
    editor.start_row = screen.cursor_row;
    editor.start_holding = screen.holding;

    const uint8_t old_cursor_visible = screen.cursor_visible;
    screen.cursor_visible = 1;
    clear_targets(targets, n);

    settle(editor);
    for (;;) {
        uint8_t key = 0;
        if (editor.pending_spaces > 0) {
            --editor.pending_spaces;
            key = 32; // a tab's spaces come without waiting
        } else if (typed_ahead_next < typed_ahead.size()) {
            key = static_cast<uint8_t>(typed_ahead[typed_ahead_next++]);
        } else if (!wait_for_key(mark, key)) {
            // The program is to stop: return at once, nothing restored.
            screen_free(editor.work_copy);
            screen_free(editor.start_copy);
            return;
        }
        if (edit_key(editor, key)) break;
    }

    end_row(line_end);
    screen.cursor_visible = old_cursor_visible;
    screen_free(editor.work_copy);
    screen_free(editor.start_copy);
    if (old_autodisplay == 0) {
        // Wait for the frame builder to show the finished line once more
        // (it sets -1 back to 0). The wait also ends when the program is to
        // stop: the exit sequence builds no more frames.
        // Release: the finished line is published to the frame builder,
        // which loads autodisplay with acquire before it reads the screen.
        run_state.autodisplay.store(-1, std::memory_order_release);
        while (run_state.autodisplay.load(std::memory_order_relaxed) == -1 &&
               run_state.stop_program.load(std::memory_order_relaxed) == 0)
            run_sleep_ms(frame_wait_poll_ms);
    }
}
