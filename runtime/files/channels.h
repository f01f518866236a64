// Numbered file channels: open files bound to positive 32-bit numbers, text
// transfer (printed items, lines read back) and binary transfer (raw values at
// 1-based positions).
//
// Failures are numbered runtime errors. Every state-changing operation does
// nothing while an error is pending (channel_at_end excepted, as noted).
// Operations never release their string operands; the statement end does.
// File names: a backslash and a slash both separate directories; relative
// names resolve in the current directory. The handle layer below gathers
// writes and caches reads (handle_layer.h), invisibly: every read sees the
// bytes written before it, and every close and the end of the process write
// out what is held.
//
// Thread safety: program thread only, except channel_close_all from the exit
// sequence after the program thread has parked.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/files/handle_layer.h"
#include "runtime/files/path_causes.h"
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

// Opens the named file on a free channel number.
// - random, binary: read and write, the file created when missing and its
//   contents kept; when that is refused, read only, then write only (no
//   such fallback when an access code is given). Position 0.
// - input: read only, the file must exist (53 otherwise); a file whose first
//   byte is 26 is at its end at once.
// - output: write only, created when missing, emptied when not.
// - append: write only, created when missing; writing starts after the last
//   byte. Stored as output.
// Random channels get record_length 128 unless one is given (-1 counts as
// none). Errors: 5 for a record length of 0 or below -1 and for a mode,
// access or sharing code out of range; 52 for channel 0 or below; 55 for a
// bound number; from the OS 76 (a directory in the name missing), 70
// (refused, also an open that a lock of another channel forbids), 68 (device
// unavailable; every serial-port name "COMn:" well formed), 64 (malformed
// serial-port name), 53 (anything else). A failed open binds nothing.
void channel_open(byte_string* name, int32_t mode, int32_t access, int32_t sharing, int32_t channel,
                  int64_t record_length, bool record_length_given);

// Opens an existing file on a binary channel for reading only: the file is
// never created and write access is never asked for, so that a file read
// as input can come to no harm. Errors as channel_open; 53 for a file that
// does not exist.
void channel_open_for_reading(byte_string* name, int32_t channel);

// The name the next open reports and keeps for its channel, instead of the
// name it opens: the name the user gave for a file opened under another one
// (an output written under a temporary name). Taken by the next open
// (channel_open, an open of a temporary file) or channel_raise_open_error,
// failed or not; channel_open_for_reading takes it too and reports the
// name it is given.
void channel_show_next_open_as(const std::string& shown);

// Raises the runtime error that channel_open raises when the open of name
// fails with status (path_open_error: 76, 70, 68, 64, 53), with the cause
// that names the file (path_cause for use) by the name the user knows: the
// one channel_show_next_open_as gave, which it takes, else name. For a
// caller whose own step before an open fails (the target of a link looked
// up, a temporary file made), so that the report is the open's. Nothing
// else changes: no channel is bound or closed.
void channel_raise_open_error(handle_status status, const std::string& name, path_use use);

// Sends everything printed on an output channel from now on through a line
// filter (handle_filter_lines): the file holds each line as the filter
// rewrites it, the last one at the close. For a channel that has printed
// nothing yet; 52 for a channel not bound, 54 for one not in output mode.
void channel_filter_lines(int32_t channel, handle_line_filter filter);

// Closes a bound channel; an unbound number (0, negative) is no error.
void channel_close(int32_t channel);

// Closes a bound channel without writing out what the file layer still
// holds of its file: for a file about to be removed. Raises nothing.
void channel_close_discarding(int32_t channel);

// Whether the file bound to a channel can be positioned (a regular file, a
// block device, /dev/null), as transfers at positions need; false for one
// that takes its bytes only in order (a terminal, a pipe) and for a number
// not bound. Raises nothing.
bool channel_positionable(int32_t channel);

// The length in bytes of the file bound to a channel as the OS has it now,
// asked at once: a file another program changes meanwhile is seen as it is
// (channel_length gives what the file layer holds). What the file layer
// still holds to write is not counted. -1 when the number is not bound or
// the length cannot be told. Raises nothing.
int64_t channel_length_now(int32_t channel);

// Closes every bound channel in ascending order.
void channel_close_all();

// The smallest number from 1 up that is not bound. Not reserved.
int32_t channel_next_free();

// Deletes every file (not directory) that matches the pattern's last
// component, where "*" and "?" are wildcards, in the pattern's directory, in
// name order. Errors: 53 when nothing but directories matches or a delete
// fails for another reason; 55 when a delete is refused, and always for a
// file that is open on a channel. Files deleted before a failure stay deleted.
void delete_files(byte_string* pattern);

// Renames a file; never replaces an existing file and never renames one open
// on a channel. Errors: 53 old name missing, 75 refused (also an open file),
// 5 otherwise (new name exists, among others).
void rename_file(byte_string* old_name, byte_string* new_name);

// Text transfer.

// Prints one item on an output (or append) channel: the text, then one space
// with trailing_space, then with next_zone at least one space up to the next
// zone start (columns 1, 15, 29, ...), then with end_line the bytes 13 10.
// print_column follows every byte (13 resets it to 1, 10 leaves it). A
// negative channel does nothing; errors 52 channel 0 or unbound, 54 not an
// output channel, 75 no write access, and the transfer errors of a failed
// write (after which nothing more is written).
void channel_print(int32_t channel, byte_string* text, bool trailing_space, bool next_zone, bool end_line);

// Reads one line into target with string assignment (a fixed_string target
// is cut or padded with spaces).
// - input channel: the line ends at 13, 10, 13 10 or 10 13 (a pair is one
//   line end); byte 26 ends the file.
// - binary channel: the line ends at 10, one 13 right before it is dropped;
//   a lone 13 and byte 26 are line content.
// In both, a last line without line end is read in full, and after a line
// end one byte is looked at, so that end_flag is set when the file ends
// right after it. Errors: 52, 75 no read access, 54 another mode, 62 with no
// byte before the end (the target then becomes empty), transfer errors (the
// target then keeps its value).
void channel_read_line(int32_t channel, byte_string* target);

// -1 at end, 0 otherwise; does not look at a pending error. An input channel
// is at its end when its position is at or past the file length or end_flag
// is set; any other channel when end_flag is set. 52 (and 0) for a number
// not bound.
int32_t channel_at_end(int32_t channel);

// Binary transfer.
struct byte_region {
    void* address = nullptr;
    int32_t length = 0; // a negative length given to a builder becomes 0
};
// Fills the caller's record and returns it.
byte_region* byte_region_make(void* address, int32_t length, byte_region* record);
// A record from a store that is never freed (504 "Out of memory" ends the
// process when it cannot grow).
byte_region* byte_region_temp(void* address, int32_t length);

// Moves region->length bytes between memory and a binary or random channel,
// at a 1-based position when position_given (byte on a binary channel,
// record of record_length bytes on a random one), else at the current
// position. A get past the end fills the missing bytes with 0 and sets
// end_flag (no error); a complete get clears it. On a random channel a
// transfer shorter than the record leaves the position at the record's end.
// Errors: 52, 54 another mode, 75 no read (get) or write (put) access, 59 a
// region longer than the record, 63 a given position below 1, and the
// transfer errors: 258 invalid handle, 54 position out of reach, 5 negative
// position, 70 refused by the OS, 75 any other failure or a short write.
void channel_get(int32_t channel, int64_t position, const byte_region* region, bool position_given);
void channel_put(int32_t channel, int64_t position, const byte_region* region, bool position_given);

// The length in bytes of the file bound to a channel, what the file layer
// still holds to write included; -1 when the number is not bound or the
// length cannot be told. Raises nothing.
int64_t channel_length(int32_t channel);

// Unchecked forms for any mode: a 0-based offset (-1 the current position),
// a byte count (negative counts as 0). Only the binding and the access are
// checked. A short read zero-fills and sets end_flag; last_read_count gets
// the bytes read (0 after any error or while one is pending).
void channel_read_raw(int32_t channel, int32_t offset, void* destination, int32_t count);
void channel_write_raw(int32_t channel, int32_t offset, const void* source, int32_t count);
extern int32_t last_read_count;

// Held bytes: what the file layer can hand over or take in memory, with no
// transfer that could fail, for a caller that moves many small values and
// wants to do so without one operation each. What the caller then does with
// them is exactly what the operations would have done.

// Positions below are 1-based byte positions as for channel_get, or
// channel_here for the channel's own position.
inline constexpr int64_t channel_here = 0;

// The bytes a channel would read from its position on, as far as they are
// held in memory (the block used last) and, on an input channel, lie before
// the file's end: a view that stays valid until the next operation on a
// channel. Empty when none are held, the channel is not bound or cannot read
// in the mode given, or an error is pending.
struct channel_held_bytes {
    const uint8_t* bytes = nullptr;
    int32_t count = 0;  // bytes from the position on
    int32_t before = 0; // bytes the same block holds just before the position (bytes - before is its start)
};
channel_held_bytes channel_held_input(int32_t channel, int32_t mode);

// Where a line of an input channel ends in held bytes: the first 10, 13 or
// 26 among bytes[0 .. count), or count.
int32_t channel_input_line_end(const uint8_t* bytes, int32_t count);

// The bytes a get at the position would read, as far as one block kept of
// the file holds them from there (the block used last or any other in the
// cache): a view valid as above, empty when none are held.
channel_held_bytes channel_held(int32_t channel, int32_t mode, int64_t position);

// As reading count held bytes at the position would: the position moves
// over them and the end flag is cleared.
void channel_take_held(int32_t channel, int64_t position, int32_t count);

// Where bytes may be written at the position straight into memory,
// continuing the bytes the file layer holds for the channel within the room
// the OS has promised: no failure can follow from them. Empty when there is
// no such room, or the channel is not bound, has another mode than the one
// given, or an error is pending.
struct channel_room {
    uint8_t* bytes = nullptr;
    int32_t count = 0;
};
channel_room channel_write_room(int32_t channel, int32_t mode, int64_t position);

// The count bytes written at the room are the channel's next bytes: the
// position moves over them and, on an output channel, the print column
// follows them as it follows printed text.
void channel_wrote(int32_t channel, int64_t position, int32_t count);
