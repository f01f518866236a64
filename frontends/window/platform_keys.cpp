// Lock-key toggles through the keyboard extension's named indicators, with
// the locked modifiers as the fallback for a keyboard that does not name
// them; held modifiers from the server's key map.
#include "frontends/window/platform_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "frontends/window/platform_display.h"

namespace {

Display* keys_display = nullptr;

// The states the lock-key thread read last. Relaxed: a polled value with
// nothing else published through it.
std::atomic<uint32_t> watched_states{0};

// 1 when the indicator of that name is lit, 0 when it is dark, -1 when the
// keyboard has no indicator of that name.
int named_indicator(const char* name) {
    Atom atom = XInternAtom(keys_display, name, True);
    if (atom == None) return -1;
    int index = 0;
    Bool on = False;
    if (!XkbGetNamedIndicator(keys_display, atom, &index, &on, nullptr, nullptr)) return -1;
    return on ? 1 : 0;
}

// The modifier mask that a key with this keysym sets, 0 when it sets none.
unsigned modifier_mask_of(KeySym keysym) {
    KeyCode code = XKeysymToKeycode(keys_display, keysym);
    if (code == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(keys_display);
    if (map == nullptr) return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == code) mask |= 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

bool key_is_down(const char keys[32], KeySym keysym) {
    KeyCode code = XKeysymToKeycode(keys_display, keysym);
    if (code == 0) return false;
    return (keys[code / 8] >> (code % 8)) & 1;
}

} // namespace

bool platform_keys_open() {
    if (keys_display == nullptr) keys_display = platform_display_open();
    return keys_display != nullptr;
}

uint32_t platform_lock_states() {
    if (keys_display == nullptr) return 0;
    int caps = named_indicator("Caps Lock");
    int num = named_indicator("Num Lock");
    int scroll = named_indicator("Scroll Lock");
    if (caps < 0 || num < 0) {
        // No named indicator: the locked modifiers say the same for Caps
        // Lock (the Lock modifier) and Num Lock (whichever modifier the
        // Num_Lock key sets). Scroll Lock has no modifier and stays off.
        XkbStateRec state{};
        XkbGetState(keys_display, XkbUseCoreKbd, &state);
        if (caps < 0) caps = (state.locked_mods & LockMask) != 0;
        if (num < 0) {
            unsigned mask = modifier_mask_of(XK_Num_Lock);
            num = mask != 0 && (state.locked_mods & mask) != 0;
        }
    }
    uint32_t states = 0;
    if (scroll > 0) states |= platform_scroll_lock_on;
    if (num > 0) states |= platform_num_lock_on;
    if (caps > 0) states |= platform_caps_lock_on;
    return states;
}

void platform_keys_watch() {
    watched_states.store(platform_lock_states(), std::memory_order_relaxed);
    std::thread([] {
        for (;;) {
            watched_states.store(platform_lock_states(), std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(32));
        }
    }).detach();
}

uint32_t platform_lock_states_watched() { return watched_states.load(std::memory_order_relaxed); }

platform_held_modifiers platform_modifiers_held() {
    platform_held_modifiers held;
    if (keys_display == nullptr) return held;
    char keys[32] = {};
    XQueryKeymap(keys_display, keys);
    held.left_shift = key_is_down(keys, XK_Shift_L);
    held.right_shift = key_is_down(keys, XK_Shift_R);
    held.left_ctrl = key_is_down(keys, XK_Control_L);
    held.right_ctrl = key_is_down(keys, XK_Control_R);
    held.left_alt = key_is_down(keys, XK_Alt_L);
    held.right_alt = key_is_down(keys, XK_Alt_R);
    return held;
}
