// The line editor: keys typed from a window thread (or waiting in the ring),
// the answer assigned, the screen rows it leaves, and the batch source.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console_test_support.h"

namespace {

// A variable-length string variable for the answer.
struct string_variable {
    byte_string* value = string_new(0, false);
    string_variable() = default;
    string_variable(const string_variable&) = delete;
    string_variable& operator=(const string_variable&) = delete;
    ~string_variable() { string_release(value); }
    std::string text() const {
        return std::string(reinterpret_cast<const char*>(value->bytes), static_cast<size_t>(value->length));
    }
};

std::string text_of(byte_string* s) {
    return std::string(reinterpret_cast<const char*>(s->bytes), static_cast<size_t>(s->length));
}

// The window thread: presses and releases each key, waiting while the ring
// is full so that no key is lost.
std::thread type_keys(std::vector<int32_t> keys) {
    return std::thread([keys = std::move(keys)] {
        for (int32_t key : keys) {
            while (key_queue_length() >= key_queue_capacity) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            key_down(key);
            key_up(key);
        }
    });
}

std::vector<int32_t> keys_of(const std::string& text) { return std::vector<int32_t>(text.begin(), text.end()); }

// The converter's question: "? " and a line read into one string.
void ask(byte_string* target) {
    print("? ", 0);
    const line_input_target targets[] = {{target, line_target_string}};
    read_typed_line(targets, 1, 1);
}

// Asks with keys typed by a window thread.
void ask_with_keys(byte_string* target, const std::vector<int32_t>& keys) {
    std::thread window = type_keys(keys);
    ask(target);
    window.join();
}

using line_input_test = console_test;

TEST_F(line_input_test, TypedLinesGiveTheAnswerAndStayOnTheScreen) {
    struct line_script {
        const char* name;
        std::vector<int32_t> keys;
        std::string answer;
        std::string row; // row 1 afterwards, trailing blanks removed
    };
    const std::vector<line_script> scripts = {
        {"Backspace takes the last byte away", {'a', 'b', 'c', 8, 'd', 13}, "abd", "? abd"},
        {"a comma is refused", {'a', ',', 'b', 13}, "ab", "? ab"},
        {"quotes enclose a name with a space", keys_of("\"my file.ply\"\r"), "my file.ply", "? \"my file.ply\""},
        {"after a closing quote a byte is refused", keys_of("\"ab\"c\r"), "ab", "? \"ab\""},
        {"a quote not first is an ordinary byte", keys_of("a\"b\r"), "a\"b", "? a\"b"},
        {"Backspace over the closing quote reopens the field", keys_of("\"a\"\bb\r"), "ab", "? \"ab"},
        {"a leading space is kept", keys_of(" x\r"), " x", "?  x"},
        {"Enter at once gives the empty string", {13}, "", "?"},
        {"a tab first gives 8 spaces", keys_of("\tx\r"), "        x", "?         x"},
        {"a tab after 3 bytes gives 5", keys_of("abc\tx\r"), "abc     x", "? abc     x"},
        {"Escape is typed like any byte", {'a', 27, 'b', 13}, "a\x1b" "b", "? a\x1b" "b"},
        {"cursor, editing and function keys do nothing",
         {'a', key_code_left, key_code_right, key_code_up, key_code_down, key_code_insert, key_code_delete,
          key_code_home, key_code_end, key_code_page_up, key_code_page_down, key_code_f1, key_code_f12, 'b', 13},
         "ab",
         "? ab"},
        {"the control codes 10, 11, 12 and 28-31 do nothing", {'a', 10, 11, 12, 28, 29, 30, 31, 'b', 13}, "ab", "? ab"},
        {"Backspace on an empty line does nothing", {8, 8, 'a', 13}, "a", "? a"},
        {"the bell is not typed", {'a', 7, 'b', 13}, "ab", "? ab"},
        {"bytes above 127 are typed", {'a', 0xE9, 13}, "a\xE9", "? a\xE9"},
    };
    for (const line_script& s : scripts) {
        SCOPED_TRACE(s.name);
        console_reset();
        string_variable answer;
        ask_with_keys(answer.value, s.keys);
        EXPECT_EQ(answer.text(), s.answer);
        EXPECT_EQ(row_text(1), s.row);
        EXPECT_EQ(cursor_of(), (cursor_at{1, 2}));
        EXPECT_EQ(screen.cursor_visible, 0);
        EXPECT_EQ(key_queue_length(), 0);
    }
}

TEST_F(line_input_test, KeysTypedAheadAreTheStartOfTheAnswer) {
    for (int32_t key : keys_of("mesh.ply\r")) key_down(key);
    string_variable answer;
    ask(answer.value);
    EXPECT_EQ(answer.text(), "mesh.ply");
    EXPECT_EQ(row_text(1), "? mesh.ply");
}

TEST_F(line_input_test, TargetIsClearedBeforeTyping) {
    string_variable answer;
    string_assign(answer.value, string_from_text("old"));
    key_down(13);
    ask(answer.value);
    EXPECT_EQ(answer.text(), "");
}

TEST_F(line_input_test, The256thByteIsIgnoredAnd255WrapOverRows) {
    string_variable answer;
    ask_with_keys(answer.value, keys_of(std::string(255, 'a') + "bc\r"));
    EXPECT_EQ(answer.text(), std::string(255, 'a'));
    EXPECT_EQ(row_text(1), "? " + std::string(78, 'a'));
    EXPECT_EQ(row_text(2), std::string(80, 'a'));
    EXPECT_EQ(row_text(3), std::string(80, 'a'));
    EXPECT_EQ(row_text(4), std::string(17, 'a'));
    EXPECT_EQ(cursor_of(), (cursor_at{1, 5}));
}

TEST_F(line_input_test, RefusedCommaAtTheEndOfARowLeavesNoTrace) {
    // 78 bytes fill row 1 after "? "; the comma wraps to row 2, is refused,
    // and the redraw takes row 2 back.
    string_variable answer;
    ask_with_keys(answer.value, keys_of(std::string(78, 'n') + ",\r"));
    EXPECT_EQ(answer.text(), std::string(78, 'n'));
    EXPECT_EQ(row_text(1), "? " + std::string(78, 'n'));
    EXPECT_EQ(row_text(2), "");
    EXPECT_EQ(cursor_of(), (cursor_at{1, 2}));
}

TEST_F(line_input_test, TypingAfterBackspaceAtTheRowEndStartsTheNextRow) {
    // 79 bytes end on row 2; Backspace redraws 78 ending in column 80 of
    // row 1, and the next byte goes to row 2 instead of over the 78th.
    string_variable answer;
    ask_with_keys(answer.value, keys_of(std::string(79, 'k') + "\by\r"));
    EXPECT_EQ(answer.text(), std::string(78, 'k') + "y");
    EXPECT_EQ(row_text(1), "? " + std::string(78, 'k'));
    EXPECT_EQ(row_text(2), "y");
    EXPECT_EQ(cursor_of(), (cursor_at{1, 3}));
}

TEST_F(line_input_test, BackspaceUndoesTheScrollTheTypedTextCaused) {
    for (int32_t row = 1; row <= 23; ++row) print("row " + std::to_string(row), 1);
    // "? " on row 24; the 79th byte scrolls the view; Backspace redraws from
    // the copy taken before it, so the scroll is gone again, and only the
    // final line end scrolls once.
    string_variable answer;
    ask_with_keys(answer.value, keys_of(std::string(79, 'k') + "\b\r"));
    EXPECT_EQ(answer.text(), std::string(78, 'k'));
    EXPECT_EQ(row_text(1), "row 2");
    EXPECT_EQ(row_text(22), "row 23");
    EXPECT_EQ(row_text(23), "? " + std::string(78, 'k'));
    EXPECT_EQ(row_text(24), "");
    EXPECT_EQ(cursor_of(), (cursor_at{1, 24}));
}

TEST_F(line_input_test, CursorIsShownOnlyWhileALineIsRead) {
    std::atomic<int32_t> seen_visible{-1};
    std::thread window([&] {
        key_down('a');
        while (key_queue_length() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seen_visible.store(screen.cursor_visible);
        key_down(13);
    });
    string_variable answer;
    ask(answer.value);
    window.join();
    EXPECT_EQ(seen_visible.load(), 1);
    EXPECT_EQ(screen.cursor_visible, 0);
}

TEST_F(line_input_test, FixedStringTargetRefusesBytesBeyondItsLength) {
    fixed_string<4> name;
    key_down(13);
    ask(name.str());
    EXPECT_EQ(text_of(name.str()), "    "); // cleared to spaces, not zeros

    console_reset();
    for (int32_t key : keys_of("abcde\r")) key_down(key);
    ask(name.str());
    EXPECT_EQ(text_of(name.str()), "abcd");
    EXPECT_EQ(row_text(1), "? abcd");
}

TEST_F(line_input_test, EachFieldGoesToItsTarget) {
    string_variable first, second;
    const line_input_target targets[] = {{first.value, line_target_string}, {second.value, line_target_string}};
    for (int32_t key : keys_of("a,b,c\r")) key_down(key);
    read_typed_line(targets, 2, 1);
    EXPECT_EQ(first.text(), "a");
    EXPECT_EQ(second.text(), "bc"); // the comma for a third target is refused
    EXPECT_EQ(row_text(1), "a,bc");
}

TEST_F(line_input_test, StopOrderEndsTheWaitAtOnce) {
    string_variable answer;
    key_down('a');
    std::thread service([] {
        while (key_queue_length() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        run_state.stop_program.store(1);
    });
    ask(answer.value);
    service.join();
    EXPECT_EQ(answer.text(), "a"); // what was accepted so far stays
    EXPECT_EQ(cursor_of(), (cursor_at{4, 1})); // no line end
    EXPECT_EQ(screen.cursor_visible, 1);       // nothing restored
}

TEST_F(line_input_test, DoesNothingWhileAnErrorIsPending) {
    string_variable answer;
    string_assign(answer.value, string_from_text("kept"));
    key_down('x');
    error_state.error_pending = 62;
    const line_input_target targets[] = {{answer.value, line_target_string}};
    read_typed_line(targets, 1, 1);
    error_state.error_pending = 0;
    EXPECT_EQ(answer.text(), "kept");
    EXPECT_EQ(key_queue_length(), 1);
    EXPECT_EQ(cursor_of(), (cursor_at{1, 1}));
}

TEST_F(line_input_test, ReleasesEveryTemporaryItMade) {
    const int32_t height = string_temporaries_height();
    string_variable answer;
    ask_with_keys(answer.value, keys_of("ab\bc\r"));
    EXPECT_EQ(string_temporaries_height(), height);
}

TEST_F(line_input_test, DisplayHandshakeWaitsForOneMoreFrame) {
    // With autodisplay 0 the line is shown live during input and the call
    // ends only after the frame builder has built once more.
    run_state.autodisplay.store(0);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> passes_seen_live{0};
    std::thread service([&] {
        while (!stop.load()) {
            const int32_t mode = run_state.autodisplay.load();
            if (mode == 1) passes_seen_live.fetch_add(1);
            if (mode == -1) build_frame(); // the program thread is waiting and prints nothing
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int32_t key : keys_of("x\r")) key_down(key);
    string_variable answer;
    ask(answer.value);
    stop.store(true);
    service.join();
    EXPECT_EQ(run_state.autodisplay.load(), 0);
    EXPECT_EQ(latest_pass_number.load(), 1u);
    EXPECT_GT(passes_seen_live.load(), 0);
    EXPECT_EQ(answer.text(), "x");
}

TEST_F(line_input_test, StopOrderAlsoEndsTheWaitForOneMoreFrame) {
    // The exit sequence builds no frames; a line editor waiting for one must
    // still return, or the exit sequence would wait for it for ever.
    run_state.autodisplay.store(0);
    std::thread service([] {
        while (run_state.autodisplay.load() != -1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        run_state.stop_program.store(1);
    });
    for (int32_t key : keys_of("x\r")) key_down(key);
    string_variable answer;
    ask(answer.value);
    service.join();
    EXPECT_EQ(answer.text(), "x");
    EXPECT_EQ(run_state.autodisplay.load(), -1); // no frame was built
}

const char* batch_answer = nullptr;

bool give_batch_answer(std::string& answer) {
    if (batch_answer == nullptr) return false;
    answer = batch_answer;
    return true;
}

std::vector<int32_t> batch_rows;

void record_batch_row(int32_t row) { batch_rows.push_back(row); }

TEST_F(line_input_test, BatchSourceAnswersAsIfTyped) {
    struct batch_case {
        const char* name;
        const char* answer; // nullptr: no answer left
        std::string value;
        std::string row;
    };
    const std::string long_answer(300, 'L');
    const batch_case cases[] = {
        {"a plain name", "mesh.ply", "mesh.ply", "? mesh.ply"},
        {"a comma is refused", "a,b", "ab", "? ab"},
        {"quotes enclose", "\"my file\"", "my file", "? \"my file\""},
        {"a tab gives spaces", "ab\tc", "ab      c", "? ab      c"},
        {"Backspace edits", "abx\bc", "abc", "? abc"},
        {"a 13 ends the answer", "ab\rcd", "ab", "? ab"},
        {"at most 255 bytes", long_answer.c_str(), std::string(255, 'L'), "? " + std::string(78, 'L')},
        {"no answer left", nullptr, "", "?"},
    };
    for (const batch_case& c : cases) {
        SCOPED_TRACE(c.name);
        console_reset();
        batch_answer = c.answer;
        batch_rows.clear();
        line_input_set_source(give_batch_answer);
        screen_set_row_done_hook(record_batch_row);
        run_state.autodisplay.store(0); // no frame builder runs: nothing may wait for one
        key_down('k');                  // a key in the ring is not taken
        string_variable answer;
        ask(answer.value);
        EXPECT_EQ(answer.text(), c.value);
        EXPECT_EQ(row_text(1), c.row);
        EXPECT_EQ(key_queue_length(), 1);
        EXPECT_EQ(run_state.autodisplay.load(), 0);
        EXPECT_EQ(screen.cursor_visible, 0);
        ASSERT_FALSE(batch_rows.empty());
        EXPECT_EQ(batch_rows.front(), 1); // row 1 reported as done
        EXPECT_EQ(screen.cursor_column, 1);
    }
    screen_set_row_done_hook(nullptr);
    line_input_set_source(nullptr);
}

TEST_F(line_input_test, TextTypedAheadAnswersTheNextLineAndKeysWaitForTheLineAfter) {
    line_input_type_ahead("mesh.ply");
    for (int32_t key : keys_of("out\r")) key_down(key); // pressed before the first question
    string_variable input, base;
    ask(input.value);
    EXPECT_EQ(input.text(), "mesh.ply");
    EXPECT_EQ(row_text(1), "? mesh.ply");
    EXPECT_EQ(key_queue_length(), 4);
    ask(base.value);
    EXPECT_EQ(base.text(), "out");
    EXPECT_EQ(row_text(2), "? out");
    EXPECT_EQ(cursor_of(), (cursor_at{1, 3}));
    // Typed once: the next line waits for keys again.
    string_variable third;
    ask_with_keys(third.value, keys_of("x\r"));
    EXPECT_EQ(third.text(), "x");
}

TEST_F(line_input_test, EmptyTypeAheadTakesBackWhatWasTypedAhead) {
    line_input_type_ahead("mesh.ply");
    line_input_type_ahead("");
    string_variable answer;
    ask_with_keys(answer.value, keys_of("k\r"));
    EXPECT_EQ(answer.text(), "k");
    EXPECT_EQ(row_text(1), "? k");
}

TEST_F(line_input_test, TypedUnchangedOnlyWhereTheEditorKeepsEveryByte) {
    struct unchanged_case {
        const char* name;
        std::string text;
        bool unchanged;
        std::string typed; // what typing it as a line gives
    };
    const std::vector<unchanged_case> cases = {
        {"a plain name", "mesh.ply", true, "mesh.ply"},
        {"a full name with a space", "/home/me/my mesh.ply", true, "/home/me/my mesh.ply"},
        {"a quote not first", "a\"b.ply", true, "a\"b.ply"},
        {"bytes above 127", "m\xE9sh.ply", true, "m\xE9sh.ply"},
        {"255 bytes", std::string(255, 'a'), true, std::string(255, 'a')},
        {"256 bytes", std::string(256, 'a'), false, std::string(255, 'a')},
        {"a comma", "a,b.ply", false, "ab.ply"},
        {"a leading quote", "\"a b\".ply", false, "a b"},
        {"a tab", "a\tb", false, "a       b"},
        {"a bell", "a\x07" "b", false, "ab"},
        {"Escape, typed as it is but refused all the same", "a\x1b" "b", false, "a\x1b" "b"},
    };
    for (const unchanged_case& c : cases) {
        SCOPED_TRACE(c.name);
        console_reset();
        EXPECT_EQ(line_input_typed_unchanged(c.text), c.unchanged);
        line_input_type_ahead(c.text);
        string_variable answer;
        ask(answer.value);
        EXPECT_EQ(answer.text(), c.typed);
    }
}

} // namespace
