// Key codes, the held-key state, the 15-key ring and key_read.
//
// Thread safety: key_down/key_up run on the window thread (and the service
// thread for lock keys); key_read runs on the program thread. The ring's head
// is written only by the reader and its tail only by the writer.
#pragma once

#include <cstdint>

#include "runtime/strings/byte_string.h"

// Key codes of keys that have no character.
inline constexpr int32_t key_code_delete = 83 * 256;
inline constexpr int32_t key_code_f1 = 59 * 256;
inline constexpr int32_t key_code_f11 = 133 * 256;
inline constexpr int32_t key_code_f12 = 134 * 256;
inline constexpr int32_t key_code_left = 75 * 256, key_code_up = 72 * 256;
inline constexpr int32_t key_code_right = 77 * 256, key_code_down = 80 * 256;
inline constexpr int32_t key_code_page_up = 73 * 256, key_code_page_down = 81 * 256;
inline constexpr int32_t key_code_home = 71 * 256, key_code_end = 79 * 256, key_code_insert = 82 * 256;
inline constexpr int32_t key_code_left_shift = 100304, key_code_right_shift = 100303;
inline constexpr int32_t key_code_left_ctrl = 100306, key_code_right_ctrl = 100305;
inline constexpr int32_t key_code_left_alt = 100308, key_code_right_alt = 100307;
inline constexpr int32_t key_code_num_lock = 100300, key_code_caps_lock = 100301, key_code_scroll_lock = 100302;
inline constexpr int32_t key_code_pause = 100019, key_code_ctrl_break = 100318;

void key_down(int32_t code);
void key_up(int32_t code);

// One key from the queue without waiting: "" when empty, one byte for a
// character, 0 and the scan code for an extended key. A temporary.
byte_string* key_read();

// Lock-key agreement: enters a press or release of each lock key whose real
// toggle state (bit 0 Scroll, 1 Num, 2 Caps) differs from the key state.
void key_sync_locks(uint32_t real_lock_states);
