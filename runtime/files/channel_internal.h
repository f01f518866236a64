// What the channel operations share inside runtime/files: the look-up of a
// channel number and the runtime errors of transfer failures.
#pragma once

#include <cstdint>

#include <string>

#include "runtime/files/handle_layer.h"
#include "runtime/files/path_causes.h"

// The slots of the small channel numbers, looked up at every transfer
// without a search: index = channel number, entry = slot + 1, 0 where none
// is bound (so that the table starts out empty).
inline constexpr int32_t channel_direct_numbers = 256;
extern int32_t channel_direct_slots[channel_direct_numbers];

// The slot of a number at or above channel_direct_numbers, or -1.
int32_t channel_slot_of_large(int32_t channel);

// The slot bound to a channel number, or -1 (also for 0 and negative numbers).
inline int32_t channel_slot_of(int32_t channel) {
    if (channel > 0 && channel < channel_direct_numbers) return channel_direct_slots[channel] - 1;
    return channel < 0 ? -1 : channel_slot_of_large(channel);
}

// Raises the runtime error of a failed open (path_open_error), with the
// cause that names the file (path_cause of the name as the user knows it:
// the one channel_show_next_open_as gave, else name).
void channel_raise_open_error(handle_status status, const std::string& name, path_use use);

// The name the next open reports and keeps for its channel, instead of the
// name it opens: the name the user gave for a file opened under another one
// (an output written under a temporary name, the copy of a stream). Taken
// by the next open, failed or not.
void channel_show_next_open_as(const std::string& shown);

// The shown name the next open takes (channel_show_next_open_as), or name
// when none was given; clears it.
std::string channel_take_shown_name(const std::string& name);

// The name the channel bound to a slot shows in reports ("" for none).
std::string channel_shown_name_of_slot(int32_t slot);

// Raises the runtime error of a failed read, write or seek on a slot: 258
// invalid handle, 54 bad file mode (no access, position out of reach), 5
// negative position, 70 permission denied, 75 for every other failure; with
// the cause that names the slot's file (channel_shown_name_of_slot) where
// the failure concerns the file.
void channel_raise_transfer_error(handle_status status, int32_t slot, path_use use);

// The print column after printing length bytes from column: byte 13 returns
// to column 1, byte 10 leaves the column alone, every other byte moves it on.
int64_t channel_column_after(int64_t column, const uint8_t* bytes, int32_t length);
