// The statements of one STL facet (a face of n corners gives n - 2,
// fanned from its first corner: corners 1, k, k + 1), written once over an
// Io: each corner's coordinates read again from its vertex record, the
// facet's normal, then its twelve values and two attribute bytes into the
// facet writer's file, or its text for a writer of facet lines.
#pragma once

#include <cstdint>

#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/facet_math.h"
#include "converter/output_writer.h"
#include "converter/record_pieces.h"
#include "converter/record_runs.h"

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

    // 284-287: the twelve values into the STL file, one pass each, or the
    // passes left taken at once (record_runs.h).
    counted_loop_up_taking(io, 284, s.scan_index, 12, [&](int64_t left) -> int64_t {
        if (record_stl_values_at_once(io, left)) return left;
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
