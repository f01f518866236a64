// The handle layer: a table of open-file slots over the OS calls of
// handle_os.h. The channel logic above names channels; this layer names
// slots and never sees channel numbers except to record them.
//
// Its parts, one file each:
// - handle_slots.cpp: the slot table, opening and closing (serial-port
//   names refused), and the sharing of one file by several slots (their
//   locks, and what they may hold);
// - handle_transfers.cpp: reads, writes and their buffering, the line
//   filter's side of a slot, file lengths (declared in handle_transfers.h,
//   with the inline write);
// - handle_names.cpp: files by name (delete, rename, replace, look up,
//   links, unique names, directory lists);
// - handle_held.cpp: the views of held bytes for transfers done in memory;
// - handle_process_end.cpp: what the end of the process writes out.
//
// Positions are 0-based byte offsets. A transfer at handle_current_position
// starts at the slot's own position; any other position is sought first. Each
// read and write moves the slot's position over the bytes moved.
//
// Buffering. Writes are gathered in a buffer of the slot and reads are served
// from a small cache of blocks (handle_buffer.h), so that the converter's
// single values cost no OS call each. What the channels see is exactly what
// they would see without it: every read returns the bytes the file would
// hold had each write gone straight to the OS, and positions, end flags and
// file lengths are those of such a file. To keep that true:
// - a slot whose file another slot also has open keeps nothing (a second
//   open first writes out and forgets what the first held), and neither does
//   a slot on something other than a regular file;
// - a read on a slot first writes out its buffer; a write forgets its cached
//   blocks;
// - the buffer never holds bytes beyond the room the OS reports
//   (handle_os.room: file size limit, free space), so a write the OS must
//   refuse for want of room goes to the OS at once and fails where it would
//   fail without buffering;
// - every close writes out the buffers of all slots, and so does the end of
//   the process (a process_end hook, whichever way the process ends).
// A slot with a line filter (handle_filter_lines) is the exception: what it
// holds is text before the filter, not the file's bytes, and it goes out
// when the buffer is full and at the slot's own close, never for another's.
// A write the OS refuses without having announced it (an I/O error, space
// taken by another program since the room was asked) is reported by the
// operation that writes the buffer out: the next write on that slot that does
// not fit the buffer, a read on it, or a close (whose status the channel
// table raises as a transfer error). The bytes of
// that buffer are lost, as a failed write's bytes are. Files changed by
// other programs while open are not watched.
//
// Thread safety: program thread only, except handle_close from the exit
// sequence after the program thread has parked, and the end-of-process hook,
// which writes out only while no other thread can be inside this layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/handle_buffer.h"
#include "runtime/files/handle_filter.h"
#include "runtime/files/handle_os.h"

// One slot: an open file, with what the channels keep of it (mode,
// position, end flag, print column) and what this layer holds of its bytes.
struct handle_slot {
    int64_t os_handle = -1;
    int32_t channel = 0;       // the channel number bound to this slot
    uint8_t mode = 0;          // 1 random, 2 binary, 3 input, 4 output (append is stored as output)
    bool can_read = false;
    bool can_write = false;
    bool lock_read = false;    // other openers may not read the file
    bool lock_write = false;   // other openers may not write the file
    int64_t position = 0;
    bool end_flag = false;     // the last read came up short, or an input channel met byte 26
    int64_t print_column = 1;  // 1-based column of the next printed byte
    int64_t record_length = 0; // random mode: bytes per record
    handle_file_id file_id;    // which file, to keep deletes and conflicting opens away
    bool in_use = false;

    // Buffering (handle_buffer.h); the channel logic leaves these alone.
    bool regular = false;                  // a regular file: its bytes may be held here
    bool shared = false;                   // another slot has the same file open: nothing held
    int64_t os_size = 0;                   // the OS file length, as this slot last left or saw it
    handle_status held_failure = handle_ok; // a write-out failure not yet reported
    handle_write_buffer write_buffer;
    handle_block_cache* cache = nullptr;   // made on the first read
    handle_filter_state* filter = nullptr; // set by handle_filter_lines
};

inline constexpr int64_t handle_current_position = -1;

// Access bits and restriction bits of handle_open.
inline constexpr int32_t handle_access_read = 1;
inline constexpr int32_t handle_access_write = 2;
inline constexpr int32_t handle_lock_read = 1;
inline constexpr int32_t handle_lock_write = 2;

// Creation codes of handle_open.
enum handle_creation : int32_t {
    handle_open_existing = 0,         // the file must exist
    handle_open_or_create = 1,        // keep the contents of an existing file
    handle_open_create_empty = 2,     // open or create, then empty the file
    handle_open_create_fallback = 3,  // open or create; when refused, retry read only, then write only
};

inline bool handle_failed(handle_status status) { return status != handle_ok && status != handle_short_read; }

// --- Slots: open and close (handle_slots.cpp) ---

// Opens a file and takes a slot for it: the slot most recently released, or
// a new one. Serial-port names ("COM", digits not starting with 0, ":") are
// refused: a malformed one (no digits, more than six, a number above 255)
// as handle_bad_name, any other as handle_device_unavailable. Opening a file
// that another slot holds is refused (handle_access_refused) when either
// side's locks forbid the other's access. On failure no slot stays taken.
// On success the slot has the access and locks asked for (creation code 3
// may have fallen back to one access), position 0, end_flag clear.
handle_status handle_open(const std::string& name, int32_t access_bits, int32_t restriction_bits,
                          int32_t creation, int32_t* slot);

// Writes out the buffers of all slots (this one first), closes the OS handle
// and releases the slot; the slot is closed whatever the outcome. Returns the
// first failure to write out (the channel table raises it as the transfer
// error of a failed write). Nothing for a slot not in use.
handle_status handle_close(int32_t slot);

// Closes the OS handle and releases the slot without writing out what the
// slot still holds: for a file about to be removed. Nothing for a slot not
// in use; no failure is reported.
void handle_close_discarding(int32_t slot);

// --- Files by name (handle_names.cpp) ---

// The OS name of a file name given as bytes: the bytes before the first 0,
// with every backslash made a slash, so that both separate directories.
std::string handle_os_name(const uint8_t* bytes, int32_t length);

// Deletes a file by OS name. A file open in a slot is never deleted
// (handle_access_refused), whichever name reaches it.
handle_status handle_delete(const std::string& name);

// Renames by OS names. A file open in a slot is never renamed
// (handle_access_refused); an existing new_name is never replaced.
handle_status handle_rename(const std::string& old_name, const std::string& new_name);

// Renames old_name to new_name, replacing the file new_name names in one
// step (handle_os.replace). Refused (handle_access_refused) while either is
// open in a slot.
handle_status handle_replace(const std::string& old_name, const std::string& new_name);

// Looks a name up (handle_os.look_up).
handle_status handle_look_up(const std::string& name, bool follow_links, handle_name_info* info);

// The name under which the file a name reaches really is: symbolic links
// followed, each relative link read from the folder of the link, up to 40
// of them (more is a loop: handle_other_failure). A name that reaches no
// file (a new file, or a link to a file yet to be made) is the file to be
// made there.
handle_status handle_link_target(const std::string& name, std::string* target);

// Makes a new empty file by exclusive creation under a name made from the
// template (handle_os.make_unique): never an existing file.
handle_status handle_make_unique(std::string* name_template, int32_t suffix_length);

// The entries of a directory by OS name ("" is the current directory),
// sorted by name.
handle_status handle_list_directory(const std::string& directory, std::vector<handle_dir_entry>* entries);

// --- The slot table, positions, reads and writes ---

// The slot table as the inline functions below see it. Changed only by
// handle_open and handle_close (handle_slots.cpp).
struct handle_slot_table {
    handle_slot* slots = nullptr;
    int32_t count = 0;
};
inline handle_slot_table handle_table;

// The slot's record, or nullptr when the slot is not in use. Valid until the
// next handle_open.
inline handle_slot* handle_slot_at(int32_t slot) {
    if (slot < 0 || slot >= handle_table.count || !handle_table.slots[slot].in_use) return nullptr;
    return &handle_table.slots[slot];
}

// Moves the slot's position; nothing reaches the OS until the next transfer.
inline handle_status handle_seek(int32_t slot, int64_t position) {
    handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (position < 0) return handle_negative_position;
    s->position = position;
    return handle_ok;
}

// The slot's position; -1 for a slot not in use.
inline int64_t handle_position(int32_t slot) {
    const handle_slot* s = handle_slot_at(slot);
    return s == nullptr ? -1 : s->position;
}

// --- Held bytes (handle_held.cpp) ---

// Held bytes, for transfers done in memory (the channel operations of
// channel_held.cpp): a view of bytes the slot holds, which the caller reads
// or fills in place and then reports with handle_take_held or
// handle_wrote_held. A view stays valid until the next transfer, open or
// close on any slot. None of these goes to the OS.
struct handle_held_view {
    const uint8_t* bytes = nullptr; // the byte at the offset asked for
    int32_t count = 0;              // bytes held from there on; 0 when none
    int32_t before = 0;             // bytes the same block holds just before it
};

// The block the slot's cache used last, from offset on, while the slot
// holds no written bytes and no failure to write them out. None for a slot
// not in use or that cannot read, or an offset outside that block.
handle_held_view handle_held_recent(int32_t slot, int64_t offset);

// The cached block that holds offset, from offset on (its use counted as a
// read's), on the same terms.
handle_held_view handle_held_block(int32_t slot, int64_t offset);

// What a read of count held bytes at offset leaves: the position past them,
// the end flag clear. The slot must be in use and hold those bytes in one
// cached block (asserted).
void handle_take_held(int32_t slot, int64_t offset, int32_t count);

struct handle_room_view {
    uint8_t* bytes = nullptr;
    int32_t count = 0; // 0 when there is no room
};

// Where bytes written at offset continue the run the slot's write buffer
// holds, up to its limit (what handle_write would take in memory). No room
// for a slot not in use or that cannot write, while the buffer holds no run,
// or when offset is not where the run ends.
handle_room_view handle_held_room(int32_t slot, int64_t offset);

// The count bytes put at the room of offset are the file's next bytes: the
// run grows by them and the position moves past them. offset must be where
// the run ends and count must fit below its limit (asserted). Returns where
// the bytes lie.
const uint8_t* handle_wrote_held(int32_t slot, int64_t offset, int32_t count);
