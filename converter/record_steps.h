// The statements of one vertex record and of one face record with its STL
// facets, written once over an Io (record_io.h) that runs them either
// statement by statement through the channels or with their bytes in
// memory.
//
// In memory, two runs of statements are also taken at once where nothing
// in them can fail or wait (no runtime error or event waits, the bytes they
// read are held, the rooms they write have space): a face's corners with
// its line's end (234-244), and a facet (247-289). Each leaves the files and
// variables as its statements do, its pieces shared with them; where a run
// cannot be taken so, its statements run one by one. Each is kept because
// the bench shows it pays (a tenth or more of the time at 1M faces); a
// vertex record's run did not and is gone.
//
// Values are read where the declared layout puts them: a vertex's x, y and
// z at their offsets in its record, a face's index list after the
// properties before it, which are skipped as declared, like those after it.
// A face of n corners gives n - 2 facets, fanned from its first corner
// (corners 1, k, k + 1); one of fewer than three corners gives none.
//
// Positions (read, lookup, list and STL) are whole numbers below the length
// of their file, far below 2^53: every sum and product of them is exact in
// double, so they are formed in double, not in the extended precision of
// the other arithmetic, which would give the same numbers more slowly: an
// extended value stored by one statement is slow for the next to load.
#pragma once

#include <cstring>
#include <type_traits>
#include <string>

#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/facet_math.h"
#include "converter/phases.h"
#include "converter/record_io.h"
#include "runtime/files/channels.h"
#include "runtime/strings/number_text.h"

// Reads the declared value at a position into value_bytes.
template <class Io>
[[gnu::always_inline]] inline void record_read_value(Io& io, double position, ply_type type) {
    io.get(position, converter.value_bytes, ply_type_size(type));
}

// Coordinate k of the vertex element from value_bytes: the declared value
// kept for the texts, its nearest float32 in transfer_value and in target.
inline void record_take_coordinate(int32_t k, float& target) {
    converter_state& s = converter;
    const ply_type type = s.layout.vertex.type[k];
    if (type == ply_float32) {
        // A float32 is taken bit for bit.
        s.transfer_value = ply_decode_float32(s.value_bytes);
        s.vertex_value[k] = s.transfer_value;
    } else {
        s.vertex_value[k] = ply_decode_double(type, s.value_bytes);
        s.transfer_value = static_cast<float>(s.vertex_value[k]);
    }
    target = s.transfer_value;
}

// The position after the properties [first, last) of a record of the
// element that starts at position: scalars by their size, lists by their
// count.
template <class Io>
double record_skip_properties(Io& io, const ply_element& element, int32_t first, int32_t last, double position) {
    long double at = position;
    for (int32_t i = first; i < last; ++i) {
        const ply_property& property = element.properties[i];
        if (!property.is_list) {
            at += ply_type_size(property.type);
            continue;
        }
        uint8_t count_bytes[8] = {};
        io.get(static_cast<double>(at), count_bytes, ply_type_size(property.count_type));
        const int64_t count = ply_decode_integer(property.count_type, count_bytes);
        at += ply_type_size(property.count_type) + static_cast<long double>(count > 0 ? count : 0) *
                                                       ply_type_size(property.type);
    }
    return static_cast<double>(at);
}

// The value of a declared type at from into value_bytes, as a read of it
// leaves them.
inline void record_value_from(const uint8_t* from, ply_type type) {
    uint8_t* const to = converter.value_bytes;
    // The common coordinate type first, without a look at the size table.
    if (type == ply_float32) {
        std::memcpy(to, from, 4);
        return;
    }
    switch (ply_type_size(type)) {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    default: std::memcpy(to, from, 8); break;
    }
}

// The three coordinates of a vertex record, read from its bytes in memory
// (record: the first byte of its coordinates) and taken as the statements
// take them:
// value_bytes, vertex_value, transfer_value and the targets left as the
// last take leaves them.
inline void record_take_coordinates_from(const uint8_t* record, float* const targets[3]) {
    const ply_vertex_fields& f = converter.layout.vertex;
    // Unrolled: once for every corner of every facet, and the compiler's
    // own choice changes with the size of the function it lands in.
#pragma GCC unroll 3
    for (int32_t k = 0; k < 3; ++k) {
        record_value_from(record + (f.offset[k] - f.coordinates_first), f.type[k]);
        record_take_coordinate(k, *targets[k]);
    }
}

// One statement on every text writer: its statement number the writer's
// own (line), its body print(k) for text writer k, in order.
template <class Io, class Print>
void record_on_texts(Io& io, int32_t output_writer::*line, Print&& print) {
    for (int32_t k = 0; k < output_chosen.text_count; ++k) io.step(output_chosen.text[k]->*line, [&] { print(k); });
}

// 206-207: the line of the vertex last read, on every text writer's channel.
template <class Io>
void record_vertex_lines(Io& io) {
    record_on_texts(io, &output_writer::vertex_line_line, [&](int32_t k) { io.print_vertex_line(k); });
}

// 197-207: one vertex record at read_position.
template <class Io>
void record_vertex_steps(Io& io) {
    converter_state& s = converter;
    const ply_vertex_fields& f = s.layout.vertex;
    io.step(197, [&] {
        s.record_position = s.read_position;
        record_read_value(io, s.record_position + f.offset[0], f.type[0]);
    });
    io.step(198, [&] { record_take_coordinate(0, s.vertex_x); });
    io.step(199, [&] { s.read_position = s.record_position + f.offset[1]; });
    io.step(200, [&] { record_read_value(io, s.read_position, f.type[1]); });
    io.step(201, [&] { record_take_coordinate(1, s.vertex_y); });
    io.step(202, [&] { s.read_position = s.record_position + f.offset[2]; });
    io.step(203, [&] { record_read_value(io, s.read_position, f.type[2]); });
    io.step(204, [&] { record_take_coordinate(2, s.vertex_z); });
    io.step(205, [&] { s.read_position = s.record_position + f.stride; });
    record_vertex_lines(io);
}

// The position of a corner's x in its vertex record.
inline double record_corner_position(double corner_vertex) {
    const converter_state& s = converter;
    const ply_vertex_fields& f = s.layout.vertex;
    return (corner_vertex - 1) * f.stride + s.first_vertex_position + f.offset[0];
}

// The position of a corner's coordinate k (1 or 2) from that of k - 1.
inline double record_next_coordinate(double position, int32_t k) {
    const ply_vertex_fields& f = converter.layout.vertex;
    return position + (f.offset[k] - f.offset[k - 1]);
}

// The STL bytes of one facet: twelve float32 values and two attribute bytes.
inline constexpr int32_t stl_facet_bytes = 50;

template <class Io>
void record_facet_normal_and_stl(Io& io);

// 247-289: the facet of corner_vertex_1, 2 and 3, each corner's coordinates
// read again from its vertex record.
template <class Io>
void record_facet_statements(Io& io) {
    converter_state& s = converter;
    const ply_vertex_fields& f = s.layout.vertex;
    float* const v = s.facet_values;
    auto corner = [&](int32_t first_line, double corner_vertex, int32_t element) {
        io.step(first_line, [&] { s.lookup_position = record_corner_position(corner_vertex); });
        io.step(first_line + 1, [&] { record_read_value(io, s.lookup_position, f.type[0]); record_take_coordinate(0, s.vertex_x); });
        io.step(first_line + 2, [&] { s.lookup_position = record_next_coordinate(s.lookup_position, 1); });
        io.step(first_line + 3, [&] { record_read_value(io, s.lookup_position, f.type[1]); record_take_coordinate(1, s.vertex_y); });
        io.step(first_line + 4, [&] { s.lookup_position = record_next_coordinate(s.lookup_position, 2); });
        io.step(first_line + 5, [&] { record_read_value(io, s.lookup_position, f.type[2]); record_take_coordinate(2, s.vertex_z); });
        io.step(first_line + 6, [&] { v[element] = s.vertex_x; });
        io.step(first_line + 7, [&] { v[element + 1] = s.vertex_y; });
        io.step(first_line + 8, [&] { v[element + 2] = s.vertex_z; });
    };
    corner(247, s.corner_vertex_1, 4);
    corner(257, s.corner_vertex_2, 7);
    corner(267, s.corner_vertex_3, 10);
    record_facet_normal_and_stl(io);
}

// 278-289: the facet's normal, then its twelve values and two attribute
// bytes into the STL file.
template <class Io>
void record_facet_normal_and_stl(Io& io) {
    converter_state& s = converter;
    float* const v = s.facet_values;
    io.step(278, [&] {
        if (!error_is_pending()) facet_normal_steps(io, v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
    });
    io.step(280, [&] { v[1] = s.normal_x; });
    io.step(281, [&] { v[2] = s.normal_y; });
    io.step(282, [&] { v[3] = s.normal_z; });
    // A writer of facet lines prints the facet as its text.
    const output_writer& writer = *output_chosen.facets;
    if (writer.takes == output_takes_facet_lines) {
        io.step(writer.facet_line, [&] { io.print_facet(); });
        return;
    }

    // 284-287: the twelve values into the STL file, one pass each; where
    // the Io puts the values of the passes left in one go, those passes are
    // taken at once (each would put its value where the one before ended).
    counted_loop_up_taking(io, 284, s.scan_index, 12, [&](int64_t left) -> int64_t {
        const int32_t first = round_to_integer(s.scan_index);
        if (io.put_stl_values(s.stl_position, &v[first], static_cast<int32_t>(left))) {
            s.transfer_value = v[first + left - 1];
            s.stl_position = s.stl_position + 4.0 * static_cast<double>(left);
            return left;
        }
        io.step(285, [&] { s.transfer_value = v[round_to_integer(s.scan_index)]; });
        io.step(286, [&] { io.put_stl(s.stl_position, &s.transfer_value, 4); });
        io.step(287, [&] { s.stl_position = s.stl_position + 4; });
        return int64_t{1};
    });
    io.step(289, [&] {
        const uint8_t attribute[2] = {0, 0};
        io.put_stl(s.stl_position, attribute, 2);
        s.stl_position = s.stl_position + 2;
    });
}

// 247-289 at once (the facet run; proven equal to the statements by
// AtOnce.* and DeclaredLayout.ConvertsAlikeInMemoryAndStatementByStatement
// in tests/reliability), where nothing in them can fail or wait (nothing waits,
// the three vertex records are held and the STL room has the facet's
// bytes): the nine coordinates read from the three
// vertex records in memory and taken as the statements take them, the
// variables left as corner 3's statements leave them, then the normal's and
// the STL file's statements, each run as its body alone. False, nothing
// done, where the facet cannot be taken so.
inline bool record_facet_at_once(record_io_held& io) {
    converter_state& s = converter;
    const ply_vertex_fields& f = s.layout.vertex;
    const double corner_x[3] = {record_corner_position(s.corner_vertex_1), record_corner_position(s.corner_vertex_2),
                                record_corner_position(s.corner_vertex_3)};
    const int32_t x_to_first = f.coordinates_first - f.offset[0];
    const double record_first[3] = {corner_x[0] + x_to_first, corner_x[1] + x_to_first, corner_x[2] + x_to_first};
    if (output_chosen.facets->takes != output_takes_facets || !io.quiet() ||
        !io.stl_room_has(s.stl_position, stl_facet_bytes))
        return false;
    const uint8_t* records[3];
    for (int32_t c = 0; c < 3; ++c)
        if ((records[c] = io.held_bytes(record_first[c], f.coordinates_bytes)) == nullptr) return false;
    float* const v = s.facet_values;
    float* const targets[3] = {&s.vertex_x, &s.vertex_y, &s.vertex_z};
    for (int32_t c = 0; c < 3; ++c) {
        record_take_coordinates_from(records[c], targets);
        v[4 + 3 * c] = s.vertex_x;
        v[5 + 3 * c] = s.vertex_y;
        v[6 + 3 * c] = s.vertex_z;
    }
    s.lookup_position = record_next_coordinate(record_next_coordinate(corner_x[2], 1), 2);
    io.took(s.lookup_position, ply_type_size(f.type[2]));
    const record_io_quiet quiet{io};
    record_facet_normal_and_stl(quiet);
    return true;
}

// One facet: in memory at once where it can be, else statement by
// statement.
template <class Io>
void record_facet_steps(Io& io) {
    converter_state& s = converter;
    if constexpr (std::is_same_v<Io, record_io_held>) {
        if (!record_facet_at_once(io)) record_facet_statements(io);
    } else {
        record_facet_statements(io);
    }
    s.facets_written += 1;
}

// The row for a corner index that names no vertex.
std::string record_index_fault(int64_t face, int64_t corner, int64_t index);

// 234-244: the corners of the face's index list at read_position, each
// printed on every text, the first three kept for its facet, then the face
// line's end.
template <class Io>
void record_corner_statements(Io& io, ply_type item_type) {
    converter_state& s = converter;
    const int32_t item_size = ply_type_size(item_type);
    counted_loop_up(io, 234, s.corner_counter, static_cast<long double>(s.corner_total), [&] {
        if (!s.body_fault.empty()) return;
        io.step(235, [&] {
            record_read_value(io, s.read_position, item_type);
            const int64_t index = ply_decode_integer(item_type, s.value_bytes);
            if (index < 0 || index >= s.vertex_count)
                s.body_fault = record_index_fault(s.face_number, static_cast<int64_t>(s.corner_counter), index);
            s.corner_index = static_cast<int32_t>(index);
        });
        if (!s.body_fault.empty()) return;
        io.step(236, [&] { s.read_position = s.read_position + item_size; });
        record_on_texts(io, &output_writer::corner_line, [&](int32_t k) { io.print_corner(k, s.corner_index); });
        io.step(239, [&] { if (s.corner_counter == 1) s.corner_vertex_1 = facet_corner_vertex(s.corner_index); });
        io.step(240, [&] { if (s.corner_counter == 2) s.corner_vertex_2 = facet_corner_vertex(s.corner_index); });
        io.step(241, [&] { if (s.corner_counter == 3) s.corner_vertex_3 = facet_corner_vertex(s.corner_index); });
    });
    if (!s.body_fault.empty()) return;
    record_on_texts(io, &output_writer::face_end_line, [&](int32_t k) { io.print_face_end(k); });
}

// The most corners a face may have for record_corners_at_once.
inline constexpr int64_t record_corners_at_once_most = 32;

// 234-244 at once (the corners' run; proven equal to the statements by
// AtOnce.* and DeclaredLayout.ConvertsAlikeInMemoryAndStatementByStatement
// in tests/reliability), for a face of at most record_corners_at_once_most
// corners whose indices are held and all name vertices, where nothing waits
// and every text has room for the face's line: the corners read and taken
// as their statements take them, then the line of items and its end put on
// every text in one move. False, nothing done, where the corners cannot be
// taken so (the statements then find any fault).
inline bool record_corners_at_once(record_io_held& io, ply_type item_type) {
    converter_state& s = converter;
    const int64_t corners = s.corner_total;
    const int32_t item_size = ply_type_size(item_type);
    if (corners > record_corners_at_once_most || output_chosen.own_lines || !io.quiet()) return false;
    const uint8_t* list = corners > 0 ? io.held_bytes(s.read_position, static_cast<int32_t>(corners) * item_size)
                                      : nullptr;
    if (corners > 0 && list == nullptr) return false;
    int32_t index[record_corners_at_once_most];
    char line[record_corners_at_once_most * record_corner_item_longest + record_face_end_length];
    int32_t length = 0;
    for (int32_t k = 0; k < corners; ++k) {
        const int64_t value = ply_decode_integer(item_type, list + k * item_size);
        if (value < 0 || value >= s.vertex_count) return false;
        index[k] = static_cast<int32_t>(value);
        length += record_corner_item(index[k], line + length);
    }
    std::memcpy(line + length, record_face_end_text, record_face_end_length);
    length += record_face_end_length;
    if (!io.texts_have_room(length)) return false;

    double* const kept[3] = {&s.corner_vertex_1, &s.corner_vertex_2, &s.corner_vertex_3};
    s.corner_counter = 1;
    for (int32_t k = 0; k < corners; ++k) {
        record_value_from(list + k * item_size, item_type);
        s.corner_index = index[k];
        io.took(s.read_position, item_size);
        s.read_position = s.read_position + item_size;
        if (k < 3) *kept[k] = facet_corner_vertex(s.corner_index);
        s.corner_counter = static_cast<float>(k + 2);
    }
    io.put_on_texts(line, length);
    return true;
}

// 229-245 and the facets: one face record at read_position.
template <class Io>
void record_face_steps(Io& io) {
    converter_state& s = converter;
    const ply_element& faces = ply_face(s.layout);
    const int32_t list = s.layout.index_list;
    const ply_property& indices = faces.properties[list];
    const int32_t count_size = ply_type_size(indices.count_type);
    const int32_t item_size = ply_type_size(indices.type);

    if (list > 0) io.step(396, [&] { s.read_position = record_skip_properties(io, faces, 0, list, s.read_position); });
    io.step(229, [&] {
        record_read_value(io, s.read_position, indices.count_type);
        s.byte_buffer.storage[0] = s.value_bytes[0];
    });
    io.step(230, [&] { s.read_position = s.read_position + count_size; });
    io.step(231, [&] { string_assign(&s.count_text, s.byte_buffer.str()); });
    io.step(232, [&] {
        const int64_t count = ply_decode_integer(indices.count_type, s.value_bytes);
        s.corner_total = count > 0 ? count : 0;
        s.corner_count = static_cast<float>(s.corner_total);
        s.list_position = s.read_position;
        // A list that runs past the file's end would read zeros as corners.
        const long double list_end = extended(s.read_position) + static_cast<long double>(s.corner_total) * item_size;
        if (list_end > static_cast<long double>(s.ply_length) + 1)
            s.body_fault = "File ends inside face " + std::to_string(s.face_number);
    });
    if (!s.body_fault.empty()) return;
    if constexpr (std::is_same_v<Io, record_io_held>) {
        if (!record_corners_at_once(io, indices.type)) record_corner_statements(io, indices.type);
    } else {
        record_corner_statements(io, indices.type);
    }
    if (!s.body_fault.empty()) return;
    if (list + 1 < static_cast<int32_t>(faces.properties.size()))
        io.step(245, [&] {
            s.read_position = record_skip_properties(io, faces, list + 1,
                                                     static_cast<int32_t>(faces.properties.size()), s.read_position);
        });
    // The facets, for a facet writer.
    if (s.corner_total < 3 || output_chosen.facets == nullptr) return;
    record_facet_steps(io);
    // 390-392: the polygon's further facets, corners 1, k and k + 1.
    counted_loop_up(io, 390, s.fan_counter, static_cast<long double>(s.corner_total - 3), [&] {
        io.step(391, [&] {
            record_read_value(io, s.list_position + (s.fan_counter + 1) * item_size, indices.type);
            s.corner_vertex_2 = facet_corner_vertex(static_cast<int32_t>(ply_decode_integer(indices.type, s.value_bytes)));
        });
        io.step(392, [&] {
            record_read_value(io, s.list_position + (s.fan_counter + 2) * item_size, indices.type);
            s.corner_vertex_3 = facet_corner_vertex(static_cast<int32_t>(ply_decode_integer(indices.type, s.value_bytes)));
        });
        record_facet_steps(io);
    });
}
