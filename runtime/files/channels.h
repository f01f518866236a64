// Numbered file channels: open files bound to positive 32-bit numbers, text
// transfer (printed items, lines read back) and binary transfer (raw values at
// 1-based positions).
//
// Failures are numbered runtime errors. Every state-changing operation does
// nothing while an error is pending (channel_at_end excepted, as noted).
// Operations never release their string operands; the statement end does.
//
// Thread safety: program thread only, except channel_close_all from the exit
// sequence after the program thread has parked.
#pragma once

#include <cstdint>

#include "runtime/strings/byte_string.h"

// Open-mode codes.
enum channel_mode_code : int32_t {
    mode_random_default = 0, // same as random
    mode_random = 1,
    mode_binary = 2,
    mode_input = 3,
    mode_output = 4,
    mode_append = 5, // stored as output once open
};

// Access codes: 0 the mode's default, 1 read and write, 2 read only, 3 write only.
// Sharing codes: 0 and 1 others may read and write, 2 neither, 3 write only, 4 read only.

void channel_open(byte_string* name, int32_t mode, int32_t access, int32_t sharing, int32_t channel,
                  int64_t record_length, bool record_length_given);
void channel_close(int32_t channel);
void channel_close_all();
int32_t channel_next_free();
void delete_files(byte_string* pattern);
void rename_file(byte_string* old_name, byte_string* new_name);

// Text transfer.
void channel_print(int32_t channel, byte_string* text, bool trailing_space, bool next_zone, bool end_line);
void channel_read_line(int32_t channel, byte_string* target);
int32_t channel_at_end(int32_t channel); // -1 at end, 0 otherwise; does not look at a pending error

// Binary transfer.
struct byte_region {
    void* address = nullptr;
    int32_t length = 0; // a negative length given to a builder becomes 0
};
byte_region* byte_region_make(void* address, int32_t length, byte_region* record);
byte_region* byte_region_temp(void* address, int32_t length);

void channel_get(int32_t channel, int64_t position, const byte_region* region, bool position_given);
void channel_put(int32_t channel, int64_t position, const byte_region* region, bool position_given);
void channel_read_raw(int32_t channel, int32_t offset, void* destination, int32_t count);
void channel_write_raw(int32_t channel, int32_t offset, const void* source, int32_t count);
extern int32_t last_read_count;
