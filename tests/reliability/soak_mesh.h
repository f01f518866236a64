// Random meshes for the soak, and what the converter must make of each,
// worked out from the file's bytes with the classic body layout: vertex
// records of three float32, face records of a count byte and int32 indices;
// counts that are no whole number, records the file cannot hold and corners
// that name no vertex refused; polygons fanned into facets.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct soak_mesh {
    std::string bytes;          // the whole PLY file
    int64_t header_bytes = 0;   // the body starts at this 0-based offset
    float vertex_count = 0;     // as the header states them
    std::string vertex_text;    // the vertex count's text in the header
    int32_t face_count = 0;
};

// A mesh drawn at random: small counts, polygons of 0 to 255 corners,
// indices in range, beyond it and negative, ordinary and extreme floats
// (sometimes not finite), fractional and zero counts, and bodies cut short.
soak_mesh soak_random_mesh(std::mt19937& random);

// A point cloud (vertices, no faces) converts in batch mode to its texts
// alone.
enum soak_outcome { soak_converted, soak_cannot_process, soak_runtime_error, soak_point_cloud };

struct soak_expectation {
    soak_outcome outcome = soak_converted;
    int error_number = 0, error_line = 0;        // soak_runtime_error
    std::vector<std::string> rows_after_echo;    // console rows after the echo row
    std::vector<float> points;                   // x y z of each vertex line, in order
    std::vector<std::vector<int32_t>> faces;     // the indices of each face line
    std::string stl;                             // the STL file after the 80 banner bytes
};

soak_expectation soak_expect(const soak_mesh& mesh);
