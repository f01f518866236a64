// The statements of one record in the pass of a list of colours or normals
// (record_extras.h), written once over an Io (record_io.h) like the
// statements of the vertex and face records (record_steps.h).
//
// A record's three values are read where the layout puts them: at their
// offsets in a record without lists (the vertices'), else by walking the
// properties before each of them, lists by their counts (the faces'). Its
// entry line is then printed on every text writer's channel, and the read
// position left after the record.
//
// In memory, the reads of a record without lists whose bytes are held are
// taken at once where nothing waits, and its line put on every text in one
// move where the texts have room: the statements of the entries are many
// and small (this takes a thirtieth off the instructions of a sphere with
// colours and normals).
#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "converter/converter_state.h"
#include "converter/record_extras.h"
#include "converter/record_io.h"
#include "converter/record_steps.h"

// Value w of a record (in the order of the properties) from value_bytes
// into extra_value, as its list takes it (record_extra_value).
inline void record_extra_take(const record_extra_fields& fields, int32_t w) {
    converter_state& s = converter;
    s.extra_value[fields.value[w]] = record_extra_value(fields, w, s.value_bytes);
}

// The position of value w of the record that starts at record_position,
// the value before it (if any) being at read_position.
template <class Io>
double record_extra_position(Io& io, const record_extra_fields& f, int32_t w) {
    const converter_state& s = converter;
    if (f.offset[0] >= 0) return s.record_position + f.offset[w];
    const ply_element& element = s.layout.elements[f.element];
    return w == 0 ? record_skip_properties(io, element, 0, f.property[0], s.record_position)
                  : record_skip_properties(io, element, f.property[w - 1], f.property[w], s.read_position);
}

// 433-434: the entry line of the record last read, on every text writer's
// channel.
template <class Io>
void record_extra_lines(Io& io) {
    record_on_texts(io, &output_writer::list_entry_line, [&](int32_t k) { io.print_extra_line(k); });
}

// 438-440 at once, for a record without lists whose values are held, where
// nothing waits: the three values read from the record in memory and taken
// as their statements take them, the positions as they leave them. False,
// nothing done, where it cannot be taken so.
inline bool record_extra_at_once(record_io_held& io, const record_extra_fields& f) {
    converter_state& s = converter;
    if (f.offset[0] < 0 || !io.quiet()) return false;
    const uint8_t* bytes = io.held_bytes(s.read_position + f.first, f.bytes);
    if (bytes == nullptr) return false;
    s.record_position = s.read_position;
    for (int32_t w = 0; w < 3; ++w) {
        record_value_from(bytes + (f.offset[w] - f.first), f.type[w]);
        record_extra_take(f, w);
    }
    io.took(s.record_position + f.offset[2], ply_type_size(f.type[2]));
    s.read_position = s.record_position + f.stride;
    return true;
}

// 438-441 and the entry lines: one record of the list's element at
// read_position.
template <class Io>
void record_extra_steps(Io& io, const record_extra_fields& f) {
    converter_state& s = converter;
    if constexpr (std::is_same_v<Io, record_io_held>) {
        if (record_extra_at_once(io, f)) {
            if (!io.put_extra_line_at_once()) record_extra_lines(io);
            return;
        }
    }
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
