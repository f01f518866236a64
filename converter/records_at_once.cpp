// Records in one go: values read from the blocks channel 12 holds, text
// lines and the STL facet written into the room channels 13, 14 and 15 hold.
#include "converter/records_at_once.h"

#include <cmath>
#include <cstring>

#include "converter/converter_state.h"
#include "converter/facet_math.h"
#include "converter/vertex_line.h"
#include "runtime/control/errors.h"
#include "runtime/control/run_state.h"
#include "runtime/files/channels.h"
#include "runtime/strings/number_text.h"

namespace {

// Positions up to here are whole numbers that every step of the statements'
// arithmetic (additions of a few bytes, in extended precision, stored as
// float64) keeps exact.
constexpr double largest_exact_position = 4503599627370496.0; // 2^52

// Nothing may be waiting to be seen at a statement end.
bool nothing_waits() {
    // Relaxed: an event set meanwhile is seen at the next statement end.
    return converter.at_once && run_state.event_pending.load(std::memory_order_relaxed) == 0 && !error_is_pending();
}

// A position the statements would use as the exact whole number it holds.
bool exact_position(double position, int64_t* whole) {
    if (!(position >= 1 && position <= largest_exact_position) || position != std::floor(position)) return false;
    *whole = static_cast<int64_t>(position);
    return true;
}

// The corner as a printed number item: its number text and the item's
// space, then ", ". Returns the bytes written.
int32_t corner_item(int32_t index, char* out) {
    int32_t n = number_text_int32_to(index, out);
    out[n++] = ' ';
    out[n++] = ',';
    out[n++] = ' ';
    return n;
}

float float_at(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The PLY file's bytes held in memory, remembered by the block they lie in,
// so that the next look into the same block (the next record, a corner near
// the last one) asks the file layer nothing. The blocks stay where they are
// while records are taken: nothing is read or written out meanwhile.
struct held_block {
    int64_t first = 0; // 1-based position of bytes[0]
    int64_t end = 0;   // 1-based position after the last byte
    const uint8_t* bytes = nullptr;

    // The count bytes at a 1-based position, or nullptr when no block holds
    // them all.
    const uint8_t* at(int64_t position, int32_t count) {
        if (position >= first && position + count <= end) return bytes + (position - first);
        const channel_held_bytes held = channel_held(12, mode_binary, position);
        if (held.count < count) return nullptr;
        first = position - held.before;
        end = position + held.count;
        bytes = held.bytes - held.before;
        return held.bytes;
    }
};

// What the text channels and the STL channel hold room for, and how much of
// it the records taken have filled. Nothing is written out or read while
// records are taken, so the rooms stay where they are until committed.
struct output_rooms {
    channel_room vrml, inventor, stl;
    int32_t text_used = 0; // the same on both text channels
    int32_t stl_used = 0;

    // The line and its end on both text channels; false when it does not fit.
    bool print_both(const char* text, int32_t length) {
        if (text_used + length + 2 > vrml.count || text_used + length + 2 > inventor.count) return false;
        for (uint8_t* room : {vrml.bytes + text_used, inventor.bytes + text_used}) {
            std::memcpy(room, text, static_cast<size_t>(length));
            room[length] = 13;
            room[length + 1] = 10;
        }
        text_used += length + 2;
        return true;
    }

    // The channels move over what was written.
    void commit(int64_t stl_at) const {
        channel_wrote(13, channel_here, text_used);
        channel_wrote(14, channel_here, text_used);
        if (stl_used > 0) channel_wrote(15, stl_at, stl_used);
    }
};

} // namespace

int64_t vertex_records_at_once(int64_t most) {
    converter_state& s = converter;
    int64_t position = 0;
    if (!nothing_waits() || !exact_position(s.read_position, &position)) return 0;
    output_rooms rooms;
    rooms.vrml = channel_write_room(13, mode_output, channel_here);
    rooms.inventor = channel_write_room(14, mode_output, channel_here);
    held_block records;
    const uint8_t* record = nullptr;
    int64_t taken = 0;
    // Relaxed: an event set meanwhile is seen at the next statement end.
    while (taken < most && run_state.event_pending.load(std::memory_order_relaxed) == 0 &&
           position <= static_cast<int64_t>(largest_exact_position)) {
        const uint8_t* const held = records.at(position, vertex_record_bytes);
        if (held == nullptr) break;
        const float x = float_at(held), y = float_at(held + 4), z = float_at(held + 8);
        // A value that is not a finite number stops the template with an error.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) break;
        char line[vertex_line_max];
        if (!rooms.print_both(line, vertex_line_text(x, y, z, line))) break;
        record = held;
        position += vertex_record_bytes;
        ++taken;
    }
    if (taken == 0) return 0;
    rooms.commit(0);

    // 197-205 of the last record: three reads at the read position, each
    // value kept.
    channel_take_held(12, position - 4, 4);
    std::memcpy(&s.vertex_x, record, 4);
    std::memcpy(&s.vertex_y, record + 4, 4);
    std::memcpy(&s.vertex_z, record + 8, 4);
    std::memcpy(&s.transfer_value, record + 8, 4);
    s.read_position = static_cast<double>(position);
    return taken;
}

int64_t face_records_at_once(int64_t most) {
    converter_state& s = converter;
    // The corners' positions are checked one by one below, the first vertex
    // position with them.
    int64_t position = 0, stl_start = 0;
    if (!nothing_waits() || !exact_position(s.read_position, &position) || !exact_position(s.stl_position, &stl_start))
        return 0;
    output_rooms rooms;
    rooms.vrml = channel_write_room(13, mode_output, channel_here);
    rooms.inventor = channel_write_room(14, mode_output, channel_here);
    rooms.stl = channel_write_room(15, mode_binary, stl_start);
    double corner_vertex[3] = {s.corner_vertex_1, s.corner_vertex_2, s.corner_vertex_3};
    int64_t corner_at[3] = {};
    const uint8_t* last_indices = nullptr;
    int32_t corners = 0;
    float* const v = s.facet_values;
    float facet[13];
    std::memcpy(facet, v, sizeof facet);
    held_block records, vertices; // the face records read in turn; the corners looked up
    int64_t taken = 0;
    // Relaxed: an event set meanwhile is seen at the next statement end.
    while (taken < most && run_state.event_pending.load(std::memory_order_relaxed) == 0 &&
           position <= static_cast<int64_t>(largest_exact_position) - 1024 &&
           stl_start + rooms.stl_used <= static_cast<int64_t>(largest_exact_position) - 50) {
        // 229-241: the count byte, then one index per corner; the first three
        // give the facet's corners, the others keep theirs from faces before.
        const uint8_t* const count_byte = records.at(position, 1);
        if (count_byte == nullptr) break;
        const int32_t count = *count_byte;
        const uint8_t* const indices = count > 0 ? records.at(position + 1, 4 * count) : count_byte + 1;
        if (indices == nullptr) break;
        double face_vertex[3] = {corner_vertex[0], corner_vertex[1], corner_vertex[2]};
        for (int32_t k = 0; k < count && k < 3; ++k) {
            int32_t index;
            std::memcpy(&index, indices + 4 * k, 4);
            face_vertex[k] = facet_corner_vertex(index);
        }

        // 247-275: each corner's record looked up again, 12 bytes from its start.
        const uint8_t* corner_record[3];
        int64_t face_corner_at[3];
        bool held_all = true;
        for (int32_t k = 0; k < 3 && held_all; ++k) {
            held_all = exact_position(facet_vertex_position(face_vertex[k], s.first_vertex_position),
                                      &face_corner_at[k]);
            if (!held_all) break;
            corner_record[k] = vertices.at(face_corner_at[k], vertex_record_bytes);
            held_all = corner_record[k] != nullptr;
        }
        if (!held_all || rooms.stl_used + 50 > rooms.stl.count) break;

        // 237-244: the face line, the same on both text channels.
        char line[255 * (number_text_int32_longest + 3) + 3];
        int32_t length = 0;
        for (int32_t k = 0; k < count; ++k) {
            int32_t index;
            std::memcpy(&index, indices + 4 * k, 4);
            length += corner_item(index, line + length);
        }
        std::memcpy(line + length, "-1,", 3);
        length += 3;
        if (!rooms.print_both(line, length)) break;

        // 253-289: the corners' values, the normal, and the facet.
        for (int32_t k = 0; k < 3; ++k) std::memcpy(&facet[4 + 3 * k], corner_record[k], 12);
        const float d = facet_difference(facet[4], facet[10]), e = facet_difference(facet[5], facet[11]),
                    f = facet_difference(facet[6], facet[12]), g = facet_difference(facet[7], facet[10]),
                    h = facet_difference(facet[8], facet[11]), l = facet_difference(facet[9], facet[12]);
        facet[1] = facet_cross_term(e, l, h, f);
        facet[2] = facet_cross_term(f, g, d, l);
        facet[3] = facet_cross_term(d, h, e, g);
        uint8_t* const out = rooms.stl.bytes + rooms.stl_used;
        std::memcpy(out, &facet[1], 48);
        out[48] = 0;
        out[49] = 0;
        rooms.stl_used += 50;

        for (int32_t k = 0; k < 3; ++k) {
            corner_vertex[k] = face_vertex[k];
            corner_at[k] = face_corner_at[k];
        }
        corners = count;
        if (count > 0) last_indices = indices + 4 * (count - 1);
        position += 1 + 4 * count;
        ++taken;
    }
    if (taken == 0) return 0;
    rooms.commit(stl_start);

    // The variables as the statements of the last face leave them; its last
    // read was the third corner's z.
    channel_take_held(12, corner_at[2] + 8, 4);
    s.byte_buffer.storage[0] = static_cast<uint8_t>(corners);
    string_assign(&s.count_text, s.byte_buffer.str());
    s.corner_count = static_cast<float>(corners);
    s.corner_counter = static_cast<float>(corners + 1);
    if (last_indices != nullptr) std::memcpy(&s.corner_index, last_indices, 4);
    s.corner_vertex_1 = corner_vertex[0];
    s.corner_vertex_2 = corner_vertex[1];
    s.corner_vertex_3 = corner_vertex[2];
    s.read_position = static_cast<double>(position);
    s.lookup_position = static_cast<double>(corner_at[2] + 8);
    std::memcpy(v, facet, sizeof facet);
    s.normal_x = facet[1];
    s.normal_y = facet[2];
    s.normal_z = facet[3];
    std::memcpy(&s.vertex_x, &facet[10], 4);
    std::memcpy(&s.vertex_y, &facet[11], 4);
    std::memcpy(&s.vertex_z, &facet[12], 4);
    s.scan_index = 13;
    std::memcpy(&s.transfer_value, &facet[12], 4);
    s.stl_position = static_cast<double>(stl_start + rooms.stl_used);
    return taken;
}
