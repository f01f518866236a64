// Held bytes: views of the blocks a channel keeps of its file and of the
// room left in its write buffer, for transfers done in memory.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/errors/errors.h"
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

file_channel* bound(int32_t channel) { return handle_slot(channel_slot_of(channel)); }

// The 0-based offset of a position (channel_here: the channel's own).
int64_t offset_of(const file_channel* s, int64_t position) {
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
    const file_channel* s = bound_in_mode(channel, mode);
    // read_end is 0 whenever the window is closed, and only a readable slot
    // ever opens it.
    if (s == nullptr || !s->can_read || s->position < s->read_start || s->position >= s->read_end) return {};
    int64_t end = s->read_end;
    if (mode == mode_input) {
        // An input channel ends at the file's length as the layer knows it.
        int64_t size = 0;
        if (handle_size(channel_slot_of(channel), &size) != handle_ok) return {};
        if (size < end) end = size;
        if (s->position >= end) return {};
    }
    return {s->read_bytes + (s->position - s->read_start), static_cast<int32_t>(end - s->position),
            static_cast<int32_t>(s->position - s->read_start)};
}

channel_held_bytes channel_held(int32_t channel, int32_t mode, int64_t position) {
    file_channel* s = bound_in_mode(channel, mode);
    if (s == nullptr || !s->can_read || position < channel_here) return {};
    const int64_t at = offset_of(s, position);
    if (at >= s->read_start && at < s->read_end)
        return {s->read_bytes + (at - s->read_start), static_cast<int32_t>(s->read_end - at),
                static_cast<int32_t>(at - s->read_start)};
    // A slot keeps blocks only while it holds no written bytes, and a block
    // read while other bytes were held would not be in the cache.
    if (s->cache == nullptr || s->write_buffer.length != 0 || s->held_failure != handle_ok) return {};
    int64_t start = 0;
    int32_t length = 0;
    const uint8_t* block = handle_cache_block(s->cache, at, &start, &length);
    if (block == nullptr) return {};
    return {block + (at - start), static_cast<int32_t>(start + length - at), static_cast<int32_t>(at - start)};
}

void channel_take_held(int32_t channel, int64_t position, int32_t count) {
    file_channel* s = bound(channel);
    s->position = offset_of(s, position) + count;
    s->end_flag = false;
}

channel_room channel_write_room(int32_t channel, int32_t mode, int64_t position) {
    file_channel* s = bound_in_mode(channel, mode);
    if (s == nullptr || !s->can_write || position < channel_here) return {};
    // The bytes continue the run held (only a writable slot holds one) and
    // stay below its limit: what handle_write would take in memory.
    const int64_t at = offset_of(s, position);
    const handle_write_buffer& buffer = s->write_buffer;
    if (buffer.length == 0 || at != buffer.start + buffer.length || at >= buffer.limit) return {};
    return {buffer.bytes + buffer.length, static_cast<int32_t>(buffer.limit - at)};
}

void channel_wrote(int32_t channel, int64_t position, int32_t count) {
    file_channel* s = bound(channel);
    handle_write_buffer& buffer = s->write_buffer;
    // Printing follows the column; binary transfers leave it alone.
    if (s->mode == mode_output)
        s->print_column = channel_column_after(s->print_column, buffer.bytes + buffer.length, count);
    s->position = offset_of(s, position) + count;
    buffer.length += count;
}
