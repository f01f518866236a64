#include "soak_mesh.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "ply_fixture.h"

namespace {

int pick(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

bool chance(std::mt19937& random, double p) { return std::bernoulli_distribution(p)(random); }

float random_coordinate(std::mt19937& random, bool allow_non_finite) {
    switch (pick(random, 0, 19)) {
    case 0: return std::numeric_limits<float>::max();
    case 1: return -3.0e38f;
    case 2: return 12345678901.0f; // overflows the ten places
    case 3: return -1.5e9f;
    case 4: return 1.0e-40f; // subnormal
    case 5: return -0.0f;
    case 6: return 0.00005f; // near a rounding half
    case 7:
        if (allow_non_finite) return chance(random, 0.5) ? std::numeric_limits<float>::quiet_NaN()
                                                         : -std::numeric_limits<float>::infinity();
        return 1.0f;
    default: return std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(random);
    }
}

// An index of the mesh; a risky mesh draws, now and then, one that names no
// vertex (which stops the conversion).
int32_t random_index(std::mt19937& random, int vertices, bool risky) {
    if (!risky || pick(random, 0, 15) > 4) return vertices > 0 ? pick(random, 0, vertices - 1) : 0;
    switch (pick(random, 0, 4)) {
    case 0: return -1;
    case 1: return -pick(random, 2, 50);
    case 2: return std::numeric_limits<int32_t>::min();
    case 3: return std::numeric_limits<int32_t>::max();
    default: return vertices + pick(random, 0, 100);
    }
}

int random_corner_count(std::mt19937& random) {
    switch (pick(random, 0, 19)) {
    case 0: return 0;
    case 1: return pick(random, 1, 2);
    case 2: return pick(random, 4, 12);
    case 3: return chance(random, 0.2) ? 255 : pick(random, 13, 40);
    default: return 3;
    }
}

std::string count_text(std::mt19937& random, int count, float* value) {
    if (chance(random, 0.05)) {
        *value = static_cast<float>(count) + 0.5f; // the passes are the whole part
        return std::to_string(count) + ".5";
    }
    *value = static_cast<float>(count);
    return std::to_string(count);
}

// The bytes of the file at a 0-based offset, zeros past its end.
uint32_t word_at(const std::string& bytes, int64_t offset) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const int64_t at = offset + i;
        const uint8_t byte = at >= 0 && at < static_cast<int64_t>(bytes.size()) ? static_cast<uint8_t>(bytes[at]) : 0;
        word |= static_cast<uint32_t>(byte) << (8 * i);
    }
    return word;
}

uint8_t byte_at(const std::string& bytes, int64_t offset) {
    return offset >= 0 && offset < static_cast<int64_t>(bytes.size()) ? static_cast<uint8_t>(bytes[offset]) : 0;
}

float as_float(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t as_bits(float value) { return std::bit_cast<uint32_t>(value); }

// The facet normal: float32 differences, products and their difference in
// extended precision, rounded once.
void facet_normal(const float c[9], float normal[3]) {
    const float d = static_cast<long double>(c[0]) - c[6], e = static_cast<long double>(c[1]) - c[7],
                f = static_cast<long double>(c[2]) - c[8], g = static_cast<long double>(c[3]) - c[6],
                h = static_cast<long double>(c[4]) - c[7], l = static_cast<long double>(c[5]) - c[8];
    normal[0] = static_cast<long double>(e) * l - static_cast<long double>(h) * f;
    normal[1] = static_cast<long double>(f) * g - static_cast<long double>(d) * l;
    normal[2] = static_cast<long double>(d) * h - static_cast<long double>(e) * g;
}

} // namespace

soak_mesh soak_random_mesh(std::mt19937& random) {
    const int vertices = chance(random, 0.04) ? 0 : pick(random, 1, 24);
    const int faces = chance(random, 0.04) ? 0 : (chance(random, 0.05) ? -pick(random, 1, 3) : pick(random, 1, 24));
    const bool allow_non_finite = chance(random, 0.05);
    const bool risky_indices = chance(random, 0.1);

    soak_mesh mesh;
    float vertex_value = 0;
    const std::string vertex_text = count_text(random, vertices, &vertex_value);
    const std::string face_text = std::to_string(faces);
    mesh.vertex_count = vertex_value;
    mesh.vertex_text = vertex_text;
    mesh.face_count = faces;
    const std::string header = ply_header(vertex_text, face_text);
    mesh.header_bytes = static_cast<int64_t>(header.size());

    std::string body;
    for (int v = 0; v < vertices; ++v)
        for (int k = 0; k < 3; ++k) body += le_float(random_coordinate(random, allow_non_finite));
    for (int f = 0; f < faces; ++f) {
        const int corners = random_corner_count(random);
        body += static_cast<char>(corners);
        for (int k = 0; k < corners; ++k) body += le_int32(random_index(random, vertices, risky_indices));
    }
    // Cut short sometimes: inside the vertex records or inside the faces.
    if (!body.empty() && chance(random, 0.1)) body.resize(static_cast<size_t>(pick(random, 0, static_cast<int>(body.size()) - 1)));
    // Bytes after the last face are never read.
    if (chance(random, 0.05)) body += std::string(static_cast<size_t>(pick(random, 1, 20)), '\x5a');
    mesh.bytes = header + body;
    return mesh;
}

soak_expectation soak_expect(const soak_mesh& mesh) {
    soak_expectation x;
    const std::string& file = mesh.bytes;
    const int64_t size = static_cast<int64_t>(file.size());
    auto refuse = [&](const std::string& row) {
        x.rows_after_echo = {row, "CAN NOT PROCESS FILE"};
        x.outcome = soak_cannot_process;
        return x;
    };
    // Counts that are no whole number of records are named, the vertex
    // element's first.
    if (mesh.vertex_count != std::floor(mesh.vertex_count))
        return refuse("Element vertex count is not a whole number: " + mesh.vertex_text);
    if (mesh.face_count < 0) return refuse("Element face count is negative: " + std::to_string(mesh.face_count));
    // No vertices: nothing to convert, and with no faces either the file
    // is empty. Vertices without faces: a point cloud, which batch mode
    // converts.
    if (mesh.vertex_count == 0) {
        x.rows_after_echo.push_back("VERTEX NOT FOUND!");
        if (mesh.face_count == 0) {
            x.rows_after_echo.push_back("FACE NOT FOUND!");
            x.rows_after_echo.push_back("The PLY file is empty: it declares no vertices and no faces");
        }
        x.rows_after_echo.push_back("CAN NOT PROCESS FILE");
        x.outcome = soak_cannot_process;
        return x;
    }
    if (mesh.face_count == 0) x.outcome = soak_point_cloud;
    const int64_t vertices = static_cast<int64_t>(mesh.vertex_count);
    const int64_t faces = mesh.face_count;
    if (mesh.header_bytes + vertices * 12 > size)
        return refuse("Element vertex count is too large for the file: " + std::to_string(vertices));
    if (mesh.header_bytes + vertices * 12 + faces > size)
        return refuse("Element face count is too large for the file: " + std::to_string(faces));

    // Vertex lines: a value that is not finite stops the formatting with
    // error 5 at the first vertex line.
    int64_t at = mesh.header_bytes;
    for (int64_t v = 0; v < vertices; ++v) {
        for (int k = 0; k < 3; ++k) {
            const float value = as_float(word_at(file, at));
            at += 4;
            if (!std::isfinite(value)) {
                x.outcome = soak_runtime_error;
                x.error_number = 5;
                x.error_line = 206;
                return x;
            }
            x.points.push_back(value);
        }
    }

    // Faces and facets: a face of n corners gives the facets of corners 1,
    // k, k + 1; one whose list runs past the file's end, or one with a
    // corner that names no vertex, stops the conversion.
    std::string facets;
    int64_t facet_count = 0;
    for (int64_t f = 0; f < faces; ++f) {
        const int corners = byte_at(file, at);
        at += 1;
        if (at + 4 * corners > size) return refuse("File ends inside face " + std::to_string(f + 1));
        std::vector<int32_t> face;
        for (int k = 0; k < corners; ++k) {
            const int32_t index = static_cast<int32_t>(word_at(file, at));
            at += 4;
            if (index < 0 || index >= vertices)
                return refuse("Face " + std::to_string(f + 1) + " corner " + std::to_string(k + 1) +
                              ": vertex index " + std::to_string(index) + " is not one of 0 to " +
                              std::to_string(vertices - 1));
            face.push_back(index);
        }
        x.faces.push_back(face);
        for (int k = 1; k + 1 < corners; ++k) {
            float c[9];
            const int32_t corner[3] = {face[0], face[k], face[k + 1]};
            for (int j = 0; j < 3; ++j)
                for (int axis = 0; axis < 3; ++axis) c[3 * j + axis] = x.points[3 * corner[j] + axis];
            float normal[3];
            facet_normal(c, normal);
            for (float value : normal) facets += le_int32(static_cast<int32_t>(as_bits(value)));
            for (float value : c) facets += le_int32(static_cast<int32_t>(as_bits(value)));
            facets += std::string(2, '\0');
            ++facet_count;
        }
    }
    x.stl = le_int32(static_cast<int32_t>(facet_count)) + facets;
    return x;
}
