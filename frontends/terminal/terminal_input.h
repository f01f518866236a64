// The bytes a terminal sends, read raw, turned into keys: characters,
// control bytes (Ctrl combinations), escape sequences (cursor and function
// keys, terminal_key_table.h) and Escape before a key (Alt held with it).
//
// What becomes of a byte:
// - 32-126 and 128-255: that character (the bytes of a UTF-8 character
//   arrive one by one, as the keyboard of the window delivers bytes).
// - 13 Enter, 9 Tab; 127 and 8 Backspace (terminals send one or the other).
// - 3 (Ctrl+C): Ctrl+Break.
// - 27 alone: Escape. 27 before a byte: Alt with that key; before '[' or
//   'O' it starts an escape sequence.
// - the other control bytes 0-31: the character with Ctrl held, as the
//   window's character callback delivers Ctrl+letter (1 is Ctrl+A, 10 is
//   Ctrl+Enter).
//
// Program-free: nothing here touches the keyboard state; terminal_press.h
// hands the keys on. One reader per terminal, used by one thread.
#pragma once

#include <cstdint>
#include <vector>

struct terminal_key {
    int32_t code = 0;       // a byte when character is set, else a key code of keyboard.h
    bool character = false; // delivered as a character (through key_code_from_character)
    bool shift = false, ctrl = false, alt = false;

    bool operator==(const terminal_key&) const = default;
};

// Longest escape sequence kept while its end has not arrived; a longer one
// is dropped.
inline constexpr int32_t terminal_input_pending_max = 32;

struct terminal_input {
    uint8_t pending[terminal_input_pending_max] = {}; // the start of a sequence
    int32_t length = 0;
};

// Decodes the bytes, after any still pending, and appends the keys they
// complete. A sequence cut off at the end of the bytes stays pending.
void terminal_input_decode(terminal_input& input, const uint8_t* bytes, int32_t count, std::vector<terminal_key>& keys);

// Whether bytes wait for the rest of a sequence.
bool terminal_input_waiting(const terminal_input& input);

// No further byte came in time: a lone Escape is the Escape key, Escape and
// '[' or 'O' are Alt with that key, and a sequence cut short in its
// parameters is dropped. Nothing is pending afterwards.
void terminal_input_flush(terminal_input& input, std::vector<terminal_key>& keys);
