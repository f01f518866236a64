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

// The corner as a printed number item: "-" or a space, the digits, the
// item's space, then ", ". Returns the bytes written.
int32_t corner_item(int32_t index, char* out) {
    const bool negative = index < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(index) : static_cast<uint32_t>(index);
    char digits[10];
    int32_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int32_t n = 0;
    out[n++] = negative ? '-' : ' ';
    while (count > 0) out[n++] = digits[--count];
    out[n++] = ' ';
    out[n++] = ',';
    out[n++] = ' ';
    return n;
}

// The same line on both text channels, ended; false when either lacks room.
bool print_both(const char* text, int32_t length) {
    const channel_room vrml = channel_write_room(13, mode_output, channel_here);
    const channel_room inventor = channel_write_room(14, mode_output, channel_here);
    if (vrml.count < length + 2 || inventor.count < length + 2) return false;
    for (uint8_t* room : {vrml.bytes, inventor.bytes}) {
        std::memcpy(room, text, static_cast<size_t>(length));
        room[length] = 13;
        room[length + 1] = 10;
    }
    channel_wrote(13, channel_here, length + 2);
    channel_wrote(14, channel_here, length + 2);
    return true;
}

float float_at(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

bool vertex_record_at_once() {
    converter_state& s = converter;
    int64_t position = 0;
    if (!nothing_waits() || !exact_position(s.read_position, &position)) return false;
    const uint8_t* record = channel_held(12, mode_binary, position, vertex_record_bytes);
    if (record == nullptr) return false;
    const float x = float_at(record), y = float_at(record + 4), z = float_at(record + 8);
    // A value that is not a finite number stops the template with an error.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    char line[vertex_line_max];
    if (!print_both(line, vertex_line_text(x, y, z, line))) return false;

    // 197-205: three reads at the read position, each value kept.
    channel_take_held(12, position + 8, 4);
    std::memcpy(&s.vertex_x, record, 4);
    std::memcpy(&s.vertex_y, record + 4, 4);
    std::memcpy(&s.vertex_z, record + 8, 4);
    std::memcpy(&s.transfer_value, record + 8, 4);
    s.read_position = static_cast<double>(position + vertex_record_bytes);
    return true;
}

bool face_record_at_once() {
    converter_state& s = converter;
    int64_t position = 0, first_vertex = 0, stl_at = 0;
    if (!nothing_waits() || !exact_position(s.read_position, &position) ||
        !exact_position(s.first_vertex_position, &first_vertex) || !exact_position(s.stl_position, &stl_at))
        return false;

    // 229-241: the count byte, then one index per corner; the first three
    // give the facet's corners, the others keep theirs from faces before.
    const uint8_t* count_byte = channel_held(12, mode_binary, position, 1);
    if (count_byte == nullptr) return false;
    const int32_t corners = *count_byte;
    const uint8_t* indices = nullptr;
    if (corners > 0 && (indices = channel_held(12, mode_binary, position + 1, 4 * corners)) == nullptr) return false;
    double corner_vertex[3] = {s.corner_vertex_1, s.corner_vertex_2, s.corner_vertex_3};
    for (int32_t k = 0; k < corners && k < 3; ++k) {
        int32_t index;
        std::memcpy(&index, indices + 4 * k, 4);
        corner_vertex[k] = facet_corner_vertex(index);
    }

    // 247-275: each corner's record looked up again, 12 bytes from its start.
    const uint8_t* corner_record[3];
    int64_t corner_at[3];
    for (int32_t k = 0; k < 3; ++k) {
        if (!exact_position(facet_vertex_position(corner_vertex[k], s.first_vertex_position), &corner_at[k]))
            return false;
        corner_record[k] = channel_held(12, mode_binary, corner_at[k], vertex_record_bytes);
        if (corner_record[k] == nullptr) return false;
    }

    // 237-244: the face line, the same on both text channels.
    char line[255 * 14 + 3];
    int32_t length = 0;
    for (int32_t k = 0; k < corners; ++k) {
        int32_t index;
        std::memcpy(&index, indices + 4 * k, 4);
        length += corner_item(index, line + length);
    }
    std::memcpy(line + length, "-1,", 3);
    length += 3;
    const channel_room stl = channel_write_room(15, mode_binary, stl_at);
    if (stl.count < 50 || !print_both(line, length)) return false;
    uint8_t* const facet = stl.bytes;

    // 253-289: the corners' values, the normal, and the facet.
    float* const v = s.facet_values;
    for (int32_t k = 0; k < 3; ++k) std::memcpy(&v[4 + 3 * k], corner_record[k], 12);
    const float d = facet_difference(v[4], v[10]), e = facet_difference(v[5], v[11]),
                f = facet_difference(v[6], v[12]), g = facet_difference(v[7], v[10]),
                h = facet_difference(v[8], v[11]), l = facet_difference(v[9], v[12]);
    s.normal_x = facet_cross_term(e, l, h, f);
    s.normal_y = facet_cross_term(f, g, d, l);
    s.normal_z = facet_cross_term(d, h, e, g);
    v[1] = s.normal_x;
    v[2] = s.normal_y;
    v[3] = s.normal_z;
    std::memcpy(facet, &v[1], 48);
    facet[48] = 0;
    facet[49] = 0;
    channel_wrote(15, stl_at, 50);

    // The variables as the statements leave them; the last read was the
    // third corner's z.
    channel_take_held(12, corner_at[2] + 8, 4);
    s.byte_buffer.storage[0] = static_cast<uint8_t>(corners);
    string_assign(&s.count_text, s.byte_buffer.str());
    s.corner_count = static_cast<float>(corners);
    s.corner_counter = static_cast<float>(corners + 1);
    if (corners > 0) std::memcpy(&s.corner_index, indices + 4 * (corners - 1), 4);
    s.corner_vertex_1 = corner_vertex[0];
    s.corner_vertex_2 = corner_vertex[1];
    s.corner_vertex_3 = corner_vertex[2];
    s.read_position = static_cast<double>(position + 1 + 4 * corners);
    s.lookup_position = static_cast<double>(corner_at[2] + 8);
    std::memcpy(&s.vertex_x, &v[10], 4);
    std::memcpy(&s.vertex_y, &v[11], 4);
    std::memcpy(&s.vertex_z, &v[12], 4);
    s.scan_index = 13;
    std::memcpy(&s.transfer_value, &v[12], 4);
    s.stl_position = static_cast<double>(stl_at + 50);
    return true;
}
