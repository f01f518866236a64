// The new formats read by parsers nobody here wrote: assimp ("assimp info",
// which triangulates) and meshio read the OBJ, ASCII STL and PLY files, and
// MeshLab (meshlabserver) the OBJ, X3D, ASCII STL and PLY files; their
// counts of points, faces and facets and their bounding boxes agree with
// the PLY file. A reader that is not installed skips its checks and says so.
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

// MeshLab: meshlabserver loads the file and saves what it read as an ASCII
// PLY file (MeshLab keeps triangles alone: polygons are triangulated), whose
// vertices and faces are counted here, with the box of the vertices. It
// needs a display to start, even with nothing to show: a private X server
// (xvfb-run) gives it one.
struct meshlab_reading {
    bool installed = false;
    bool read = false; // it saved a PLY file of what it read
    int vertices = -1, faces = -1;
    box bounds;
    std::string report; // what it printed, and why nothing was read
};

// meshlabserver, and xvfb-run to give it a display.
bool meshlab_installed(const temp_folder& folder) {
    return run_command(folder, {"sh", "-c", "command -v meshlabserver && command -v xvfb-run"}).status == 0;
}

// Runs meshlabserver -i input -o output (with the options given) under
// xvfb-run; its printout.
batch_result run_meshlab(const temp_folder& folder, const std::string& input, const std::string& output,
                         const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"env",          "HOME=" + folder.path(), "xvfb-run", "-a", "meshlabserver",
                                     "-i",           input,                   "-o",       output};
    argv.insert(argv.end(), options.begin(), options.end());
    return run_command(folder, argv, 120);
}

meshlab_reading read_with_meshlab(const temp_folder& folder, const std::string& name) {
    meshlab_reading reading;
    reading.installed = meshlab_installed(folder);
    if (!reading.installed) return reading;
    const std::string back = name + ".meshlab.ply";
    const batch_result run = run_meshlab(folder, name, back, {"-m", "sa"});
    reading.report = "meshlabserver ended with " + std::to_string(run.status) + ":\n" + run.out + run.err;
    if (run.status != 0 || !folder.exists(back)) return reading;
    std::istringstream in(folder.read(back));
    std::string line;
    bool ascii = false;
    while (std::getline(in, line) && line != "end_header") {
        std::istringstream words(line);
        std::string word, element;
        int count = 0;
        words >> word;
        if (word == "format") ascii = line == "format ascii 1.0";
        if (word != "element" || !(words >> element >> count)) continue;
        if (element == "vertex") reading.vertices = count;
        if (element == "face") reading.faces = count;
    }
    if (!ascii || reading.vertices < 0) {
        reading.report += "\nno ASCII PLY file with vertices came back";
        return reading;
    }
    for (int v = 0; v < reading.vertices; ++v) {
        std::array<double, 3> p{};
        if (!std::getline(in, line) || !(std::istringstream(line) >> p[0] >> p[1] >> p[2])) {
            reading.report += "\nvertex " + std::to_string(v) + " is missing";
            return reading;
        }
        for (int k = 0; k < 3; ++k) {
            reading.bounds.low[k] = std::min(reading.bounds.low[k], p[k]);
            reading.bounds.high[k] = std::max(reading.bounds.high[k], p[k]);
        }
    }
    reading.read = true;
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


// The seven vertices alone, as a point cloud: a PLY file without faces.
std::string point_cloud_file() {
    return ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 7", "property float x",
                      "property float y", "property float z", "end_header"}) +
           ply_vertices(vertices);
}

// MeshLab reads the new outputs back. It keeps triangles alone: the three
// polygons come back as six triangles. It merges the corners of STL facets
// where they meet: all seven vertices come back from the ASCII STL file.
TEST(MeshLabReads, TheNewOutputs) {
    const temp_folder probe;
    if (!meshlab_installed(probe))
        GTEST_SKIP() << "meshlabserver (Debian package meshlab) or xvfb-run is not installed: MeshLab's readings "
                        "are not checked";
    struct output_case {
        const char* formats;
        const char* file;
        bool point_cloud;
        bool switch_shown; // see below
        int vertices, faces;
    };
    // MeshLab's X3D importer takes the nodes a DEF names only from the
    // children it visits, and of a Switch it visits the chosen one alone:
    // the USE of the face set then names no node it knows, and meshlabserver
    // waits without end (as it does for any USE of an unknown name). Our
    // face set takes its points from a hidden Switch choice, which is valid
    // X3D (tovrmlx3d reads it, x3d_output_test.cpp); so the face set is read
    // here with that choice shown, its whichChoice alone changed, and
    // MeshLab counts the seven points twice: once for the point set shown,
    // once for the face set that uses them.
    const output_case cases[] = {
        {"obj", "m.obj", true, false, 7, 0},  {"x3d", "m.x3d", true, false, 7, 0},
        {"x3d", "m.x3d", false, true, 14, 6}, {"stla", "m.stl", false, false, 7, 6},
        {"ply", "m.ply", false, false, 7, 6},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.point_cloud ? " of the point cloud" : " of the mesh"));
        const temp_folder folder;
        folder.write("in.ply", c.point_cloud ? point_cloud_file() : ply_file(vertices, faces));
        const batch_result run =
            run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", c.formats, "in.ply", "m"});
        ASSERT_EQ(run.status, 0) << run.err;
        if (c.switch_shown) {
            std::string x3d = folder.read(c.file);
            const std::string hidden = "<Switch whichChoice=\"-1\">";
            const size_t at = x3d.find(hidden);
            ASSERT_NE(at, std::string::npos) << x3d;
            ASSERT_EQ(x3d.find(hidden, at + 1), std::string::npos) << x3d;
            x3d.replace(at, hidden.size(), "<Switch whichChoice=\"0\">");
            folder.write(c.file, x3d);
        }
        const meshlab_reading meshlab = read_with_meshlab(folder, c.file);
        ASSERT_TRUE(meshlab.read) << meshlab.report;
        EXPECT_EQ(meshlab.vertices, c.vertices) << meshlab.report;
        EXPECT_EQ(meshlab.faces, c.faces) << meshlab.report;
        expect_box(meshlab.bounds, "MeshLab");
    }
}

// The OBJ file of a mesh. MeshLab 2020.09 as Debian 12 builds it stops at an
// assertion of its OBJ importer on an OBJ file with faces, its own too
// ("(numTriangles +numVertices) == numVerticesPlusFaces+extraTriangles" in
// import_obj.h): where it cannot read back the OBJ file it writes itself of
// the same mesh, the fault is its own and the check is skipped, saying so.
TEST(MeshLabReads, TheObjFileOfAMesh) {
    const temp_folder folder;
    if (!meshlab_installed(folder))
        GTEST_SKIP() << "meshlabserver (Debian package meshlab) or xvfb-run is not installed: MeshLab's readings "
                        "are not checked";
    folder.write("in.ply", ply_file(vertices, faces));
    const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "obj", "in.ply", "m"});
    ASSERT_EQ(run.status, 0) << run.err;
    const meshlab_reading meshlab = read_with_meshlab(folder, "m.obj");
    if (!meshlab.read) {
        const batch_result own = run_meshlab(folder, "in.ply", "own.obj", {});
        ASSERT_EQ(own.status, 0) << "MeshLab wrote no OBJ file of the mesh: " << own.out << own.err;
        const meshlab_reading own_back = read_with_meshlab(folder, "own.obj");
        if (!own_back.read && own_back.report.find("import_obj.h") != std::string::npos)
            GTEST_SKIP() << "this MeshLab cannot read an OBJ file with faces, not even its own (its OBJ importer "
                            "stops at an assertion): MeshLab's reading of the OBJ file of a mesh is not checked\n"
                         << own_back.report;
        FAIL() << "MeshLab reads its own OBJ file of the mesh but not ours:\n" << meshlab.report;
    }
    EXPECT_EQ(meshlab.vertices, 7) << meshlab.report;
    EXPECT_EQ(meshlab.faces, 6) << meshlab.report;
    expect_box(meshlab.bounds, "MeshLab");
}

} // namespace
