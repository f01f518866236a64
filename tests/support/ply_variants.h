// PLY files of any element layout written in every variant of the format
// (ASCII, binary big- and little-endian, each also as gzip data), so that
// tests can give one mesh in each and compare what the converter makes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum ply_variant_format {
    ply_variant_ascii,
    ply_variant_big_endian,
    ply_variant_little_endian,
};

struct ply_variant_property {
    std::string type;       // a type word of the header: "float", "uchar", "int32", ...
    std::string name;
    std::string count_type; // a list's count type; empty for a scalar
};

struct ply_variant_element {
    std::string name;
    std::vector<ply_variant_property> properties;
    // Each record: for each property its values (one for a scalar, the
    // items for a list), held as doubles (exact for every PLY type).
    std::vector<std::vector<std::vector<double>>> records;
};

struct ply_variant_file {
    std::vector<std::string> comments; // written after the format line
    std::vector<ply_variant_element> elements;
    std::string line_end = "\n";
};

// The file's bytes in the format. ASCII values are written so that they read
// back exactly: whole numbers as they are, float with 9 and double with 17
// significant digits.
std::string ply_variant_bytes(const ply_variant_file& file, ply_variant_format format);

// The bytes as gzip data (one member).
std::string ply_variant_gzip(const std::string& bytes);

// A mesh of vertices (x, y, z float) and faces (list uchar int
// vertex_indices) as a variant file.
ply_variant_file ply_variant_mesh(const std::vector<std::array<float, 3>>& vertices,
                                  const std::vector<std::vector<int32_t>>& faces);

// A binary little-endian PLY file read into a variant file (comments and
// obj_info lines kept as comments), so that a real file can be written again
// in every variant. Throws std::invalid_argument for anything else.
ply_variant_file ply_variant_read_little_endian(const std::string& bytes);
