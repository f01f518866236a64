// What the channel operations share inside runtime/files: the look-up of a
// channel number and the runtime errors of transfer failures.
#pragma once

#include <cstdint>

#include "runtime/files/handle_layer.h"

// The slot bound to a channel number, or -1 (also for 0 and negative numbers).
int32_t channel_slot_of(int32_t channel);

// Raises the runtime error of a failed read, write or seek: 258 invalid
// handle, 54 bad file mode (no access, position out of reach), 5 negative
// position, 70 permission denied, 75 for every other failure.
void channel_raise_transfer_error(handle_status status);

// The print column after printing length bytes from column: byte 13 returns
// to column 1, byte 10 leaves the column alone, every other byte moves it on.
int64_t channel_column_after(int64_t column, const uint8_t* bytes, int32_t length);
