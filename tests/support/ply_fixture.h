// PLY files made by the tests: header lines and little-endian body records,
// written byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using vertex3 = std::array<float, 3>;
using face_corners = std::vector<int32_t>;

// The bytes of one value, little-endian.
std::string le_int32(int32_t value);
std::string le_float(float value);

// Header lines, each ended by a line feed.
std::string ply_lines(const std::vector<std::string>& lines);

// The ten-line header of the worked example with the given count texts.
std::string ply_header(const std::string& vertex_count, const std::string& face_count);

// Vertex records (three float32) and face records (count byte, int32 indices).
std::string ply_vertices(const std::vector<vertex3>& vertices);
std::string ply_faces(const std::vector<face_corners>& faces);

// A whole file: the ten-line header with the real counts, then the body.
std::string ply_file(const std::vector<vertex3>& vertices, const std::vector<face_corners>& faces);

// A closed tetrahedron of four vertices and four outward triangles.
std::string ply_tetrahedron();

// A grid of n x n vertices (x, y, (x * y) mod 7), two triangles a cell: a mesh
// as large as a test needs.
std::string ply_grid(int n);
