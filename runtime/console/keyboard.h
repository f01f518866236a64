// Key codes, the held-key state, the 15-key ring and key_read.
//
// Thread safety / Invariants
// - key_down and key_up run on the window thread; key_sync_locks runs on the
//   service thread and enters lock keys only, which never reach the ring.
//   So the ring has exactly one writer (the window thread) and one reader
//   (the program thread, key_read).
// - key_queue: 16 slots with a head and a tail index; head == tail means
//   empty; a key goes in only when the tail advanced by one does not reach
//   the head, so at most 15 keys wait and a 16th is dropped. The head is
//   written only by the reader and the tail only by the writer; an entry is
//   written before the tail is advanced past it (release), and the reader
//   loads the tail with acquire before it reads the entry. The reader
//   advances the head with release after it has read the entry, and the
//   writer loads the head with acquire before it reuses that slot.
// - held_keys (codes held down and the lock toggles) is changed by the
//   window thread and the service thread; a tiny spin lock (an atomic flag,
//   acquire on taking, release on giving back) serialises the two. It is held
//   only for a few loads and stores, never across a call out.
// - The run-control flags that key_down sets are the relaxed polled flags of
//   run_state.h.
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

// Lock toggle bits, as key_sync_locks and key_lock_states use them.
inline constexpr uint32_t key_lock_scroll = 1, key_lock_num = 2, key_lock_caps = 4;

// Keys that can wait in the ring.
inline constexpr int32_t key_queue_capacity = 15;

// The key code of a character the window delivers: with a Ctrl key held, 10
// becomes 13 and 1-26 become the letter (upper case when a Shift key is held
// too); 127 (how the Delete key arrives) becomes key_code_delete.
int32_t key_code_from_character(int32_t byte);

// A key pressed, in this order: the code is noted as held; Ctrl+Break, or
// Scroll Lock with Ctrl, sets end_requested; Pause, or Num Lock with Ctrl,
// pauses the program (suspended bit 0 and event_pending); otherwise a key
// pressed while paused only resumes it; Alt+Enter calls the front end's
// Alt+Enter hook (key_set_alt_enter_hook) and queues nothing; Shift, Ctrl, Alt and the lock keys change the key state only
// (Scroll Lock flips its toggle); any other key is looked up in key_table
// under the held modifiers (Alt, else Ctrl, else Shift) and queued when it
// gives something and the ring has room.
void key_down(int32_t code);

// What Alt+Enter does is up to the front end that shows the screen: the
// window cycles its full-screen modes. It sets the hook once, before the
// threads start; without one Alt+Enter is passed over. The hook runs on the
// thread that calls key_down.
void key_set_alt_enter_hook(void (*hook)());

// A key released: the code is no longer held.
void key_up(int32_t code);

// One key from the queue without waiting: "" when empty, one byte for a
// character, 0 and the scan code for an extended key. A temporary. Yields
// the processor first. Returns "" at once while a runtime error is pending.
byte_string* key_read();

// Lock-key agreement: enters a press or release of each lock key whose real
// toggle state (bit 0 Scroll, 1 Num, 2 Caps) differs from the key state. The
// entries change the key state only: the agreement never pauses, resumes or
// ends the program, since no key was pressed.
void key_sync_locks(uint32_t real_lock_states);

// Keys waiting in the ring now (0-15); a snapshot, for the writer's side
// (a feeder that must not overfill the ring).
int32_t key_queue_length();

// The key state: whether a code is held, and the lock toggles (bits as
// key_sync_locks).
bool key_is_held(int32_t code);
uint32_t key_lock_states();

// Empties held_keys, the lock toggles and the ring. For start-up and tests,
// while no other thread uses the keyboard.
void key_reset();
