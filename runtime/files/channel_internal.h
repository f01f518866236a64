// What the channel operations share inside runtime/files: the look-up of a
// channel number (channel_numbers.h), the names files are shown by, and the
// runtime errors of transfer failures.
#pragma once

#include <cstdint>

#include <string>

#include "runtime/files/channel_numbers.h"
#include "runtime/files/handle_layer.h"
#include "runtime/files/path_causes.h"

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
