// The statements of one record in the pass of a list of colours or normals
// (record_extras.h), written once over an Io (record_io_channels.h or
// record_io_held.h) like the statements of the vertex and face records.
//
// A record's three values are read where the layout puts them: at their
// offsets in a record without lists (the vertices'), else by walking the
// properties before each of them, lists by their counts (the faces'). Its
// entry line is then printed on every text writer's channel, and the read
// position left after the record.
//
// Its statements run one by one in memory too: the runs that took a
// record's reads and its line at once bought too little to keep
// (record_runs.h).
#pragma once

#include "converter/converter_state.h"
#include "converter/record_extras.h"
#include "converter/record_pieces.h"

// 433-434: the entry line of the record last read, on every text writer's
// channel.
template <class Io>
void record_extra_lines(Io& io) {
    record_on_texts(io, &output_writer::list_entry_line, [&](int32_t k) { io.print_extra_line(k); });
}

// 438-441 and the entry lines: one record of the list's element at
// read_position.
template <class Io>
void record_extra_steps(Io& io, const record_extra_fields& f) {
    converter_state& s = converter;
    io.step(438, [&] {
        s.record_position = s.read_position;
        s.read_position = record_extra_position(io, f, 0);
        record_read_value(io, s.read_position, f.type[0]);
        record_extra_take(f, 0);
    });
    for (int32_t w = 1; w < 3; ++w)
        io.step(438 + w, [&] {
            s.read_position = record_extra_position(io, f, w);
            record_read_value(io, s.read_position, f.type[w]);
            record_extra_take(f, w);
        });
    io.step(441, [&] {
        if (f.offset[0] >= 0) {
            s.read_position = s.record_position + f.stride;
        } else {
            const ply_element& element = s.layout.elements[f.element];
            s.read_position = record_skip_properties(io, element, f.property[2],
                                                     static_cast<int32_t>(element.properties.size()), s.read_position);
        }
    });
    record_extra_lines(io);
}
