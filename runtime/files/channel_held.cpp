// Held bytes: views of the blocks a channel keeps of its file and of the
// room left in its write buffer, for transfers done in memory. The handle
// layer gives the views and takes the report of what was done with them.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/errors/errors.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_transfers.h"

namespace {

// The slot record of a bound channel in the mode given, or nullptr.
handle_slot* bound_in_mode(int32_t channel, int32_t mode) {
    if (error_is_pending()) return nullptr;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) return nullptr;
    handle_slot* s = handle_slot_at(slot);
    return s->mode == mode ? s : nullptr;
}

handle_slot* bound(int32_t channel) { return handle_slot_at(channel_slot_of(channel)); }

channel_held_bytes held_bytes(const handle_held_view& view) { return {view.bytes, view.count, view.before}; }

// The 0-based offset of a position (channel_here: the channel's own).
int64_t offset_of(const handle_slot* s, int64_t position) {
    return position == channel_here ? s->position : position - 1;
}

// The first byte below 32 among bytes[0 .. count), or count. Every byte that
// may end an input line (10, 13, 26) is one, and text rarely has others, so
// this finds line ends sixteen bytes at a time.
int32_t first_control_byte(const uint8_t* bytes, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i highest = _mm_set1_epi8(31);
    for (; i + 16 <= count; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // A byte is at most 31 when the larger of it and 31 is 31.
        const int below = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(chunk, highest), highest));
        if (below != 0) return i + __builtin_ctz(static_cast<unsigned>(below));
    }
#endif
    for (; i < count; ++i)
        if (bytes[i] < 32) return i;
    return count;
}

bool is_input_line_end(uint8_t byte) { return byte == 13 || byte == 10 || byte == 26; }

} // namespace

int32_t channel_input_line_end(const uint8_t* bytes, int32_t count) {
    int32_t end = first_control_byte(bytes, count);
    while (end < count && !is_input_line_end(bytes[end]))
        end += 1 + first_control_byte(bytes + end + 1, count - end - 1);
    return end;
}

channel_held_bytes channel_held_input(int32_t channel, int32_t mode) {
    const handle_slot* s = bound_in_mode(channel, mode);
    if (s == nullptr || !s->can_read) return {};
    handle_held_view view = handle_held_recent(channel_slot_of(channel), s->position);
    if (view.count == 0) return {};
    if (mode == mode_input) {
        // An input channel ends at the file's length as the layer knows it.
        int64_t size = 0;
        if (handle_size(channel_slot_of(channel), &size) != handle_ok) return {};
        if (s->position >= size) return {};
        if (size - s->position < view.count) view.count = static_cast<int32_t>(size - s->position);
    }
    return held_bytes(view);
}

channel_held_bytes channel_held(int32_t channel, int32_t mode, int64_t position) {
    handle_slot* s = bound_in_mode(channel, mode);
    if (s == nullptr || !s->can_read || position < channel_here) return {};
    return held_bytes(handle_held_block(channel_slot_of(channel), offset_of(s, position)));
}

void channel_take_held(int32_t channel, int64_t position, int32_t count) {
    const handle_slot* s = bound(channel);
    handle_take_held(channel_slot_of(channel), offset_of(s, position), count);
}

channel_room channel_write_room(int32_t channel, int32_t mode, int64_t position) {
    handle_slot* s = bound_in_mode(channel, mode);
    if (s == nullptr || !s->can_write || position < channel_here) return {};
    const handle_room_view room = handle_held_room(channel_slot_of(channel), offset_of(s, position));
    return {room.bytes, room.count};
}

void channel_wrote(int32_t channel, int64_t position, int32_t count) {
    handle_slot* s = bound(channel);
    const uint8_t* written = handle_wrote_held(channel_slot_of(channel), offset_of(s, position), count);
    // Printing follows the column; binary transfers leave it alone.
    if (s->mode == mode_output) s->print_column = channel_column_after(s->print_column, written, count);
}
