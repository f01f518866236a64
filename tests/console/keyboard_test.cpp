// The keyboard: the BIOS key table, the 15-key ring, key_read, the special
// combinations that reach the run-control state, the lock-key agreement and
// the hand-over of Alt+Enter to the front end.
#include <string>
#include <thread>
#include <vector>

#include "console_test_support.h"
#include "runtime/console/key_table.h"

namespace {

using keyboard_test = console_test;

// What key_read yields, as bytes; the temporary is released at once.
std::string read_key() {
    // The mark is taken before key_read, and the bytes are copied out before the release, since
    // releasing down to the mark frees the temporary that key_read returned.
    const int32_t mark = string_temporaries_height();
    byte_string* key = key_read();
    std::string bytes(reinterpret_cast<const char*>(key->bytes), static_cast<size_t>(key->length));
    release_statement_temporaries(mark);
    return bytes;
}

// A two-byte key as key_read yields it: a zero byte followed by the scan code, so extended(72) is
// the zero byte followed by byte 72.
std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Table entries store an extended key as its scan code times 256, so ext(30) is 7680; an entry of
// 0 means the combination has no entry, as the Tab row's Alt column shows.
constexpr int32_t ext(int32_t scan) { return scan * 256; }

// Rows of printable keys are keyed by their character code, and rows of keys without a character
// by 256 plus the scan code, so the Up row is 328.
TEST(key_table, RowsOfTheBiosLayout) {
    struct row_case {
        const char* key;
        int32_t row;
        uint8_t scan;
        int32_t none, shift, ctrl, alt;
    };
    const row_case rows[] = {
        {"letter a", 'a', 30, 97, 97, 1, ext(30)},
        {"letter A", 'A', 30, 65, 65, 1, ext(30)},
        {"digit 1", '1', 2, 49, 49, 0, ext(120)},
        {"Backspace", 8, 14, 8, 8, 127, ext(14)},
        {"Tab", 9, 15, 9, ext(15), ext(148), 0},
        {"Enter", 13, 28, 13, 13, 10, 0},
        {"Escape", 27, 1, 27, 27, 27, 0},
        {"Up", 256 + 72, 72, ext(72), ext(72), ext(141), ext(152)},
        {"F1", 256 + 59, 59, ext(59), ext(84), ext(94), ext(104)},
        {"Delete", 256 + 83, 83, ext(83), ext(83), ext(147), ext(163)},
        {"letter z", 'z', 44, 'z', 'z', 26, ext(44)},
        {"digit 0", '0', 11, '0', '0', 0, ext(129)},
        {"F12", 256 + 134, 134, ext(134), ext(136), ext(138), ext(140)},
        {"Page Down", 256 + 81, 81, ext(81), ext(81), ext(118), ext(161)},
    };
    for (const row_case& r : rows) {
        SCOPED_TRACE(r.key);
        const key_table_row* found = key_table_find(r.row);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->scan, r.scan);
        EXPECT_EQ(found->entry[key_column_none], r.none);
        EXPECT_EQ(found->entry[key_column_shift], r.shift);
        EXPECT_EQ(found->entry[key_column_ctrl], r.ctrl);
        EXPECT_EQ(found->entry[key_column_alt], r.alt);
    }
}

// Upper- and lower-case letters must share a scan code, and the Ctrl column of a letter is its
// place in the alphabet, from 1 for a to 26 for z. The pairwise loop then checks that no row value
// repeats, so key_table_find can never meet two matching rows.
TEST(key_table, EveryLetterAndDigitHasARowAndEachRowIsListedOnce) {
    for (int32_t c = 'a'; c <= 'z'; ++c) {
        ASSERT_NE(key_table_find(c), nullptr) << static_cast<char>(c);
        ASSERT_NE(key_table_find(c - 32), nullptr) << static_cast<char>(c - 32);
        EXPECT_EQ(key_table_find(c)->entry[key_column_ctrl], c - 'a' + 1);
        EXPECT_EQ(key_table_find(c)->scan, key_table_find(c - 32)->scan);
    }
    for (int32_t c = '0'; c <= '9'; ++c) ASSERT_NE(key_table_find(c), nullptr) << static_cast<char>(c);
    for (int32_t i = 0; i < key_table_size; ++i)
        for (int32_t j = i + 1; j < key_table_size; ++j) ASSERT_NE(key_table[i].row, key_table[j].row) << key_table[i].row;
}

// Each case resets the console so that modifiers held in one case are not still held in the next;
// modifiers are pressed before the key, as on a real keyboard.
TEST_F(keyboard_test, KeysAreQueuedAsCharacterOrZeroAndScanCode) {
    struct key_case {
        const char* name;
        std::vector<int32_t> held;
        int32_t code;
        std::string read;
    };
    const std::vector<key_case> cases = {
        {"a letter", {}, 'a', "a"},
        {"a letter with Shift (case comes from the window)", {key_code_left_shift}, 'A', "A"},
        {"Ctrl gives the control code", {key_code_right_ctrl}, 'c', "\x03"},
        {"Alt gives the extended scan code", {key_code_left_alt}, 'x', extended(45)},
        {"Alt wins over Ctrl", {key_code_left_ctrl, key_code_right_alt}, 'a', extended(30)},
        {"Shift+Tab", {key_code_right_shift}, 9, extended(15)},
        {"Ctrl+Enter", {key_code_left_ctrl}, 13, "\n"},
        {"an arrow", {}, key_code_up, extended(72)},
        {"Delete", {}, key_code_delete, extended(83)},
        {"Ctrl+Delete", {key_code_left_ctrl}, key_code_delete, extended(147)},
        {"F11", {}, key_code_f11, extended(133)},
        {"a byte without a row goes in unchanged", {}, 200, "\xC8"},
        {"a control code without a row", {}, 10, "\n"},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        console_reset();
        for (int32_t modifier : c.held) key_down(modifier);
        key_down(c.code);
        EXPECT_EQ(read_key(), c.read);
        // A second read that comes back empty shows that exactly one key was queued, and that a
        // two-byte extended key comes out whole in one read.
        EXPECT_EQ(read_key(), "");
    }
}

// Ctrl+1 and Alt+Tab have 0 in their table column, Alt+Escape has no Alt entry, and 100999 matches
// no row, so none of these reaches the ring.
TEST_F(keyboard_test, CombinationsWithoutAnEntryQueueNothing) {
    struct key_case {
        const char* name;
        int32_t modifier;
        int32_t code;
    };
    const key_case cases[] = {
        {"Ctrl+1", key_code_left_ctrl, '1'},
        {"Alt+Tab", key_code_left_alt, 9},
        {"Alt+Escape", key_code_right_alt, 27},
        {"a key code of no key", 0, 100999},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        console_reset();
        if (c.modifier != 0) key_down(c.modifier);
        key_down(c.code);
        EXPECT_EQ(key_queue_length(), 0);
    }
}

// Pressing and releasing each modifier or lock key on its own only changes its held state; no key
// is queued and no end or pause is requested.
TEST_F(keyboard_test, ModifiersAndLockKeysAloneQueueNothing) {
    for (int32_t code : {key_code_left_shift, key_code_right_shift, key_code_left_ctrl, key_code_right_ctrl,
                         key_code_left_alt, key_code_right_alt, key_code_caps_lock, key_code_num_lock,
                         key_code_scroll_lock}) {
        key_down(code);
        EXPECT_TRUE(key_is_held(code)) << code;
        key_up(code);
        EXPECT_FALSE(key_is_held(code)) << code;
    }
    EXPECT_EQ(key_queue_length(), 0);
    EXPECT_EQ(run_state.end_requested.load(), 0);
    EXPECT_EQ(run_state.suspended.load(), 0);
}

// The ring holds key_queue_capacity keys, so of the 16 typed the first 15 come out in order and p
// is dropped. Filling it again after emptying it shows the read and write positions wrap around
// the ring.
TEST_F(keyboard_test, QueueHoldsFifteenKeysAndLosesTheSixteenth) {
    const std::string typed = "abcdefghijklmnop"; // 16 keys
    for (char c : typed) key_down(c);
    EXPECT_EQ(key_queue_length(), key_queue_capacity);
    for (char c : typed.substr(0, 15)) EXPECT_EQ(read_key(), std::string(1, c));
    EXPECT_EQ(read_key(), "");
    // The ring goes round: after it was emptied it takes 15 again.
    for (char c : typed) key_down(c);
    EXPECT_EQ(key_queue_length(), key_queue_capacity);
    EXPECT_EQ(read_key(), "a");
}

// A pending error makes key_read return an empty result without taking the key out, so the same
// key is read once the error is cleared.
TEST_F(keyboard_test, KeyReadYieldsNothingWhileAnErrorIsPending) {
    key_down('q');
    error_state.error_pending = 53;
    EXPECT_EQ(read_key(), "");
    error_state.error_pending = 0;
    EXPECT_EQ(read_key(), "q"); // the key is still there
}

// Only bit 0 of suspended is checked, since that bit means paused; a pause must also raise
// event_pending, while an end request leaves both untouched.
TEST_F(keyboard_test, SpecialCombinationsReachTheRunControlState) {
    struct combo_case {
        const char* name;
        int32_t modifier;
        int32_t code;
        bool ends, pauses;
    };
    const combo_case cases[] = {
        {"Ctrl+Break", 0, key_code_ctrl_break, true, false},
        {"Ctrl+Scroll Lock", key_code_left_ctrl, key_code_scroll_lock, true, false},
        {"Pause", 0, key_code_pause, false, true},
        {"Ctrl+Num Lock", key_code_right_ctrl, key_code_num_lock, false, true},
        {"Num Lock alone", 0, key_code_num_lock, false, false},
        {"Scroll Lock alone", 0, key_code_scroll_lock, false, false},
    };
    for (const combo_case& c : cases) {
        SCOPED_TRACE(c.name);
        console_reset();
        if (c.modifier != 0) key_down(c.modifier);
        key_down(c.code);
        EXPECT_EQ(run_state.end_requested.load() != 0, c.ends);
        EXPECT_EQ((run_state.suspended.load() & 1) != 0, c.pauses);
        EXPECT_EQ(run_state.event_pending.load() != 0, c.pauses);
        EXPECT_EQ(key_queue_length(), 0);
    }
}

// While paused, the next key pressed only resumes the program and is consumed; even a modifier
// resumes it.
TEST_F(keyboard_test, KeyPressedWhilePausedOnlyResumes) {
    key_down(key_code_pause);
    key_up(key_code_pause);
    key_down('a'); // resumes, is consumed
    EXPECT_EQ(run_state.suspended.load() & 1, 0);
    EXPECT_EQ(key_queue_length(), 0);
    key_down('b');
    EXPECT_EQ(read_key(), "b");

    key_down(key_code_pause);
    key_down(key_code_left_shift); // even a modifier resumes
    EXPECT_EQ(run_state.suspended.load() & 1, 0);
}

// The toggle flips when the key goes down and not when it comes up, so a press and release sets
// Scroll Lock and the next press clears it.
TEST_F(keyboard_test, ScrollLockPressFlipsItsToggle) {
    key_down(key_code_scroll_lock);
    key_up(key_code_scroll_lock);
    EXPECT_EQ(key_lock_states(), key_lock_scroll);
    key_down(key_code_scroll_lock);
    EXPECT_EQ(key_lock_states(), 0u);
}

// key_sync_locks makes the lock states and the held state of the lock keys follow the toggles it
// is given, without acting as a key press.
TEST_F(keyboard_test, LockAgreementFollowsTheRealTogglesWithoutSideEffects) {
    key_sync_locks(key_lock_caps | key_lock_num);
    EXPECT_EQ(key_lock_states(), key_lock_caps | key_lock_num);
    EXPECT_TRUE(key_is_held(key_code_caps_lock));
    EXPECT_FALSE(key_is_held(key_code_scroll_lock));

    key_sync_locks(key_lock_num);
    EXPECT_EQ(key_lock_states(), key_lock_num);
    EXPECT_FALSE(key_is_held(key_code_caps_lock));

    // With Ctrl held a Scroll or Num Lock entry must not end or pause the
    // program, and while paused the agreement must not resume it.
    key_down(key_code_left_ctrl);
    // Ctrl is held here, so a real press of Scroll Lock would end the program; the sync must set
    // the toggle and nothing more.
    key_sync_locks(key_lock_scroll);
    EXPECT_EQ(run_state.end_requested.load(), 0);
    EXPECT_EQ(run_state.suspended.load(), 0);
    key_up(key_code_left_ctrl);
    key_down(key_code_pause);
    // The program is paused here and any key press would resume it, but a sync of the toggles must
    // leave it paused.
    key_sync_locks(key_lock_num | key_lock_caps);
    EXPECT_EQ(run_state.suspended.load() & 1, 1);
    EXPECT_EQ(key_queue_length(), 0);
}

// key_code_from_character turns a byte the window delivers back into a key code, undoing the Ctrl
// translation only while Ctrl is held: 1 becomes a, 26 with Shift becomes Z, and 10 becomes Enter
// (13) with Ctrl but stays 10 without it.
TEST_F(keyboard_test, CharacterCodesTakeTheCtrlTranslation) {
    struct translation {
        const char* name;
        std::vector<int32_t> held;
        int32_t byte, code;
    };
    const std::vector<translation> cases = {
        {"a plain byte", {}, 'q', 'q'},
        {"Ctrl+A arrives as 1", {key_code_left_ctrl}, 1, 'a'},
        {"Ctrl+Shift+Z arrives as 26", {key_code_right_ctrl, key_code_left_shift}, 26, 'Z'},
        {"Ctrl+Enter arrives as 10", {key_code_left_ctrl}, 10, 13},
        {"10 without Ctrl stays", {}, 10, 10},
        {"Delete arrives as 127", {}, 127, key_code_delete},
    };
    for (const translation& t : cases) {
        SCOPED_TRACE(t.name);
        console_reset();
        for (int32_t modifier : t.held) key_down(modifier);
        EXPECT_EQ(key_code_from_character(t.byte), t.code);
    }
}

// The hook lambda captures nothing, so the count it increases lives at namespace scope and is
// reset at the start of the test.
int32_t alt_enter_calls = 0;

// Each press of Enter while Alt is held calls the hook once, repeated presses included, and queues
// nothing; after Alt is released Enter queues a carriage return as usual.
TEST_F(keyboard_test, AltEnterCallsTheFrontEndsHookAndQueuesNothing) {
    alt_enter_calls = 0;
    key_set_alt_enter_hook([] { ++alt_enter_calls; });
    key_down(key_code_left_alt);
    key_down(13);
    key_up(13);
    key_down(13);
    EXPECT_EQ(alt_enter_calls, 2);
    EXPECT_EQ(key_queue_length(), 0);
    key_up(key_code_left_alt);
    key_down(13); // Enter alone is a key like any other
    EXPECT_EQ(alt_enter_calls, 2);
    EXPECT_EQ(read_key(), "\r");
}

// Without a hook, Alt+Enter is dropped: it neither queues Enter nor a two-byte Alt key.
TEST_F(keyboard_test, AltEnterWithoutAHookIsPassedOver) {
    key_down(key_code_right_alt);
    key_down(13);
    EXPECT_EQ(key_queue_length(), 0);
}

TEST_F(keyboard_test, KeysCrossFromTheWindowThreadWholeAndInOrder) {
    // The window thread types letters, every other one with Alt (two bytes),
    // waiting whenever the ring is full; the program thread must read every
    // key whole and in order.
    constexpr int32_t keys = 3000;
    auto expected_key = [](int32_t i) {
        const char letter = static_cast<char>('a' + i % 26);
        return i % 2 == 0 ? std::string(1, letter) : extended(key_table_find(letter)->scan);
    };
    // The window thread waits until the ring has room, because a key pressed into a full ring
    // would be lost, which would break the count and the order the reader checks.
    std::thread window([] {
        for (int32_t i = 0; i < keys; ++i) {
            while (key_queue_length() >= key_queue_capacity) std::this_thread::yield();
            const int32_t letter = 'a' + i % 26;
            if (i % 2 != 0) key_down(key_code_left_alt);
            key_down(letter);
            key_up(letter);
            if (i % 2 != 0) key_up(key_code_left_alt);
        }
    });
    int32_t received = 0;
    // The program thread keeps polling; an empty read only means no key is queued yet.
    // Odd-numbered keys must arrive as one two-byte extended key, not as a plain letter followed
    // by another key.
    while (received < keys) {
        const std::string key = read_key();
        if (key.empty()) continue;
        ASSERT_EQ(key, expected_key(received)) << "key " << received;
        ++received;
    }
    window.join();
    // After all keys are received, one more read must come back empty, showing that nothing extra
    // was queued.
    EXPECT_EQ(read_key(), "");
}

} // namespace
