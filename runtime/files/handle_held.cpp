// Held bytes: views of what a slot holds in memory (its read window, a
// cached block, the room left in its write buffer) for transfers done in
// place, and the report of what was done with them. None of this goes to
// the OS.
#include <cassert>

#include "runtime/files/handle_internal.h"

namespace {

// Whether the slot holds the bytes offset .. offset + count - 1 in its read
// window or in one cached block. Counts no use of a block.
[[maybe_unused]] bool held_in_memory(const handle_slot& s, int64_t offset, int32_t count) {
    if (offset >= s.read_start && offset + count <= s.read_end) return true;
    return s.cache != nullptr && handle_cache_holds(s.cache, offset, count);
}

} // namespace

handle_held_view handle_held_window(int32_t slot, int64_t offset) {
    const handle_slot* s = handle_slot_at(slot);
    // read_end is 0 whenever the window is closed, and only a readable slot
    // ever opens it.
    if (s == nullptr || !s->can_read || offset < s->read_start || offset >= s->read_end) return {};
    return {s->read_bytes + (offset - s->read_start), static_cast<int32_t>(s->read_end - offset),
            static_cast<int32_t>(offset - s->read_start)};
}

handle_held_view handle_held_block(int32_t slot, int64_t offset) {
    if (const handle_held_view window = handle_held_window(slot, offset); window.count > 0) return window;
    handle_slot* s = handle_slot_at(slot);
    // A slot keeps blocks only while it holds no written bytes, and a block
    // read while other bytes were held would not be in the cache.
    if (s == nullptr || !s->can_read || s->cache == nullptr || s->write_buffer.length != 0 ||
        s->held_failure != handle_ok)
        return {};
    int64_t start = 0;
    int32_t length = 0;
    const uint8_t* block = handle_cache_block(s->cache, offset, &start, &length);
    if (block == nullptr) return {};
    return {block + (offset - start), static_cast<int32_t>(start + length - offset),
            static_cast<int32_t>(offset - start)};
}

void handle_take_held(int32_t slot, int64_t offset, int32_t count) {
    handle_slot* s = handle_slot_at(slot);
    assert(s != nullptr && count >= 0 && (count == 0 || held_in_memory(*s, offset, count)));
    s->position = offset + count;
    s->end_flag = false;
}

handle_room_view handle_held_room(int32_t slot, int64_t offset) {
    handle_slot* s = handle_slot_at(slot);
    if (s == nullptr || !s->can_write) return {};
    // Only a writable slot holds a run, and only while nothing keeps it from
    // buffering (handle_write_any starts runs, settling empties them).
    handle_write_buffer& buffer = s->write_buffer;
    // A filtered slot's buffer holds its run from the start, empty or not.
    if ((buffer.length == 0 && s->filter == nullptr) || buffer.bytes == nullptr ||
        offset != buffer.start + buffer.length || offset >= buffer.limit)
        return {};
    return {buffer.bytes + buffer.length, static_cast<int32_t>(buffer.limit - offset)};
}

const uint8_t* handle_wrote_held(int32_t slot, int64_t offset, int32_t count) {
    handle_slot* s = handle_slot_at(slot);
    assert(s != nullptr && count >= 0);
    handle_write_buffer& buffer = s->write_buffer;
    assert(count == 0 || ((buffer.length > 0 || s->filter != nullptr) && offset == buffer.start + buffer.length &&
                          offset + count <= buffer.limit));
    const uint8_t* written = buffer.bytes + buffer.length;
    s->position = offset + count;
    buffer.length += count;
    return written;
}
