// The pieces the record statements share, whichever executor runs them
// (record_io_channels.h, record_io_held.h) and whether taken one by one or
// in a run at once (record_runs.h): a declared value read and taken as a
// coordinate or a list's value, properties skipped as declared, the
// positions of a vertex's coordinates, one statement on every text writer.
//
// Values are read where the declared layout puts them: a vertex's x, y and
// z at their offsets in its record, a face's index list after the
// properties before it, which are skipped as declared, like those after it.
//
// Positions (read, lookup, list and STL) are whole numbers below the length
// of their file, far below 2^53: every sum and product of them is exact in
// double, so they are formed in double, not in the extended precision of
// the other arithmetic, which would give the same numbers more slowly: an
// extended value stored by one statement is slow for the next to load.
#pragma once

#include <cstdint>
#include <cstring>

#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "converter/record_extras.h"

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

// The position of a corner's x in its vertex record.
inline double record_corner_position(double corner_vertex) {
    const converter_state& s = converter;
    const ply_vertex_fields& f = s.layout.vertex;
    return (corner_vertex - 1) * f.stride + s.first_vertex_position + f.offset[0];
}

// The STL bytes of one facet: twelve float32 values and two attribute bytes.
inline constexpr int32_t stl_facet_bytes = 50;

// The position of a corner's coordinate k (1 or 2) from that of k - 1.
inline double record_next_coordinate(double position, int32_t k) {
    const ply_vertex_fields& f = converter.layout.vertex;
    return position + (f.offset[k] - f.offset[k - 1]);
}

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

// One statement on every text writer: its statement number the writer's
// own (line), its body print(k) for text writer k, in order.
template <class Io, class Print>
void record_on_texts(Io& io, int32_t output_writer::*line, Print&& print) {
    for (int32_t k = 0; k < output_chosen.text_count; ++k) io.step(output_chosen.text[k]->*line, [&] { print(k); });
}
