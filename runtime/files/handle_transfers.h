// Reads and writes on the slots of the handle layer (handle_layer.h), their
// buffering and the file lengths it makes: the part of the layer that
// handle_transfers.cpp defines. The usual read and write are here too, the
// write inline for its usual case, bytes that continue the run the slot's
// write buffer holds: that case costs a copy and no call.
//
// Thread safety: as the handle layer's (handle_layer.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/files/handle_buffer.h"
#include "runtime/files/handle_filter.h"
#include "runtime/files/handle_layer.h"
#include "runtime/files/handle_os.h"

// Writes out the buffers of all slots. Returns the first failure.
handle_status handle_write_out_all();

// From now on the slot's writes reach its file through the filter, for a
// slot that can write and has written nothing. The filter is handed text
// as written and writes to out what the file is to hold for every line of
// it that is complete; with last, the text ends the file and a line without
// a line end is complete too. *taken gets the bytes of the lines it did
// (line ends included). out has room for twice length and
// handle_filter_spare bytes more. It may be called on another thread
// (handle_filter.h).
//
// Such a slot only writes on where its text ends (a write elsewhere is
// refused with handle_not_permitted) and is never read; positions and the
// length it reports are those of the text as written, before the filter.
// The text is handed over when the buffer is full and at the close, which
// hands over the last line; a failure is reported by a later hand-over or
// the close. Every slot, on every kind of file, buffers so.
handle_status handle_filter_lines(int32_t slot, handle_line_filter filter);

handle_status handle_size(int32_t slot, int64_t* size);
// The size of the open file as the OS tells it now, whatever the layer
// holds or believes of it: a file cut or grown by another program since
// shows its new size.
handle_status handle_size_now(int32_t slot, int64_t* size);
// Whether the open file can be positioned (a regular file, a block device,
// /dev/null) rather than take its bytes only in order (a terminal, a pipe).
handle_status handle_positionable(int32_t slot, bool* can);

// The general write behind handle_write.
handle_status handle_write_any(int32_t slot, int64_t position, const void* source, int32_t count);

// Reads count bytes (a negative count is 0). All delivered: handle_ok,
// end_flag cleared. Fewer: handle_short_read, the rest of destination set to
// 0, end_flag set. *done gets the bytes delivered (0 on failure). A slot
// that may hold bytes reads through its block cache.
handle_status handle_read(int32_t slot, int64_t position, void* destination, int32_t count, int32_t* done);

// Writes count bytes (a negative count is 0); handle_short_write when the OS
// took fewer, the position then having moved over those it took. A failure
// may also be one of writing out bytes buffered before (handle_layer.h).
//
// Inline for the usual case, bytes that continue the buffered run.
inline handle_status handle_write(int32_t slot, int64_t position, const void* source, int32_t count) {
    if (slot >= 0 && slot < handle_table.count) {
        handle_slot& s = handle_table.slots[slot];
        handle_write_buffer& buffer = s.write_buffer;
        const int64_t at = position == handle_current_position ? s.position : position;
        // Only an open, writable, unshared slot without a held failure ever
        // holds bytes (handle_write_any starts runs, settling empties them).
        if (count > 0 && buffer.length > 0 && at == buffer.start + buffer.length && at + count <= buffer.limit) {
            std::memcpy(buffer.bytes + buffer.length, source, static_cast<size_t>(count));
            buffer.length += count;
            s.position = at + count;
            return handle_ok;
        }
    }
    return handle_write_any(slot, position, source, count);
}
