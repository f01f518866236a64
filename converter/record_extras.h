// The lists of colours and normals: which of them a PLY file's layout
// holds, where their values lie in the records and what a value becomes in
// a list.
//
// - Colours: the vertex element's red, green and blue (alpha is left out);
//   where the vertices have none, the face element's. A whole-number value
//   is a fraction of the largest value of the unsigned type of its size
//   (uchar / 255, ushort / 65535, uint / 4294967295); a floating-point
//   value is taken as it is. Either is then held to 0..1 (a value that is
//   not a number as 0).
// - Normals: the vertex element's nx, ny and nz, as declared (a value that
//   is not a finite number as 0).
//
// Each list is written by a pass of its own over the records of its
// element, after the vertex list and before the face list (record_extras_
// steps.h; the writers' parts in output_writer.h), one entry line per
// record, made by each text writer (the VRML and Inventor line in
// text_record_lines.h).
//
// Thread safety: program thread only; record_extras_kept is set before the
// conversion starts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "converter/output_writer.h"
#include "ply/ply_layout.h"

// Whether the lists are written at all (false: --no-colours, the outputs
// then hold the vertices and faces alone, whatever the file has).
extern bool record_extras_kept;

// One list and where its three values lie in the records of its element.
struct record_extra_fields {
    output_list list = output_list_vertex_colours;
    int32_t element = -1; // the vertex or the face element: its index in the layout
    // The three values in the order their properties stand in a record:
    // which of them each is (0 red or nx, 1 green or ny, 2 blue or nz), its
    // property and its type.
    int32_t value[3] = {};
    int32_t property[3] = {};
    ply_type type[3] = {};
    // Where the element's records hold no list: each value's offset from the
    // record's start, the bytes the three lie in (from the first of them to
    // the end of the last), and the record's size. Otherwise offset[0] is -1
    // and the values are found by walking the properties before them.
    int32_t offset[3] = {-1, -1, -1};
    int32_t first = 0;
    int32_t bytes = 0;
    int32_t stride = 0;
};

// The lists a conversion writes, in their order in the outputs: the colours
// first, then the normals.
struct record_extras {
    int32_t count = 0;
    record_extra_fields lists[2];
};

// Value w of a record (in the order of the properties) from its declared
// bytes, as its list takes it: a normal as declared (0 for a value that is
// not a finite number); a colour component whole-number over the largest
// value of its size, floating-point as it is, held to 0..1 (0 for a value
// that is not a number).
inline double record_extra_value(const record_extra_fields& fields, int32_t w, const uint8_t* bytes) {
    const ply_type type = fields.type[w];
    double value = ply_decode_double(type, bytes);
    if (fields.list == output_list_normals) return std::isfinite(value) ? value : 0;
    switch (type) {
    case ply_float32:
    case ply_float64: break;
    case ply_int8:
    case ply_uint8: value /= 255.0; break;
    case ply_int16:
    case ply_uint16: value /= 65535.0; break;
    default: value /= 4294967295.0; break;
    }
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

// The lists of a finished layout, as record_extras_kept and the text writers
// chosen (output_chosen) allow: none without a text writer, or where one of
// them has no parts for lists; for a point cloud (converter_state's
// point_cloud) the colours of its vertices alone.
record_extras record_extras_find(const ply_layout& layout);

// The records a conversion's lists read, all passes together.
int64_t record_extras_records(const ply_layout& layout, const record_extras& extras);
