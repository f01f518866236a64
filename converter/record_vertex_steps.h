// The statements of one vertex record, written once over an Io
// (record_io_channels.h or record_io_held.h): its three coordinates read
// and taken, then its line on every text writer.
#pragma once

#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "converter/record_pieces.h"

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
