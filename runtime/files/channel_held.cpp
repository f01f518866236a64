// Held bytes: views of the block a channel read last and of the room left in
// its write buffer, for transfers done in memory.
#include "runtime/control/errors.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channels.h"

namespace {

// The slot record of a bound channel in the mode given, or nullptr.
file_channel* bound_in_mode(int32_t channel, int32_t mode) {
    if (error_is_pending()) return nullptr;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) return nullptr;
    file_channel* s = handle_slot(slot);
    return s->mode == mode ? s : nullptr;
}

} // namespace

channel_held_bytes channel_held_input(int32_t channel, int32_t mode) {
    const file_channel* s = bound_in_mode(channel, mode);
    // read_end is 0 whenever the window is closed, and only a readable slot
    // ever opens it.
    if (s == nullptr || !s->can_read || s->position < s->read_start || s->position >= s->read_end) return {};
    return {s->read_bytes + (s->position - s->read_start), static_cast<int32_t>(s->read_end - s->position)};
}

void channel_take_held(int32_t channel, int32_t count) {
    file_channel* s = handle_slot(channel_slot_of(channel));
    s->position += count;
    s->end_flag = false;
}

uint8_t* channel_write_room(int32_t channel, int32_t mode, int32_t count) {
    file_channel* s = bound_in_mode(channel, mode);
    if (s == nullptr || !s->can_write) return nullptr;
    // The bytes continue the run held (only a writable slot holds one) and
    // stay below its limit: what handle_write would take in memory.
    const handle_write_buffer& buffer = s->write_buffer;
    if (buffer.length == 0 || s->position != buffer.start + buffer.length || s->position + count > buffer.limit)
        return nullptr;
    return buffer.bytes + buffer.length;
}

void channel_wrote(int32_t channel, int32_t count) {
    file_channel* s = handle_slot(channel_slot_of(channel));
    handle_write_buffer& buffer = s->write_buffer;
    s->print_column = channel_column_after(s->print_column, buffer.bytes + buffer.length, count);
    buffer.length += count;
    s->position += count;
}
