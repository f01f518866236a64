// The body layout a PLY header declares: its elements in order, each with a
// record count and properties in order (scalars and lists), and what the
// converter takes from them: the vertex element's x, y and z, and the face
// element's list of vertex indices. Everything else is skipped by its
// declared size.
//
// Header lines after the format line are handed over one at a time, trimmed
// and without line end; the layout is finished at the end marker. The first
// fault found is kept as the row that names it, and the file is refused.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The scalar types of PLY, under both spellings (char / int8, ...).
enum ply_type : uint8_t {
    ply_type_none = 0,
    ply_int8,
    ply_uint8,
    ply_int16,
    ply_uint16,
    ply_int32,
    ply_uint32,
    ply_float32,
    ply_float64,
};

// Bytes of one value of the type (0 for ply_type_none).
inline int32_t ply_type_size(ply_type type) {
    static constexpr int32_t sizes[] = {0, 1, 1, 2, 2, 4, 4, 4, 8};
    return sizes[type];
}

// The type a header spells, or ply_type_none for an unknown word.
ply_type ply_type_named(std::string_view word);

// The words of a header line, split at runs of spaces and tabs; views into
// line.
std::vector<std::string_view> ply_words_of(std::string_view line);

// The unsigned value of size little-endian bytes, whatever the host's byte
// order (on a little-endian host this is one load).
inline uint64_t ply_little_endian(const uint8_t* bytes, int32_t size) {
    if constexpr (std::endian::native == std::endian::little) {
        switch (size) {
        case 2: { uint16_t v; std::memcpy(&v, bytes, 2); return v; }
        case 4: { uint32_t v; std::memcpy(&v, bytes, 4); return v; }
        case 8: { uint64_t v; std::memcpy(&v, bytes, 8); return v; }
        default: break;
        }
    }
    uint64_t value = 0;
    for (int32_t i = size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// A float32 from its little-endian bytes.
inline float ply_decode_float32(const uint8_t* bytes) {
    const uint32_t bits = static_cast<uint32_t>(ply_little_endian(bytes, 4));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A whole-number value from its little-endian bytes (a float type gives 0:
// lists never count in floats once the layout is finished).
inline int64_t ply_decode_integer(ply_type type, const uint8_t* bytes) {
    switch (type) {
    case ply_int8: return static_cast<int8_t>(bytes[0]);
    case ply_uint8: return bytes[0];
    case ply_int16: return static_cast<int16_t>(ply_little_endian(bytes, 2));
    case ply_uint16: return static_cast<uint16_t>(ply_little_endian(bytes, 2));
    case ply_int32: return static_cast<int32_t>(ply_little_endian(bytes, 4));
    case ply_uint32: return static_cast<uint32_t>(ply_little_endian(bytes, 4));
    default: return 0;
    }
}

// A value of the type, from its little-endian bytes. Whole-number types give
// their value exactly; float32 gives its value widened.
inline double ply_decode_double(ply_type type, const uint8_t* bytes) {
    switch (type) {
    case ply_float32: return ply_decode_float32(bytes);
    case ply_float64: {
        const uint64_t bits = ply_little_endian(bytes, 8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    default: return static_cast<double>(ply_decode_integer(type, bytes));
    }
}

struct ply_property {
    std::string name;
    bool is_list = false;
    ply_type type = ply_type_none;       // the scalar's type, or a list's item type
    ply_type count_type = ply_type_none; // a list's count type
};

struct ply_element {
    std::string name;
    uint64_t count = 0;
    std::vector<ply_property> properties;
    int32_t record_bytes = 0; // bytes of one record when it holds no list, else 0
    bool has_list = false;
};

// Where the converter finds its values once the layout is finished.
struct ply_vertex_fields {
    int32_t offset[3] = {0, 4, 8}; // x, y, z from the record's start
    ply_type type[3] = {ply_float32, ply_float32, ply_float32};
    int32_t stride = 12; // bytes of one vertex record
    // The bytes of a record the three coordinates lie in: from the first of
    // them to the end of the last, in whatever order they are declared.
    int32_t coordinates_first = 0;
    int32_t coordinates_bytes = 12;
};

struct ply_layout {
    std::vector<ply_element> elements;
    int32_t vertex_element = -1; // index into elements, -1 when none
    int32_t face_element = -1;
    int32_t index_list = -1; // the face element's vertex index list
    ply_vertex_fields vertex;
    bool finished = false;
    std::string fault; // the row that names the first fault; empty when none
};

// The most elements and properties a header may declare: beyond, the header
// is refused rather than held.
inline constexpr int32_t ply_most_elements = 256;
inline constexpr int32_t ply_most_properties = 4096;

// Starts an empty layout.
void ply_layout_start(ply_layout* layout);

// Takes one header line after the format line (trimmed, without its line
// end), numbered as the header counts lines. Blank, comment and obj_info
// lines are passed over; element and property lines build the layout;
// anything else is a fault.
void ply_layout_take_line(ply_layout* layout, std::string_view line, int64_t line_number);

// At the end marker: finds the vertex and face elements and the fields the
// converter reads, or records the fault that keeps it from reading them. A
// vertex or face element declared without any property is read in the
// classic layout (x, y, z float32; a uchar-counted int list).
void ply_layout_finish(ply_layout* layout);

// A finished layout of the classic body: vertex records of three float32
// (x, y, z), then face records of a uchar count and int indices.
void ply_layout_classic(ply_layout* layout, uint64_t vertices, uint64_t faces);

// The face element's properties: the index list and the others around it.
inline const ply_element& ply_face(const ply_layout& layout) { return layout.elements[layout.face_element]; }
inline const ply_element& ply_vertices(const ply_layout& layout) { return layout.elements[layout.vertex_element]; }
