// The keyboard: held keys and lock toggles, the special combinations that
// reach the run-control state, and the BIOS-style ring of typed keys.
#include "runtime/console/keyboard.h"

#include <atomic>
#include <thread>

#include "runtime/console/key_table.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"

namespace {

// Every distinct code the callbacks produce (the bytes, the extended keys and
// the modifier, lock and message codes) fits, so a code is never refused.
constexpr int32_t held_keys_capacity = 512;

struct held_key_state {
    int32_t codes[held_keys_capacity] = {};
    int32_t count = 0;
    uint32_t lock_toggles = 0; // key_lock_* bits
};

held_key_state held_keys;
void (*alt_enter_hook)() = nullptr;
std::atomic_flag held_keys_lock = ATOMIC_FLAG_INIT;

// Holds the spin lock for the life of a block.
struct held_keys_guard {
    held_keys_guard() {
        // Acquire: the other thread's changes, made before its release,
        // are seen.
        while (held_keys_lock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~held_keys_guard() {
        // Release: our changes are seen by the next thread to take the lock.
        held_keys_lock.clear(std::memory_order_release);
    }
    held_keys_guard(const held_keys_guard&) = delete;
    held_keys_guard& operator=(const held_keys_guard&) = delete;
};

// The following three need the lock held.
bool held_contains(int32_t code) {
    for (int32_t i = 0; i < held_keys.count; ++i)
        if (held_keys.codes[i] == code) return true;
    return false;
}

void held_add(int32_t code) {
    if (held_contains(code) || held_keys.count == held_keys_capacity) return;
    held_keys.codes[held_keys.count++] = code;
}

void held_remove(int32_t code) {
    for (int32_t i = 0; i < held_keys.count; ++i) {
        if (held_keys.codes[i] == code) {
            held_keys.codes[i] = held_keys.codes[--held_keys.count];
            return;
        }
    }
}

struct modifiers {
    bool shift, ctrl, alt;
};

modifiers held_modifiers() {
    return {held_contains(key_code_left_shift) || held_contains(key_code_right_shift),
            held_contains(key_code_left_ctrl) || held_contains(key_code_right_ctrl),
            held_contains(key_code_left_alt) || held_contains(key_code_right_alt)};
}

bool is_modifier_or_lock(int32_t code) {
    switch (code) {
    case key_code_left_shift:
    case key_code_right_shift:
    case key_code_left_ctrl:
    case key_code_right_ctrl:
    case key_code_left_alt:
    case key_code_right_alt:
    case key_code_num_lock:
    case key_code_caps_lock:
    case key_code_scroll_lock:
        return true;
    default:
        return false;
    }
}

// The ring of typed keys, laid out as the BIOS keyboard buffer: 16 slots
// of (character code, scan code).
constexpr uint32_t key_queue_slots = 16;

struct key_ring {
    uint8_t entries[key_queue_slots][2] = {};
    std::atomic<uint32_t> head{0}; // next entry to read; written by the reader only
    std::atomic<uint32_t> tail{0}; // next free slot; written by the writer only
};

key_ring key_queue;

void key_queue_put(uint8_t character, uint8_t scan) {
    // Relaxed: only this thread writes the tail.
    const uint32_t tail = key_queue.tail.load(std::memory_order_relaxed);
    const uint32_t next = (tail + 1) % key_queue_slots;
    // Acquire: pairs with the reader's release of the head, so its read of
    // the slot we are about to reuse is finished.
    if (next == key_queue.head.load(std::memory_order_acquire)) return; // full: the key is lost
    key_queue.entries[tail][0] = character;
    key_queue.entries[tail][1] = scan;
    // Release: the entry is written before the reader can see the new tail.
    key_queue.tail.store(next, std::memory_order_release);
}

// Takes the oldest entry; false when the ring is empty.
bool key_queue_take(uint8_t& character, uint8_t& scan) {
    // Relaxed: only this thread writes the head.
    const uint32_t head = key_queue.head.load(std::memory_order_relaxed);
    // Acquire: pairs with the writer's release of the tail, so the entry
    // behind it is complete.
    if (head == key_queue.tail.load(std::memory_order_acquire)) return false;
    character = key_queue.entries[head][0];
    scan = key_queue.entries[head][1];
    // Release: the entry has been read before the writer may reuse its slot.
    key_queue.head.store((head + 1) % key_queue_slots, std::memory_order_release);
    return true;
}

} // namespace

int32_t key_code_from_character(int32_t byte) {
    if (byte == 127) return key_code_delete;
    modifiers held;
    {
        held_keys_guard guard;
        held = held_modifiers();
    }
    if (!held.ctrl) return byte;
    if (byte == 10) return 13;
    if (byte >= 1 && byte <= 26) return byte + (held.shift ? 'A' - 1 : 'a' - 1);
    return byte;
}

void key_down(int32_t code) {
    modifiers held;
    {
        held_keys_guard guard;
        held_add(code);
        held = held_modifiers();
    }

    // The run-control flags are relaxed polled flags (run_state.h).
    if (code == key_code_ctrl_break || (code == key_code_scroll_lock && held.ctrl)) {
        run_state.break_requested.store(1, std::memory_order_relaxed);
        run_request_end();
        return;
    }
    if (code == key_code_pause || (code == key_code_num_lock && held.ctrl)) {
        run_state.suspended.fetch_or(1, std::memory_order_relaxed);
        run_state.event_pending.store(1, std::memory_order_relaxed);
        return;
    }
    if ((run_state.suspended.load(std::memory_order_relaxed) & 1) != 0) {
        run_state.suspended.fetch_and(static_cast<uint8_t>(~1u), std::memory_order_relaxed);
        return; // the key that resumes a paused program is consumed
    }
    if (code == 13 && held.alt) {
        if (alt_enter_hook != nullptr) alt_enter_hook();
        return;
    }
    if (is_modifier_or_lock(code)) {
        if (code == key_code_scroll_lock) {
            held_keys_guard guard;
            held_keys.lock_toggles ^= key_lock_scroll;
        }
        return;
    }

    const key_column column = held.alt    ? key_column_alt
                              : held.ctrl ? key_column_ctrl
                              : held.shift ? key_column_shift
                                           : key_column_none;
    const int32_t pair = key_table_lookup(code, column);
    if (pair < 0) return;
    key_queue_put(static_cast<uint8_t>(pair & 255), static_cast<uint8_t>(pair >> 8));
}

void key_set_alt_enter_hook(void (*hook)()) { alt_enter_hook = hook; }

void key_up(int32_t code) {
    held_keys_guard guard;
    held_remove(code);
}

byte_string* key_read() {
    if (error_is_pending()) return string_new(0, true);
    run_sleep_ms(0);
    uint8_t character = 0, scan = 0;
    if (!key_queue_take(character, scan)) return string_new(0, true);
    if (character != 0 || scan == 0) {
        byte_string* key = string_new(1, true);
        key->bytes[0] = character;
        return key;
    }
    byte_string* key = string_new(2, true);
    key->bytes[0] = 0;
    key->bytes[1] = scan;
    return key;
}

void key_sync_locks(uint32_t real_lock_states) {
    struct lock_key {
        uint32_t bit;
        int32_t code;
    };
    static constexpr lock_key locks[] = {
        {key_lock_scroll, key_code_scroll_lock},
        {key_lock_num, key_code_num_lock},
        {key_lock_caps, key_code_caps_lock},
    };
    held_keys_guard guard;
    for (const lock_key& lock : locks) {
        const bool real_on = (real_lock_states & lock.bit) != 0;
        const bool state_on = (held_keys.lock_toggles & lock.bit) != 0;
        if (real_on == state_on) continue;
        if (real_on) {
            held_add(lock.code);
            held_keys.lock_toggles |= lock.bit;
        } else {
            held_remove(lock.code);
            held_keys.lock_toggles &= ~lock.bit;
        }
    }
}

int32_t key_queue_length() {
    // Acquire on the head: the reader's slot reads are done (as in put).
    const uint32_t head = key_queue.head.load(std::memory_order_acquire);
    const uint32_t tail = key_queue.tail.load(std::memory_order_acquire);
    return static_cast<int32_t>((tail + key_queue_slots - head) % key_queue_slots);
}

bool key_is_held(int32_t code) {
    held_keys_guard guard;
    return held_contains(code);
}

uint32_t key_lock_states() {
    held_keys_guard guard;
    return held_keys.lock_toggles;
}

void key_reset() {
    {
        held_keys_guard guard;
        held_keys.count = 0;
        held_keys.lock_toggles = 0;
    }
    // Relaxed: no other thread uses the ring now; starting or joining a
    // thread publishes these stores to it.
    key_queue.head.store(0, std::memory_order_relaxed);
    key_queue.tail.store(0, std::memory_order_relaxed);
}
