// The channel numbers bound to handle slots: which slot a number names,
// looked up at every transfer, and the binding that opens and closes make.
//
// Thread safety: program thread only, except the look-ups of the exit
// sequence after the program thread has parked (channel_close_all).
#pragma once

#include <cstdint>

// The slots of the small channel numbers, looked up at every transfer
// without a search: index = channel number, entry = slot + 1, 0 where none
// is bound (so that the table starts out empty). Written only by
// channel_bind and channel_unbind.
inline constexpr int32_t channel_direct_numbers = 256;
extern int32_t channel_direct_slots[channel_direct_numbers];

// The slot of a number at or above channel_direct_numbers, or -1.
int32_t channel_slot_of_large(int32_t channel);

// The slot bound to a channel number, or -1 (also for 0 and negative numbers).
inline int32_t channel_slot_of(int32_t channel) {
    if (channel > 0 && channel < channel_direct_numbers) return channel_direct_slots[channel] - 1;
    return channel < 0 ? -1 : channel_slot_of_large(channel);
}

// Binds a positive number that is not bound to a slot.
void channel_bind(int32_t channel, int32_t slot);

// Unbinds a number; nothing for one not bound.
void channel_unbind(int32_t channel);

// The smallest bound number, or 0 when none is bound.
int32_t channel_first_bound();
