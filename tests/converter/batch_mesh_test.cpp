// A real mesh of a few thousand faces: the STL file checked by admesh and by
// an independent reading, the VRML and Inventor lists parsed back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "batch_runner.h"
#include "mesh_lists.h"
#include "ply_fixture.h"

namespace {

// A closed UV sphere of radius 10: two poles and rings of vertices, faces
// counter-clockwise seen from outside.
struct mesh {
    // Index 0 is the north pole, the rings follow one after another with slices vertices each, and
    // the last index is the south pole; sphere(30, 60) gives 1 + 29 * 60 + 1 = 1742 vertices.
    std::vector<vertex3> vertices;
    std::vector<face_corners> faces;
};

// Builds slices triangles in each polar cap and two per slice in each of the stacks - 2 bands
// between rings, so 2 * slices * (stacks - 1) faces in all; sphere(30, 60) has 2 * 60 * 29 = 3480.
mesh sphere(int stacks, int slices) {
    mesh m;
    const double pi = std::acos(-1.0);
    m.vertices.push_back({0, 0, 10});
    for (int i = 1; i < stacks; ++i) {
        // Theta runs from pi / stacks to pi * (stacks - 1) / stacks, leaving out the poles, which
        // are pushed on their own.
        const double theta = pi * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double phi = 2 * pi * j / slices;
            m.vertices.push_back({static_cast<float>(10 * std::sin(theta) * std::cos(phi)),
                                  static_cast<float>(10 * std::sin(theta) * std::sin(phi)),
                                  static_cast<float>(10 * std::cos(theta))});
        }
    }
    const int south = static_cast<int>(m.vertices.size());
    m.vertices.push_back({0, 0, -10});
    // Ring i counts from 1, and j % slices wraps the seam, so with 60 slices ring(1, 60) is 1
    // again and the last triangle of each ring closes on its first vertex.
    auto ring = [&](int i, int j) { return 1 + (i - 1) * slices + j % slices; };
    for (int j = 0; j < slices; ++j) m.faces.push_back({0, ring(1, j), ring(1, j + 1)});
    for (int i = 1; i < stacks - 1; ++i) {
        for (int j = 0; j < slices; ++j) {
            m.faces.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            m.faces.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
    }
    // Listing the pole between the two ring vertices reverses the order used in the north cap, so
    // these normals point down and out of the sphere.
    for (int j = 0; j < slices; ++j) m.faces.push_back({ring(stacks - 1, j), south, ring(stacks - 1, j + 1)});
    return m;
}

float float_at(const std::string& bytes, size_t offset) {
    uint32_t bits = 0;
    // Builds the bits from the byte at offset + 3 down to the byte at offset, so the first byte
    // ends least significant: the STL's little-endian order whatever the host's.
    for (int k = 3; k >= 0; --k) bits = bits << 8 | static_cast<uint8_t>(bytes[offset + k]);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

class BatchMesh : public testing::Test {
protected:
    // One conversion serves every test of the suite; the tests only read shape, folder and run.
    static void SetUpTestSuite() {
        shape = new mesh(sphere(30, 60));
        folder = new temp_folder;
        folder->write("sphere.ply", ply_file(shape->vertices, shape->faces));
        run = new batch_result(run_batch(*folder, "sphere.ply", "sphere"));
    }
    static void TearDownTestSuite() {
        delete run;
        delete folder;
        delete shape;
    }
    static mesh* shape;
    static temp_folder* folder;
    static batch_result* run;
};

mesh* BatchMesh::shape = nullptr;
temp_folder* BatchMesh::folder = nullptr;
batch_result* BatchMesh::run = nullptr;

TEST_F(BatchMesh, ConvertsWithoutARow) {
    ASSERT_EQ(shape->faces.size(), 3480u);
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_EQ(lines_of(run->out).size(), 14u); // the dialogue and the echo row
}

TEST_F(BatchMesh, AdmeshReadsOneClosedOutwardSolid) {
    const admesh_run admesh = run_admesh(*folder, "sphere.stl");
    if (!admesh.installed) GTEST_SKIP() << "admesh is not installed";
    // The expected volume comes from the source mesh, so STL facets wound the other way would not
    // match admesh's figure.
    expect_one_closed_outward_solid(admesh.report, 3480, signed_volume(shape->vertices, shape->faces));
}

TEST_F(BatchMesh, StlFacetsHoldTheCornersAndTheirCrossProduct) {
    const std::string stl = folder->read("sphere.stl");
    // An 80-byte header, a 4-byte facet count and 50 bytes per facet: 84 + 50 * 3480 = 174084
    // bytes.
    ASSERT_EQ(stl.size(), 84 + 50 * shape->faces.size());
    EXPECT_EQ(stl.substr(80, 4), le_int32(3480));
    for (size_t k = 0; k < shape->faces.size(); ++k) {
        const size_t at = 84 + 50 * k;
        const vertex3 corner[3] = {shape->vertices[shape->faces[k][0]], shape->vertices[shape->faces[k][1]],
                                   shape->vertices[shape->faces[k][2]]};
        // The corners sit after the 12-byte normal and must match the source floats byte for byte.
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(stl.substr(at + 12 + 12 * c, 12), le_float(corner[c][0]) + le_float(corner[c][1]) + le_float(corner[c][2]))
                << "facet " << k;
        double u[3], v[3];
        for (int axis = 0; axis < 3; ++axis) {
            // Differences are taken in double so the expected normal carries no float rounding of
            // its own.
            u[axis] = double(corner[1][axis]) - corner[0][axis];
            v[axis] = double(corner[2][axis]) - corner[0][axis];
        }
        const double normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        // A tolerance of 1e-5 of the normal's length scales with the facet, so small facets near
        // the poles are held to the same relative accuracy as large ones.
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_NEAR(float_at(stl, at + 4 * axis), normal[axis], length * 1e-5) << "facet " << k;
        // The last two bytes of each facet, the attribute count, must be zero.
        ASSERT_EQ(stl.substr(at + 48, 2), std::string(2, '\0'));
    }
}

TEST_F(BatchMesh, VrmlListsParseBackToTheMesh) {
    const std::string wrl = folder->read("sphere.wrl");
    expect_point_list(wrl, shape->vertices);
    expect_face_list(wrl, shape->faces);
}

TEST_F(BatchMesh, InventorListsParseBackToTheMesh) {
    const std::string iv = folder->read("sphere.iv");
    expect_point_list(iv, shape->vertices);
    expect_face_list(iv, shape->faces);
}

} // namespace
