// The new formats read by parsers nobody here wrote: assimp ("assimp info",
// which triangulates) and meshio read the OBJ, ASCII STL and PLY files; their
// counts of points, faces and facets and their bounding boxes agree with
// the PLY file. A reader that is not installed skips its checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "ply_fixture.h"
#include "temp_folder.h"

namespace {

const std::vector<vertex3> vertices = {{0.1f, -2.5f, 0}, {2, 0, 0.125f}, {2, 2, 0}, {0, 2, -1e-3f},
                                       {3, 0, 1},        {4, 1, 1},      {3.5f, 2.5f, 1.25f}};
// A quadrilateral, a pentagon and a triangle: 2 + 3 + 1 facets.
const std::vector<face_corners> faces = {{0, 1, 2, 3}, {1, 4, 5, 6, 2}, {0, 2, 6}};

struct box {
    std::array<double, 3> low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
};

box box_of_vertices() {
    box b;
    for (const vertex3& v : vertices)
        for (int k = 0; k < 3; ++k) {
            b.low[k] = std::min(b.low[k], static_cast<double>(v[k]));
            b.high[k] = std::max(b.high[k], static_cast<double>(v[k]));
        }
    return b;
}

void expect_box(const box& got, const std::string& what) {
    const box expected = box_of_vertices();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got.low[k], expected.low[k], 1e-6) << what << " low " << k;
        EXPECT_NEAR(got.high[k], expected.high[k], 1e-6) << what << " high " << k;
    }
}

// assimp info: its faces (triangles after its triangulation) and box.
struct assimp_reading {
    bool installed = false;
    int faces = -1;
    box bounds;
    std::string report;
};

assimp_reading read_with_assimp(const temp_folder& folder, const std::string& name) {
    assimp_reading reading;
    const batch_result run = run_command(folder, {"assimp", "info", name});
    reading.installed = run.status != -1 && run.status != 127;
    reading.report = run.out + run.err;
    std::smatch match;
    if (std::regex_search(reading.report, match, std::regex(R"(Faces:\s+(\d+))"))) reading.faces = std::stoi(match[1]);
    for (const auto& [label, corner] : {std::pair{"Minimum point", &reading.bounds.low},
                                        std::pair{"Maximum point", &reading.bounds.high}}) {
        if (!std::regex_search(reading.report, match,
                               std::regex(std::string(label) + R"(\s+\((\S+) (\S+) (\S+)\))")))
            continue;
        for (int k = 0; k < 3; ++k) (*corner)[k] = std::stod(match[k + 1]);
    }
    return reading;
}

// meshio: its points, the number of cells of each size, and its box, each
// value as the float32 nearest to what it read.
struct meshio_reading {
    bool installed = false;
    std::string report; // "points N", "cells SIZE COUNT", "box x y z x y z" lines, or the error
};

meshio_reading read_with_meshio(const temp_folder& folder, const std::string& name) {
    const std::string script =
        "import sys\n"
        "try:\n"
        "    import meshio\n"
        "except ImportError:\n"
        "    sys.exit(127)\n"
        "m = meshio.read(sys.argv[1])\n"
        "print('points', len(m.points))\n"
        "for c in m.cells:\n"
        "    print('cells', len(c.data[0]), len(c.data))\n"
        "import numpy\n"
        "corners = list(m.points.min(axis=0)) + list(m.points.max(axis=0))\n"
        "print('box', *['%.9g' % numpy.float32(v) for v in corners])\n";
    folder.write("read_meshio.py", script);
    const batch_result run = run_command(folder, {PLYCONV_PYTHON, "read_meshio.py", name});
    meshio_reading reading;
    reading.installed = run.status != 127 && run.status != -1;
    reading.report = run.status == 0 ? run.out : run.out + run.err;
    return reading;
}

std::string box_line() {
    const box b = box_of_vertices();
    std::ostringstream line;
    line.precision(9);
    line << "box";
    for (double v : b.low) line << ' ' << static_cast<float>(v);
    for (double v : b.high) line << ' ' << static_cast<float>(v);
    return line.str() + "\n";
}

TEST(OutsideReaders, ReadTheObjFile) {
    const temp_folder folder;
    folder.write("m.ply", ply_file(vertices, faces));
    const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "obj", "m.ply", "m"});
    ASSERT_EQ(run.status, 0) << run.err;
    const assimp_reading assimp = read_with_assimp(folder, "m.obj");
    const meshio_reading meshio = read_with_meshio(folder, "m.obj");
    if (!assimp.installed && !meshio.installed) GTEST_SKIP() << "neither assimp nor meshio is installed";
    if (assimp.installed) {
        EXPECT_EQ(assimp.faces, 6) << assimp.report;
        expect_box(assimp.bounds, "assimp");
    }
    if (meshio.installed) {
        // Polygons whole: a cell block for each size, in the order met.
        EXPECT_EQ(meshio.report, "points 7\ncells 4 1\ncells 5 1\ncells 3 1\n" + box_line());
    }
}

TEST(OutsideReaders, ReadTheAsciiStlFile) {
    const temp_folder folder;
    folder.write("m.ply", ply_file(vertices, faces));
    const batch_result run =
        run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "stla", "m.ply", "m"});
    ASSERT_EQ(run.status, 0) << run.err;
    const assimp_reading assimp = read_with_assimp(folder, "m.stl");
    const meshio_reading meshio = read_with_meshio(folder, "m.stl");
    if (!assimp.installed && !meshio.installed) GTEST_SKIP() << "neither assimp nor meshio is installed";
    if (assimp.installed) {
        EXPECT_EQ(assimp.faces, 6) << assimp.report;
        expect_box(assimp.bounds, "assimp");
    }
    if (meshio.installed) {
        // The corners of the facets, merged where they meet: the seven
        // vertices, all of them corners.
        EXPECT_EQ(meshio.report, "points 7\ncells 3 6\n" + box_line());
    }
}

TEST(OutsideReaders, ReadThePlyFile) {
    const temp_folder folder;
    folder.write("m.ply", ply_file(vertices, faces));
    const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "ply", "m.ply", "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    const assimp_reading assimp = read_with_assimp(folder, "out.ply");
    const meshio_reading meshio = read_with_meshio(folder, "out.ply");
    if (!assimp.installed && !meshio.installed) GTEST_SKIP() << "neither assimp nor meshio is installed";
    if (assimp.installed) {
        EXPECT_EQ(assimp.faces, 6) << assimp.report;
        expect_box(assimp.bounds, "assimp");
    }
    if (meshio.installed) {
        // Polygons whole: a cell block for each size, in the order met.
        EXPECT_EQ(meshio.report, "points 7\ncells 4 1\ncells 5 1\ncells 3 1\n" + box_line());
    }
}

// The colours of the "v" lines as assimp takes them: exported by it as an
// ASCII PLY file, each vertex has the uchar colour of the input.
TEST(OutsideReaders, AssimpReadsTheObjVertexColours) {
    const temp_folder folder;
    std::string file = ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "property float x",
                                  "property float y", "property float z", "property uchar red", "property uchar green",
                                  "property uchar blue", "element face 1", "property list uchar int vertex_indices",
                                  "end_header"});
    const std::vector<std::array<int, 6>> points = {{0, 0, 0, 200, 90, 0}, {1, 0, 0, 0, 255, 7}, {0, 1, 0, 33, 66, 99}};
    for (const auto& p : points) {
        for (int k = 0; k < 3; ++k) file += le_float(static_cast<float>(p[k]));
        for (int k = 3; k < 6; ++k) file += static_cast<char>(p[k]);
    }
    file += std::string(1, '\3') + le_int32(0) + le_int32(1) + le_int32(2);
    folder.write("m.ply", file);
    const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "obj", "m.ply", "m"});
    ASSERT_EQ(run.status, 0) << run.err;
    const batch_result exported = run_command(folder, {"assimp", "export", "m.obj", "back.ply", "-fply"});
    if (exported.status == 127 || exported.status == -1) GTEST_SKIP() << "assimp is not installed";
    ASSERT_EQ(exported.status, 0) << exported.out << exported.err;
    const std::string text = folder.read("back.ply");
    ASSERT_NE(text.find("property uchar red"), std::string::npos) << text;
    std::istringstream body(text.substr(text.find("end_header\n") + 11));
    for (int v = 0; v < 3; ++v) {
        double x, y, z;
        int r, g, b, a;
        ASSERT_TRUE(body >> x >> y >> z >> r >> g >> b >> a) << text;
        bool found = false;
        for (const auto& p : points)
            if (p[0] == x && p[1] == y && p[2] == z) {
                found = true;
                EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{p[3], p[4], p[5]})) << x << " " << y;
            }
        EXPECT_TRUE(found) << x << " " << y << " " << z;
    }
}

} // namespace
