// The X3D format (--formats x3d, XML encoding) read back by tovrmlx3d: the
// points as float32 values, the polygons whole, the colours and normals of
// the vertices or the colours of the faces; a point cloud as a PointSet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "ply_fixture.h"
#include "scene_readers.h"
#include "temp_folder.h"

namespace {

template <class T>
std::string le(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

const std::vector<vertex3> points = {{0.1f, -2.5f, 0}, {2, 0, 0.125f}, {2, 2, 1e-7f}, {0, 2, -1e-3f}, {3, 0, 1}};

// Five vertices with normals and uchar colours (or colours of the faces),
// and the given faces (none: no face element).
std::string mesh(const std::vector<face_corners>& faces, bool face_colours) {
    std::vector<std::string> header = {"ply", "format binary_little_endian 1.0", "element vertex 5",
                                       "property float x", "property float y", "property float z",
                                       "property float nx", "property float ny", "property float nz"};
    if (!face_colours) header.insert(header.end(), {"property uchar red", "property uchar green", "property uchar blue"});
    if (!faces.empty()) {
        header.insert(header.end(), {"element face " + std::to_string(faces.size()),
                                     "property list uchar int vertex_indices"});
        if (face_colours) header.insert(header.end(), {"property float red", "property float green", "property float blue"});
    }
    header.push_back("end_header");
    std::string file = ply_lines(header);
    for (size_t i = 0; i < points.size(); ++i) {
        for (float value : points[i]) file += le(value);
        file += le(0.6f) + le(0.0f) + le(0.8f);
        if (!face_colours) file += std::string{static_cast<char>(50 * i), static_cast<char>(255), 0};
    }
    for (size_t f = 0; f < faces.size(); ++f) {
        file += static_cast<char>(faces[f].size());
        for (int32_t index : faces[f]) file += le(index);
        if (face_colours) file += le(0.25f * static_cast<float>(f)) + le(1.0f) + le(0.5f);
    }
    return file;
}

void expect_near_all(const mesh_points& got, const mesh_points& expected, const char* what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], expected[i][k], 1e-7) << what << " " << i << " " << k;
}

TEST(X3dOutput, ReadBackByTovrmlx3d) {
    const std::vector<face_corners> faces = {{0, 1, 2, 3}, {1, 4, 2}};
    const struct {
        const char* name;
        std::vector<face_corners> faces;
        bool face_colours;
    } cases[] = {
        {"VertexColoursAndNormals", faces, false},
        {"FaceColours", faces, true},
        {"PointCloud", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const temp_folder folder;
        folder.write("m.ply", mesh(c.faces, c.face_colours));
        const batch_result run =
            run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "x3d,iv", "m.ply", "m"});
        ASSERT_EQ(run.status, 0) << run.err;
        const vrml_reading x3d = read_with_tovrmlx3d(folder, "m.x3d");
        if (!x3d.available) GTEST_SKIP() << "tovrmlx3d is not installed";
        ASSERT_TRUE(x3d.read) << x3d.complaint;
        EXPECT_EQ(x3d.complaint, "");
        // (The points of a face set stand in a hidden PointSet too, named
        // for the face set to take.)
        if (c.faces.empty()) EXPECT_TRUE(x3d.point_set);
        // The float32 values exactly (tovrmlx3d writes them with 17 digits).
        mesh_points expected_points;
        for (const vertex3& p : points) expected_points.push_back({p[0], p[1], p[2]});
        ASSERT_EQ(x3d.points.size(), expected_points.size());
        for (size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(static_cast<float>(x3d.points[i][k]), points[i][k]) << i << " " << k;
        mesh_faces expected_faces;
        for (const face_corners& f : c.faces) expected_faces.push_back(f);
        EXPECT_EQ(x3d.faces, expected_faces);
        mesh_points colours;
        if (c.face_colours) {
            for (size_t f = 0; f < c.faces.size(); ++f) colours.push_back({0.25 * static_cast<double>(f), 1, 0.5});
        } else {
            for (size_t i = 0; i < points.size(); ++i) colours.push_back({50.0 * i / 255, 1, 0});
        }
        expect_near_all(x3d.colours, colours, "colour");
        EXPECT_EQ(x3d.colour_per_vertex, !c.face_colours);
        // A point set has no normals.
        expect_near_all(x3d.normals, c.faces.empty() ? mesh_points{} : mesh_points(5, {0.6, 0, 0.8}), "normal");
    }
}

} // namespace
