// The record statements' bytes in the memory the file layer holds.
#include "converter/record_io_held.h"

#include <cstring>

#include "converter/converter_state.h"
#include "converter/output_put.h"
#include "converter/record_own_lines.h"
#include "runtime/files/channels.h"


// mark_ is the string temporaries height at construction, which end_statement asserts statements
// never exceed; the previous put taker is kept in put_before_ for the destructor to restore.
record_io_held::record_io_held()
    : mark_(string_temporaries_height()), put_before_(output_put_take({this, put_record_bytes})) {}

record_io_held::~record_io_held() {
    // Everything held in memory reaches the file layer before the previous taker gets the puts
    // back.
    sync();
    output_put_take(put_before_);
}

const uint8_t* record_io_held::viewed(int64_t position, int32_t count) {
    // A held view serves the read when it covers [position, position + count).
    for (const held_view& v : views_)
        if (position >= v.first && position + count <= v.end) return v.bytes + (position - v.first);
    // bytes.before counts the held bytes before position, so a view covers the whole block: for
    // position 100, before 20 and count 50, it spans 80 to 150 and its pointer steps back 20
    // bytes.
    const channel_held_bytes bytes = channel_held(ply_input_channel, mode_binary, position);
    // Fewer than count bytes held means no view is replaced and the caller goes through the
    // channel operations.
    if (bytes.count < count) return nullptr;
    // The view made longest ago makes way.
    next_view_ = (next_view_ + 1) % record_io_views;
    views_[next_view_] = {position - bytes.before, position + bytes.count, bytes.bytes - bytes.before};
    return bytes.bytes;
}

void record_io_held::get_slowly(double position, void* bytes, int32_t count) {
    if (error_is_pending()) return;
    int64_t at = 0;
    if (whole_position(position, &at)) {
        if (const uint8_t* from = viewed(at, count)) {
            std::memcpy(bytes, from, static_cast<size_t>(count));
            // Only the last read done in memory is kept; sync tells the file layer of it.
            taken_at_ = at;
            taken_count_ = count;
            return;
        }
    }
    // by_channels syncs first, so the channel read sees what memory already did.
    by_channels([&] { record_io_channels{}.get(position, bytes, count); });
}

void record_io_held::put_stl_slowly(double position, const void* bytes, int32_t count) {
    if (error_is_pending()) return;
    int64_t at = 0;
    // stl_room_at may hand over the current room and take a new one at at before the copy.
    if (whole_position(position, &at) && stl_room_at(at, count)) {
        std::memcpy(stl_.bytes + stl_.used, bytes, static_cast<size_t>(count));
        stl_.used += count;
        return;
    }
    by_channels([&] { record_io_channels{}.put_stl(position, bytes, count); });
}

bool record_io_held::new_stl_room(int64_t at, int32_t count) {
    const int32_t channel = output_chosen.facets->channel;
    // The old room's bytes are reported written before room at the new position is asked for.
    if (stl_.open && stl_.used > 0) channel_wrote(channel, stl_.start, stl_.used);
    const channel_room given = channel_write_room(channel, mode_binary, at);
    // A room is open only when the file layer gave some bytes; it serves this put only when count
    // fits in it whole.
    stl_ = {given.bytes, given.count, 0, at, given.count > 0};
    return stl_.open && count <= stl_.count;
}

bool record_io_held::text_fits(int32_t text, int32_t count) {
    if (error_is_pending()) return false;
    held_room& r = texts_[text];
    if (!r.open) {
        // A text room opens on first use at the channel's own position, so its start stays 0.
        const channel_room given = channel_write_room(text_channel(text), mode_output, channel_here);
        r = {given.bytes, given.count, 0, 0, given.count > 0};
    }
    return r.used + count <= r.count;
}

void record_io_held::text_put(int32_t text, const char* bytes, int32_t count) {
    // Short texts move as 16 bytes when 16 are free; otherwise the plain copy relies on the
    // caller's text_fits.
    if (count <= 16 && text_put_short(text, bytes, count)) return;
    held_room& r = texts_[text];
    std::memcpy(r.bytes + r.used, bytes, static_cast<size_t>(count));
    r.used += count;
}

int32_t record_io_held::make_line(int32_t (*text)(char*)) {
    line_length_ = text(line_);
    // A length of -1 (no line) stays -1; a 20-byte line becomes 22 with CR LF.
    if (line_length_ >= 0) {
        line_[line_length_] = 13;
        line_[line_length_ + 1] = 10;
        line_length_ += 2;
    }
    return line_length_;
}

void record_io_held::print_record_line_slowly(int32_t text, int32_t n, void (*print)(int32_t channel)) {
    // With no line (n < 0) the print goes through the channel operations, which handle that case
    // themselves.
    if (n >= 0 && text_fits(text, n)) {
        text_put(text, line_, n);
        return;
    }
    if (error_is_pending()) return;
    by_channels([&] { print(text_channel(text)); });
}

void record_io_held::print_extra_line(int32_t text) {
    if (own_line(text)) {
        // The shared vertex line is forgotten after the last text writer, so the next record makes
        // a fresh one.
        if (text == output_chosen.text_count - 1) line_length_ = -1;
        return print_own_extra_line(text);
    }
    print_record_line<text_extra_line_text, text_print_extra_line>(text);
}

void record_io_held::print_facet() {
    by_channels([] { record_print_facet(); });
}

namespace {

// Whether a writer's line or record of a vertex (list -1) or of a list's
// entry reads the PLY file in this conversion.
bool reads_ply(const output_writer& writer, int32_t list) {
    // A writer without record_reads_ply is taken to never read the PLY file.
    return writer.record_reads_ply != nullptr && writer.record_reads_ply(list);
}

} // namespace

void record_io_held::print_own_vertex_line(int32_t text) {
    const output_writer& writer = *output_chosen.text[text];
    if (reads_ply(writer, -1)) return by_channels([&] { record_print_own_vertex_line(writer); });
    if (writer.put_vertex != nullptr) return writer.put_vertex();
    // Two bytes past the longest text leave room for the CR LF that put_own_line adds.
    char line[output_line_text_most + 2];
    put_own_line(text, line, writer.vertex_text(line), true, [&] { record_print_own_vertex_line(writer); });
}

void record_io_held::print_own_corner(int32_t text, int32_t index) {
    const output_writer& writer = *output_chosen.text[text];
    if (writer.put_vertex != nullptr) return writer.put_corner(index);
    char line[output_line_text_most + 2];
    // Corner items are not ended: they go on one line.
    put_own_line(text, line, writer.corner_text(index, line), false, [&] { record_print_own_corner(writer, index); });
}

void record_io_held::print_own_face_end(int32_t text) {
    const output_writer& writer = *output_chosen.text[text];
    if (writer.put_vertex != nullptr) return writer.put_face_end();
    char line[output_line_text_most + 2];
    put_own_line(text, line, writer.face_end_text(line), true, [&] { record_print_own_face_end(writer); });
}

void record_io_held::print_own_extra_line(int32_t text) {
    const output_writer& writer = *output_chosen.text[text];
    const output_list list = converter.extra_list;
    if (reads_ply(writer, list)) return by_channels([&] { record_print_own_extra_line(writer); });
    if (writer.put_vertex != nullptr) return writer.put_list_entry(list);
    char line[output_line_text_most + 2];
    put_own_line(text, line, writer.list_entry_text(list, line), true, [&] { record_print_own_extra_line(writer); });
}

void record_io_held::put_record_bytes(void* self, int32_t channel, int64_t position, const void* bytes,
                                      int32_t count) {
    record_io_held& io = *static_cast<record_io_held*>(self);
    int32_t text = 0;
    while (text < output_chosen.text_count - 1 && text_channel(text) != channel) ++text;
    held_room& r = io.texts_[text];
    // Fast path: the put continues the open room at exactly its next position and fits.
    if (error_state.error_pending == 0 && r.open && position == r.start + r.used && r.used + count <= r.count) {
        std::memcpy(r.bytes + r.used, bytes, static_cast<size_t>(count));
        r.used += count;
        return;
    }
    io.put_record_bytes_slowly(text, position, bytes, count);
}

void record_io_held::put_record_bytes_slowly(int32_t text, int64_t position, const void* bytes, int32_t count) {
    if (error_is_pending()) return;
    const int32_t channel = text_channel(text);
    held_room& r = texts_[text];
    // Positions below 1 never get a room; they go to output_put through the channels.
    if (position >= 1) {
        if (r.open && r.used > 0) channel_wrote(channel, r.start, r.used);
        const channel_room given = channel_write_room(channel, mode_binary, position);
        r = {given.bytes, given.count, 0, position, given.count > 0};
        // A put larger than the new room goes through the channel operations; the room stays open
        // for later puts.
        if (r.open && count <= r.count) {
            std::memcpy(r.bytes, bytes, static_cast<size_t>(count));
            r.used = count;
            return;
        }
    }
    by_channels([&] { output_put(channel, position, bytes, count); });
}

void record_io_held::make_item(int32_t index) { item_length_ = text_corner_item(index, item_); }

void record_io_held::print_item_slowly(int32_t text, int32_t index, int32_t n) {
    if (text_fits(text, n)) return text_put(text, item_, n);
    if (error_is_pending()) return;
    by_channels([&] { text_print_corner(text_channel(text), index); });
}

void record_io_held::print_face_end(int32_t text) {
    if (own_line(text)) return print_own_face_end(text);
    // The fixed face-end text goes into the room when it fits.
    if (text_fits(text, text_face_end_length)) return text_put(text, text_face_end_text, text_face_end_length);
    if (error_is_pending()) return;
    by_channels([&] { text_print_face_end(text_channel(text)); });
}

void record_io_held::sync() {
    // The last read done in memory is told to the file layer, then forgotten.
    if (taken_count_ > 0) channel_take_held(ply_input_channel, taken_at_, taken_count_);
    taken_count_ = 0;
    for (int32_t k = 0; k < output_chosen.text_count; ++k) {
        held_room& r = texts_[k];
        // A room of a writer of records starts at its position in the file.
        if (r.open && r.used > 0) channel_wrote(text_channel(k), r.start == 0 ? channel_here : r.start, r.used);
        r = {};
    }
    if (stl_.open && stl_.used > 0) channel_wrote(output_chosen.facets->channel, stl_.start, stl_.used);
    stl_ = {};
    // Views are cleared so that none outlives the hand-over to the file layer.
    for (held_view& v : views_) v = {};
}
