// The channel numbers bound to handle slots.
#include "runtime/files/channel_numbers.h"

#include <map>

#include "runtime/files/channels.h"

namespace {

// Channel number -> slot. Ordered, so that closing all goes in ascending
// order and the first free number is found by walking up.
std::map<int32_t, int32_t> bound;

void direct_set(int32_t channel, int32_t slot) {
    if (channel > 0 && channel < channel_direct_numbers) channel_direct_slots[channel] = slot + 1;
}

} // namespace

int32_t channel_direct_slots[channel_direct_numbers] = {};

int32_t channel_slot_of_large(int32_t channel) {
    const auto it = bound.find(channel);
    return it == bound.end() ? -1 : it->second;
}

void channel_bind(int32_t channel, int32_t slot) {
    bound[channel] = slot;
    direct_set(channel, slot);
}

void channel_unbind(int32_t channel) {
    const auto it = bound.find(channel);
    if (it == bound.end()) return;
    direct_set(channel, -1);
    bound.erase(it);
}

int32_t channel_first_bound() { return bound.empty() ? 0 : bound.begin()->first; }

int32_t channel_next_free() {
    int32_t candidate = 1;
    for (const auto& [channel, slot] : bound) {
        if (channel != candidate) break;
        ++candidate; // all of 1..2147483647 bound is out of reach: each needs an open file
    }
    return candidate;
}
