// The statements of one face record, written once over an Io: its index
// list's count, its corners each printed on every text writer with the
// first three kept, the line's end, then its STL facets for a facet writer
// (record_facet_steps.h). In memory the corners and each facet are taken at
// once where they can be (record_runs.h), else statement by statement.
//
// A face whose index list runs past the end of the file, or whose corner
// names no vertex, sets the body's fault and ends the record there.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/facet_math.h"
#include "converter/output_writer.h"
#include "converter/record_faults.h"
#include "converter/record_facet_steps.h"
#include "converter/record_io_held.h"
#include "converter/record_io_quiet.h"
#include "converter/record_pieces.h"
#include "converter/record_runs.h"

// One facet: in memory at once where it can be, else statement by
// statement.
template <class Io>
void record_facet_steps(Io& io) {
    converter_state& s = converter;
    if constexpr (std::is_same_v<Io, record_io_held>) {
        if (!record_facet_at_once(io, [](const record_io_quiet& quiet) { record_facet_normal_and_stl(quiet); }))
            record_facet_statements(io);
    } else {
        record_facet_statements(io);
    }
    s.facets_written += 1;
}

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
