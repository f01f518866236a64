// The real states of the lock keys and of the modifier keys, read from the X
// server's keyboard extension on a connection of their own.
//
// Thread safety: platform_keys_open runs once on the first thread before the
// other threads start; afterwards the reads are made by one thread at a time
// (start-up, then only the lock-key thread of platform_keys_watch, whose
// states any thread may take).
#pragma once

#include <cstdint>

// Toggle bits of platform_lock_states.
inline constexpr uint32_t platform_scroll_lock_on = 1;
inline constexpr uint32_t platform_num_lock_on = 2;
inline constexpr uint32_t platform_caps_lock_on = 4;

// Opens the connection the reads use. false when the display cannot be
// opened; the reads then say every lock is off and no key is held.
bool platform_keys_open();

// The toggle states of Scroll Lock, Num Lock and Caps Lock (the bits above),
// from the keyboard's indicators.
uint32_t platform_lock_states();

// Starts the lock-key thread: it reads the lock states (as
// platform_lock_states) about every 32 ms, so that the threads that want
// them never wait on the display, and never meet its end: a thread that
// meets a broken connection does not come back (platform_display.h).
// Called once, after the reads of start-up.
void platform_keys_watch();

// The lock states the lock-key thread read last (those of start-up before
// its first read).
uint32_t platform_lock_states_watched();

// Which modifier keys are held down at this moment.
struct platform_held_modifiers {
    bool left_shift = false, right_shift = false;
    bool left_ctrl = false, right_ctrl = false;
    bool left_alt = false, right_alt = false;
};
platform_held_modifiers platform_modifiers_held();
