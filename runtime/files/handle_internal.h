// What the files of the handle layer share among themselves, beside their
// public header handle_layer.h. Nothing outside the handle layer includes
// this.
#pragma once

#include <string>

#include "runtime/files/handle_layer.h"
#include "runtime/files/handle_transfers.h"

// Slots and sharing (handle_slots.cpp).

// Another opener is about to reach the file: every slot that holds it writes
// out and forgets what it holds, and keeps nothing from now on. A failure to
// write out stays with that slot until its next transfer or close.
void handle_settle_file(const handle_file_id& id);

// Whether a slot in use has open the file that name reaches.
bool handle_name_is_open(const std::string& name);

// Transfers and buffering (handle_transfers.cpp).

// Whether the slot may hold bytes of its file: a regular file no other slot
// has open.
inline bool handle_buffered(const handle_slot& s) { return s.regular && !s.shared; }

// Writes out the slot's buffer; the file length follows what the OS took.
// A filtered slot hands its buffer to its filter instead (last: the text
// ends here and the filter is finished).
handle_status handle_write_out(handle_slot& s, bool last = false);

// The end of the process (handle_process_end.cpp).

// Called by every open that succeeds: from then on the end of the process
// writes out what the slots hold, and the calling thread is the one that
// owns the slots.
void handle_watch_process_end();
