// Reads and writes on a slot and their buffering (handle_buffer.h): the
// write buffer, the block cache, the line filter's side of a slot, and file
// lengths as the buffered bytes make them.
#include "runtime/files/handle_transfers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "runtime/files/handle_internal.h"

namespace {

// A filtered slot's buffer handed over to its filter (last: the text ends
// here; the filter is finished). A line the filter leaves stays at the front
// of the buffer, in front of the text to come.
handle_status filter_out(handle_slot& s, bool last) {
    handle_filter_state& f = *s.filter;
    handle_write_buffer& buffer = s.write_buffer;
    handle_status status = handle_ok;
    int32_t kept = 0;
    if (buffer.length > 0 || last) status = handle_filter_hand_over(&f, buffer.bytes, buffer.length, last, &kept);
    if (kept > 0 && kept < buffer.length)
        std::memmove(buffer.bytes, buffer.bytes + (buffer.length - kept), static_cast<size_t>(kept));
    buffer.start += buffer.length - kept;
    buffer.length = kept;
    // Once a worker takes the text, larger hand-overs wake it less often.
    if (f.started)
        (void)handle_bytes_grow(&buffer.bytes, &f.buffer_capacity, handle_filter_worker_bytes,
                                handle_filter_worker_bytes);
    buffer.limit = buffer.start + f.buffer_capacity;
    if (last) {
        const handle_status finished = handle_filter_finish(&f);
        if (status == handle_ok) status = finished;
    }
    return status;
}

// A write on a filtered slot: into the buffer, which is handed over first
// when the bytes do not fit, and grows when they still do not (a line
// longer than the buffer).
handle_status write_filtered(handle_slot& s, const void* source, int32_t count) {
    handle_filter_state& f = *s.filter;
    handle_write_buffer& buffer = s.write_buffer;
    if (s.position != buffer.start + buffer.length) return handle_not_permitted;
    if (count > f.buffer_capacity - buffer.length) {
        if (const handle_status status = filter_out(s, false); status != handle_ok) return status;
        // The filter works with twice the text and more: the buffer stays
        // below a quarter of what it can take.
        if (!handle_bytes_grow(&buffer.bytes, &f.buffer_capacity, static_cast<int64_t>(buffer.length) + count,
                               INT32_MAX / 4))
            return handle_other_failure;
        buffer.limit = buffer.start + f.buffer_capacity;
    }
    std::memcpy(buffer.bytes + buffer.length, source, static_cast<size_t>(count));
    buffer.length += count;
    s.position += count;
    return handle_ok;
}

// The position up to which a buffer run starting at offset may hold bytes:
// its capacity, and no further than the OS promises to take.
int64_t buffer_limit(const handle_slot& s, int64_t offset) {
    int64_t room = 0;
    if (handle_os.room(s.os_handle, offset, &room) != handle_ok || room < 0) room = 0;
    return offset + std::min<int64_t>(room, handle_write_bytes);
}

// Reads through the slot's block cache: its buffer written out first, so
// that the blocks read hold every byte written.
handle_status read_buffered(handle_slot& s, void* destination, int32_t count, int32_t* got) {
    if (handle_status status = handle_write_out(s); status != handle_ok) return status;
    if (s.cache == nullptr) s.cache = new (std::nothrow) handle_block_cache;
    if (s.cache == nullptr) return handle_os.read_at(s.os_handle, s.position, destination, count, got);
    return handle_cache_read(s.os_handle, s.cache, s.position, static_cast<uint8_t*>(destination), count, got);
}

handle_status write_direct(handle_slot& s, const void* source, int32_t count) {
    int32_t written = 0;
    const handle_status status = handle_os.write_at(s.os_handle, s.position, source, count, &written);
    s.position += written;
    if (s.position > s.os_size) s.os_size = s.position;
    if (status != handle_ok) return status;
    return written < count ? handle_short_write : handle_ok;
}

} // namespace

handle_status handle_write_out(handle_slot& s, bool last) {
    if (s.filter != nullptr) return filter_out(s, last);
    int64_t written_end = 0;
    const handle_status status = handle_buffer_flush(s.os_handle, &s.write_buffer, &written_end);
    if (written_end > s.os_size) s.os_size = written_end;
    return status;
}

handle_status handle_write_out_all() {
    handle_status first = handle_ok;
    for (int32_t slot = 0; slot < handle_table.count; ++slot) {
        handle_slot& s = handle_table.slots[slot];
        // A filtered slot writes out when full and at its own close.
        if (!s.in_use || s.filter != nullptr) continue;
        handle_status status = handle_write_out(s);
        if (status == handle_ok) status = std::exchange(s.held_failure, handle_ok);
        if (first == handle_ok) first = status;
    }
    return first;
}

handle_status handle_read(int32_t slot, int64_t position, void* destination, int32_t count, int32_t* done) {
    *done = 0;
    handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (!s->can_read) return handle_not_permitted;
    if (position != handle_current_position) {
        if (position < 0) return handle_negative_position;
        s->position = position;
    }
    if (count <= 0) {
        s->end_flag = false;
        return handle_ok;
    }
    if (s->held_failure != handle_ok) return std::exchange(s->held_failure, handle_ok);
    int32_t got = 0;
    handle_status status = handle_buffered(*s) ? read_buffered(*s, destination, count, &got)
                                               : handle_os.read_at(s->os_handle, s->position, destination, count, &got);
    if (status != handle_ok) return status;
    s->position += got;
    *done = got;
    if (got < count) {
        // Short: the bytes that were there are in place, the rest reads as 0.
        std::memset(static_cast<uint8_t*>(destination) + got, 0, static_cast<size_t>(count - got));
        s->end_flag = true;
        return handle_short_read;
    }
    s->end_flag = false;
    return handle_ok;
}

handle_status handle_write_any(int32_t slot, int64_t position, const void* source, int32_t count) {
    handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (!s->can_write) return handle_not_permitted;
    if (position != handle_current_position) {
        if (position < 0) return handle_negative_position;
        s->position = position;
    }
    if (count <= 0) return handle_ok;
    if (s->held_failure != handle_ok) return std::exchange(s->held_failure, handle_ok);
    if (s->filter != nullptr) return write_filtered(*s, source, count);
    if (!handle_buffered(*s)) return write_direct(*s, source, count);

    if (s->cache != nullptr && s->cache->holds_any) handle_cache_forget(s->cache);
    if (handle_buffer_take(&s->write_buffer, s->position, source, count)) {
        s->position += count;
        return handle_ok;
    }
    // Not part of the run held: write that out and start a new run here,
    // unless the OS's room is too short for these bytes.
    if (handle_status status = handle_write_out(*s); status != handle_ok) return status;
    const int64_t limit = buffer_limit(*s, s->position);
    if (s->position + count > limit) return write_direct(*s, source, count);
    if (s->write_buffer.bytes == nullptr) {
        s->write_buffer.bytes = static_cast<uint8_t*>(std::malloc(handle_write_bytes));
        if (s->write_buffer.bytes == nullptr) return write_direct(*s, source, count);
    }
    handle_buffer_start(&s->write_buffer, s->position, limit, source, count);
    s->position += count;
    return handle_ok;
}

handle_status handle_filter_lines(int32_t slot, handle_line_filter filter) {
    handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (!s->can_write || s->filter != nullptr || s->write_buffer.length > 0) return handle_not_permitted;
    auto* state = new (std::nothrow) handle_filter_state;
    if (state == nullptr) return handle_other_failure;
    if (s->write_buffer.bytes == nullptr) s->write_buffer.bytes = static_cast<uint8_t*>(std::malloc(handle_write_bytes));
    if (s->write_buffer.bytes == nullptr) {
        delete state;
        return handle_other_failure;
    }
    state->filter = filter;
    state->buffer_capacity = handle_write_bytes;
    state->os_handle = s->os_handle;
    state->written_end = s->position;
    s->write_buffer.start = s->position;
    s->write_buffer.length = 0;
    s->write_buffer.limit = s->position + handle_write_bytes;
    s->filter = state;
    return handle_ok;
}

handle_status handle_size(int32_t slot, int64_t* size) {
    *size = 0;
    handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (s->filter != nullptr) {
        *size = s->write_buffer.start + s->write_buffer.length;
        return handle_ok;
    }
    if (!handle_buffered(*s)) return handle_os.size(s->os_handle, size);
    const handle_write_buffer& buffer = s->write_buffer;
    *size = std::max(s->os_size, buffer.length > 0 ? buffer.start + buffer.length : 0);
    return handle_ok;
}

handle_status handle_size_now(int32_t slot, int64_t* size) {
    *size = 0;
    const handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return handle_invalid_slot;
    return handle_os.size(s->os_handle, size);
}

handle_status handle_positionable(int32_t slot, bool* can) {
    *can = false;
    const handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return handle_invalid_slot;
    return handle_os.positionable(s->os_handle, can);
}
