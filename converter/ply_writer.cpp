// The binary little-endian PLY file on channel 20 (--formats ply): a header
// of the counts the input declares, then a vertex record per vertex (x y z,
// the colours and the normals where the file has them) and a face record
// per face (its corners as "list uchar int vertex_indices", every corner
// kept, whatever their number, then its colour where the faces have them).
//
// The file is written at positions, like the binary STL: the header's
// counts are the input's, so every vertex record has its place before any
// is written. The pass over the vertices puts each record's coordinates,
// the passes over the colours and normals (which come after it) put their
// values into the same records, and the faces follow the vertex records in
// their order. Nothing is held but the writer's counters.
//
// Each value keeps a type that holds what the conversion reads exactly, so
// that converting the PLY file again gives the same texts and facets:
// - coordinates float32, or float64 where declared int, uint or double
//   (their values may need more than a float32's 24 bits);
// - colours uchar, ushort or uint as the whole-number type of their size
//   (value times the largest of the type, rounded), or float32 or float64
//   as declared (the value held to 0..1);
// - normals float32, or float64 where declared int, uint or double (a value
//   that is not a finite number as 0);
// - a face's corner count uchar where the input's is of one byte, else
//   uint; the indices int.
// The colours of faces follow each face's indices in its record. Their pass
// comes before the faces', and a face record's length varies with its
// corners, so that pass reads each face's corner count from its input record
// as it goes (where no list stands before the index list) and so knows where
// each face's record, and its colours, will lie; the faces' pass then
// leaves their bytes between the faces. Where a list stands before the
// index list, the colours of faces are left out.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "converter/converter_state.h"
#include "converter/output_put.h"
#include "converter/output_writer.h"
#include "runtime/files/channels.h"
#include "runtime/program/statement.h"
#include "runtime/strings/number_text.h"

static_assert(std::endian::native == std::endian::little, "the PLY writer needs a little-endian host");

namespace {

constexpr int32_t channel = 20;

byte_string ply_name; // OUTBASE.ply

// A value's place in the vertex record: its offset and output type.
struct ply_out_value {
    int32_t offset = 0;
    ply_type type = ply_float32;
};

// Where the writer is: the layout of its records and the counters of the
// pass under way.
struct ply_out_state {
    int64_t vertex_start = 1;  // the 1-based position of the first vertex record
    int32_t stride = 0;        // the bytes of a vertex record
    ply_out_value coordinate[3];
    ply_out_value colour[3];
    ply_out_value normal[3];
    bool colours = false;
    bool normals = false;
    ply_out_value face_colour[3]; // offsets from the end of a face's indices
    bool face_colours = false;
    int32_t face_colour_bytes = 0;
    int32_t list_offset = 0;        // the index list's offset in an input face record
    int64_t face_walk = 1;          // the colour pass's face record
    int32_t count_size = 1;    // a face's corner count: uchar or uint
    int64_t record = 0;        // the vertex record of the pass under way
    int64_t face_position = 1; // where the next face bytes go
};

ply_out_state out;

ply_type wide_or_float(ply_type declared) {
    switch (declared) {
    case ply_int32:
    case ply_uint32:
    case ply_float64: return ply_float64;
    default: return ply_float32;
    }
}

ply_type colour_type(ply_type declared) {
    switch (declared) {
    case ply_float32:
    case ply_float64: return declared;
    default: break;
    }
    switch (ply_type_size(declared)) {
    case 1: return ply_uint8;
    case 2: return ply_uint16;
    default: return ply_uint32;
    }
}

const char* type_name(ply_type type) {
    switch (type) {
    case ply_uint8: return "uchar";
    case ply_uint16: return "ushort";
    case ply_uint32: return "uint";
    case ply_float64: return "double";
    default: return "float";
    }
}

void put(int64_t position, const void* bytes, int32_t count) { output_put(channel, position, bytes, count); }

// A value of an output type at position: a float type's value as it is, a
// whole-number type's (a colour's, 0..1) times the largest of the type.
void put_value(int64_t position, ply_type type, double value) {
    switch (type) {
    case ply_float64: put(position, &value, 8); return;
    case ply_float32: {
        const float narrow = static_cast<float>(value);
        put(position, &narrow, 4);
        return;
    }
    case ply_uint8: {
        const uint8_t whole = static_cast<uint8_t>(std::lround(value * 255.0));
        put(position, &whole, 1);
        return;
    }
    case ply_uint16: {
        const uint16_t whole = static_cast<uint16_t>(std::lround(value * 65535.0));
        put(position, &whole, 2);
        return;
    }
    default: {
        const uint32_t whole = static_cast<uint32_t>(std::llround(value * 4294967295.0));
        put(position, &whole, 4);
        return;
    }
    }
}

// The declared types of a list's three values, by component.
void list_types(output_list list, ply_type types[3], bool* found) {
    const record_extras& extras = converter.extras;
    *found = false;
    for (int32_t i = 0; i < extras.count; ++i) {
        const record_extra_fields& f = extras.lists[i];
        if (f.list != list) continue;
        for (int32_t w = 0; w < 3; ++w) types[f.value[w]] = f.type[w];
        *found = true;
    }
}

// Places the values of a vertex record one after another.
void place(ply_out_value values[3], const ply_type types[3]) {
    for (int32_t k = 0; k < 3; ++k) {
        values[k].offset = out.stride;
        values[k].type = types[k];
        out.stride += ply_type_size(types[k]);
    }
}

// 520-521: the header, with the records' layout worked out.
void write_head() {
    const converter_state& s = converter;
    out = ply_out_state{};
    ply_type types[3];
    for (int32_t k = 0; k < 3; ++k) types[k] = wide_or_float(s.layout.vertex.type[k]);
    place(out.coordinate, types);
    ply_type declared[3];
    list_types(output_list_vertex_colours, declared, &out.colours);
    if (out.colours) {
        for (int32_t k = 0; k < 3; ++k) types[k] = colour_type(declared[k]);
        place(out.colour, types);
    }
    list_types(output_list_normals, declared, &out.normals);
    if (out.normals) {
        for (int32_t k = 0; k < 3; ++k) types[k] = wide_or_float(declared[k]);
        place(out.normal, types);
    }
    std::string header = "ply\nformat binary_little_endian 1.0\ncomment written by plyconv\n";
    header += "element vertex " + std::to_string(s.vertex_count) + "\n";
    static const char* const names[3][3] = {{"x", "y", "z"}, {"red", "green", "blue"}, {"nx", "ny", "nz"}};
    for (int32_t k = 0; k < 3; ++k)
        header += std::string("property ") + type_name(out.coordinate[k].type) + " " + names[0][k] + "\n";
    if (out.colours)
        for (int32_t k = 0; k < 3; ++k)
            header += std::string("property ") + type_name(out.colour[k].type) + " " + names[1][k] + "\n";
    if (out.normals)
        for (int32_t k = 0; k < 3; ++k)
            header += std::string("property ") + type_name(out.normal[k].type) + " " + names[2][k] + "\n";
    if (!s.point_cloud) {
        const ply_property& indices = ply_face(s.layout).properties[s.layout.index_list];
        out.count_size = ply_type_size(indices.count_type) == 1 ? 1 : 4;
        header += "element face " + std::to_string(s.face_total) + "\n";
        header += std::string("property list ") + (out.count_size == 1 ? "uchar" : "uint") + " int vertex_indices\n";
        list_types(output_list_face_colours, declared, &out.face_colours);
        const ply_element& faces = ply_face(s.layout);
        for (int32_t i = 0; out.face_colours && i < s.layout.index_list; ++i) {
            if (faces.properties[i].is_list) out.face_colours = false;
            out.list_offset += ply_type_size(faces.properties[i].type);
        }
        if (out.face_colours) {
            for (int32_t k = 0; k < 3; ++k) {
                out.face_colour[k].offset = out.face_colour_bytes;
                out.face_colour[k].type = colour_type(declared[k]);
                out.face_colour_bytes += ply_type_size(out.face_colour[k].type);
                header += std::string("property ") + type_name(out.face_colour[k].type) + " " + names[1][k] + "\n";
            }
        }
    }
    header += "end_header\n";
    const statement_runner run;
    run(520, [&] { put(1, header.data(), static_cast<int32_t>(header.size())); });
    run(521, [&] {
        out.vertex_start = 1 + static_cast<int64_t>(header.size());
        out.face_position = out.vertex_start + static_cast<int64_t>(s.vertex_count) * out.stride;
        out.face_walk = out.face_position;
    });
}

// The record of the pass under way, then the next.
int64_t next_record() { return out.vertex_start + out.record++ * out.stride; }

void put_vertex() {
    const converter_state& s = converter;
    const int64_t at = next_record();
    const float narrow[3] = {s.vertex_x, s.vertex_y, s.vertex_z};
    for (int32_t k = 0; k < 3; ++k) {
        if (out.coordinate[k].type == ply_float32)
            put(at + out.coordinate[k].offset, &narrow[k], 4);
        else
            put_value(at + out.coordinate[k].offset, ply_float64, s.vertex_value[k]);
    }
}

// A list's pass starts again at the first vertex record.
void write_list_start(output_list) { out.record = 0; }
void write_list_end(output_list) {}

// The colours of the face record last read, after the indices its output
// record will have.
void put_face_colours() {
    const converter_state& s = converter;
    const ply_property& indices = ply_face(s.layout).properties[s.layout.index_list];
    uint8_t count_bytes[8] = {};
    byte_region region;
    channel_get(ply_input_channel, round_to_integer(s.record_position + out.list_offset),
                byte_region_make(count_bytes, ply_type_size(indices.count_type), &region), true);
    const int64_t count = ply_decode_integer(indices.count_type, count_bytes);
    const int64_t at = out.face_walk + out.count_size + 4 * (count > 0 ? count : 0);
    for (int32_t k = 0; k < 3; ++k)
        put_value(at + out.face_colour[k].offset, out.face_colour[k].type, s.extra_value[k]);
    out.face_walk = at + out.face_colour_bytes;
}

void put_list_entry(output_list list) {
    if (list == output_list_face_colours) {
        if (out.face_colours) put_face_colours();
        return;
    }
    const ply_out_value* values = list == output_list_vertex_colours ? out.colour : out.normal;
    const int64_t at = next_record();
    for (int32_t k = 0; k < 3; ++k) put_value(at + values[k].offset, values[k].type, converter.extra_value[k]);
}

// A face's corner count, before its first corner: the count read.
void put_corner(int32_t index) {
    const converter_state& s = converter;
    if (s.corner_counter == 1) {
        const uint32_t count = static_cast<uint32_t>(s.corner_total);
        put(out.face_position, &count, out.count_size);
        out.face_position += out.count_size;
    }
    put(out.face_position, &index, 4);
    out.face_position += 4;
}

// A face of no corners has its count alone; the face's colours, written in
// their pass, follow its indices.
void put_face_end() {
    if (converter.corner_total == 0) {
        const uint32_t none = 0;
        put(out.face_position, &none, out.count_size);
        out.face_position += out.count_size;
    }
    if (out.face_colours) out.face_position += out.face_colour_bytes;
}

// The bytes put_corner and put_face_end put for the face last read: its
// count and its indices, from face_position on.
void face_bytes_at(int64_t* position, int32_t* count) {
    const int64_t corners = converter.corner_total;
    *position = out.face_position;
    *count = static_cast<int32_t>(out.count_size + 4 * corners);
}

} // namespace

const output_writer ply_writer = {
    .name = "ply",
    .extension = ".ply",
    .by_default = false,
    .channel = channel,
    .takes = output_takes_records,
    .lines_clean = false,
    .open_line = 522,
    .close_line = 523,
    .vertex_line_line = 524,
    .corner_line = 525,
    .face_end_line = 526,
    .file_name = [] { return &ply_name; },
    .file_name_line = 527,
    .write_start = nullptr,
    .write_head = write_head,
    .write_vertices_end = nullptr,
    .write_faces_start = nullptr,
    .write_body_end = nullptr,
    .write_list_start = write_list_start,
    .write_list_end = write_list_end,
    .list_entry_line = 528,
    .facet_line = 0,
    .facet_text = nullptr,
    .vertex_text = nullptr,
    .corner_text = nullptr,
    .face_end_text = nullptr,
    .list_entry_text = nullptr,
    .put_vertex = put_vertex,
    .put_corner = put_corner,
    .put_face_end = put_face_end,
    .put_list_entry = put_list_entry,
    .record_reads_ply = [](int32_t list) { return list == output_list_face_colours; },
    .face_bytes_at = face_bytes_at,
};
