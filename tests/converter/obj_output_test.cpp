// The OBJ format (--formats obj): "v" lines of the shortest float32 texts
// (with the vertex's colour after its coordinates where the vertices have colours),
// "vn" lines where the file has normals (the faces then name them as
// "i//i"), "f" lines with 1-based indices and polygons whole; a point cloud
// gives its "v" lines alone. The other outputs of the run keep their bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_runner.h"
#include "ply_fixture.h"
#include "temp_folder.h"

namespace {

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

template <class T>
std::string le(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Three vertices with normals (nx, ny, nz) and uchar colours, and a face
// element with the given faces (none: no face element).
std::string with_normals(const std::vector<face_corners>& faces) {
    std::vector<std::string> header = {"ply",
                                       "format binary_little_endian 1.0",
                                       "element vertex 3",
                                       "property float x",
                                       "property float y",
                                       "property float z",
                                       "property float nx",
                                       "property float ny",
                                       "property float nz",
                                       "property uchar red",
                                       "property uchar green",
                                       "property uchar blue"};
    if (!faces.empty())
        header.insert(header.end(), {"element face " + std::to_string(faces.size()),
                                     "property list uchar int vertex_indices"});
    header.push_back("end_header");
    std::string file = ply_lines(header);
    const float values[3][6] = {{0.1f, 0, -7}, {1e-7f, 123456.79f, 2}, {1.0f / 3, 0.5f, 0, 0.6f, 0.8f, 0}};
    const char* const colours[3] = {"\x0a\x14\x1e", "\xff\x00\x80", "\x00\x33\x66"};
    for (int v = 0; v < 3; ++v) {
        for (float value : values[v]) file += le(value);
        file += std::string(colours[v], 3);
    }
    for (const face_corners& face : faces) {
        file += static_cast<char>(face.size());
        for (int32_t index : face) file += le(index);
    }
    return file;
}

// Each vertex's colour after its coordinates, as the colour lists take it
// (uchar / 255) and written as the shortest float32 text.
const std::vector<std::string> v_lines = {"v 0.1 0 -7 0.039215688 0.078431375 0.11764706",
                                          "v 1e-07 123456.79 2 1 0 0.5019608", "v 0.33333334 0.5 0 0 0.2 0.4"};
const std::vector<std::string> vn_lines = {"vn 0 0 0", "vn 0 0 0", "vn 0.6 0.8 0"};

TEST(ObjOutput, HoldsPointsNormalsAndWholePolygons) {
    const struct {
        const char* name;
        std::vector<face_corners> faces;
        std::vector<std::string> face_lines;
        std::string note; // on standard error
    } cases[] = {
        {"TriangleAndLine", {{0, 1, 2}, {2, 0}}, {"f 1//1 2//2 3//3", "f 3//3 1//1"}, ""},
        {"PointCloud", {}, {}, "plyconv: m.ply: a point cloud has no facets; no STL written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const temp_folder folder;
        folder.write("m.ply", with_normals(c.faces));
        const batch_result plain = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "m.ply", "plain"});
        ASSERT_EQ(plain.status, 0) << plain.err;
        const batch_result run =
            run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "obj,wrl,iv,stl", "m.ply", "m"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.note);
        std::vector<std::string> lines = {"# Wavefront OBJ written by plyconv"};
        lines.insert(lines.end(), v_lines.begin(), v_lines.end());
        // A point cloud's points have no normals in the texts either.
        if (!c.faces.empty()) lines.insert(lines.end(), vn_lines.begin(), vn_lines.end());
        lines.insert(lines.end(), c.face_lines.begin(), c.face_lines.end());
        EXPECT_EQ(folder.read("m.obj"), crlf(lines));
        for (const char* extension : {".wrl", ".iv", ".stl"})
            EXPECT_EQ(folder.read(std::string("m") + extension), folder.read(std::string("plain") + extension))
                << extension;
    }
}

} // namespace
