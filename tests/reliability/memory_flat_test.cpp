// Memory stays flat: a mesh a hundred times larger must not raise the
// program's peak resident memory by more than a few MiB, read from a file
// or from a pipe, with or without lists of colours and normals (passes of
// their own over the records). The peak is the child's own (wait4), an
// invariant with a generous bound, not a timing.
#include <gtest/gtest.h>

#include "batch_runner.h"
#include "child_run.h"
#include "ply_fixture.h"

namespace {

// A grid of n x n vertices and its 2 (n - 1)^2 triangles, as quadrilaterals
// every third face, so that polygons pass too; with lists, every vertex has
// float normals and uchar colours after its coordinates.
std::string grid_mesh(int n, bool lists = false) {
    std::vector<vertex3> vertices;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) vertices.push_back({x * 0.5f, y * 0.5f, static_cast<float>((x * y) % 11)});
    std::vector<face_corners> faces;
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const int a = y * n + x, b = a + 1, c = a + n, d = c + 1;
            if ((x + y) % 3 == 0) {
                faces.push_back({a, b, d, c});
            } else {
                faces.push_back({a, b, d});
                faces.push_back({a, d, c});
            }
        }
    if (!lists) return ply_file(vertices, faces);
    std::string ply = ply_lines({"ply", "format binary_little_endian 1.0",
                                 "element vertex " + std::to_string(vertices.size()), "property float x",
                                 "property float y", "property float z", "property float nx", "property float ny",
                                 "property float nz", "property uchar red", "property uchar green",
                                 "property uchar blue", "element face " + std::to_string(faces.size()),
                                 "property list uchar int vertex_indices", "end_header"});
    for (size_t i = 0; i < vertices.size(); ++i) {
        for (float c : vertices[i]) ply += le_float(c);
        for (float c : {0.0f, 0.6f, 0.8f}) ply += le_float(c);
        for (size_t k = 0; k < 3; ++k) ply += static_cast<char>((i * 7 + k * 50) & 0xff);
    }
    return ply + ply_faces(faces);
}

// The peak of a run on the mesh of each side, from a file or through a pipe
// on standard input ("-"), with or without lists.
void hundred_times_larger_keeps_the_peak(bool through_a_pipe, bool lists) {
    constexpr int64_t most_growth_kib = 4 * 1024;
    int64_t peak[2] = {};
    const int sides[2] = {12, 120}; // 100 times the vertices and faces
    for (int i = 0; i < 2; ++i) {
        temp_folder folder;
        folder.write("in.ply", grid_mesh(sides[i], lists));
        child_options options;
        options.folder = folder.path();
        options.time_limit_seconds = 240;
        if (through_a_pipe) options.input_through_pipe = folder.at("in.ply");
        const child_result r = run_plyconv_batch(through_a_pipe ? "-" : "in.ply", "out", options);
        ASSERT_EQ(r.status, 0) << r.err;
        peak[i] = r.peak_rss_kib;
    }
    EXPECT_LE(peak[1] - peak[0], most_growth_kib) << "peak " << peak[0] << " KiB for the small mesh, " << peak[1]
                                                  << " KiB for the large one";
}

class MemoryFlat : public testing::TestWithParam<bool> {};

TEST_P(MemoryFlat, HundredTimesLargerMeshKeepsThePeak) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own bookkeeping grows with every allocation; the release build checks this";
#endif
    hundred_times_larger_keeps_the_peak(false, GetParam());
}

// Standard input is copied whole before it is read by position: through a
// buffer of its own size, never held in memory.
TEST_P(MemoryFlat, HundredTimesLargerMeshThroughAPipeKeepsThePeak) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own bookkeeping grows with every allocation; the release build checks this";
#endif
    hundred_times_larger_keeps_the_peak(true, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lists, MemoryFlat, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "WithColoursAndNormals" : "PositionsAndFacesAlone");
});

} // namespace
