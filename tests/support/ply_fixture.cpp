/*
 * Builds binary little-endian PLY files in memory for tests. The header text names float x, y, z
 * vertices and faces as a one-byte count followed by int32 indices. ply_file joins the header with
 * the vertex and face records built from the same lists, and ply_tetrahedron and ply_grid supply
 * ready meshes.
 */
#include "ply_fixture.h"

#include <bit>

// Bytes go out least significant first whatever the host order: 1 gives 01 00 00 00, and -1 gives
// FF FF FF FF.
std::string le_int32(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
    return bytes;
}

// The float's bit pattern is written as an int, so 1.0f gives 00 00 80 3F.
std::string le_float(float value) { return le_int32(std::bit_cast<int32_t>(value)); }

std::string ply_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The counts are text so that a test can declare counts that differ from the records that follow.
std::string ply_header(const std::string& vertex_count, const std::string& face_count) {
    return ply_lines({"ply", "format binary_little_endian 1.0", "comment made by hand", "element vertex " + vertex_count,
                      "property float x", "property float y", "property float z", "element face " + face_count,
                      "property list uchar int vertex_indices", "end_header"});
}

std::string ply_vertices(const std::vector<vertex3>& vertices) {
    std::string bytes;
    for (const vertex3& v : vertices) bytes += le_float(v[0]) + le_float(v[1]) + le_float(v[2]);
    return bytes;
}

std::string ply_faces(const std::vector<face_corners>& faces) {
    std::string bytes;
    for (const face_corners& face : faces) {
        // Only the low byte of the corner count is written, matching the header's uchar list
        // count.
        bytes += static_cast<char>(face.size());
        for (int32_t index : face) bytes += le_int32(index);
    }
    return bytes;
}

std::string ply_file(const std::vector<vertex3>& vertices, const std::vector<face_corners>& faces) {
    return ply_header(std::to_string(vertices.size()), std::to_string(faces.size())) + ply_vertices(vertices) +
           ply_faces(faces);
}

std::string ply_tetrahedron() {
    // Only face {1, 2, 3} avoids the origin, so the signed volume is 1/6; a positive value means
    // the faces run counter-clockwise seen from outside.
    return ply_file({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// n×n vertices with heights (x·y) mod 7 and two triangles per cell: n = 3 gives 9 vertices and 8
// faces, and n below 2 gives no faces.
std::string ply_grid(int n) {
    std::vector<vertex3> vertices;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            vertices.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 7)});
    std::vector<face_corners> faces;
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            // a is the cell's corner with the smaller x and y; a + 1 is its neighbour in x, a + n
            // its neighbour in y, and a + n + 1 the opposite corner.
            const int a = y * n + x;
            faces.push_back({a, a + 1, a + n + 1});
            faces.push_back({a, a + n + 1, a + n});
        }
    return ply_file(vertices, faces);
}
