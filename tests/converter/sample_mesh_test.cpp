// The sample mesh that ships with plyconv: its layout, that its script makes
// it, that the build puts it next to the program, and that it converts
// cleanly: admesh reads one closed solid from the STL, and the VRML and
// Inventor lists parse back to the mesh.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

#include "batch_runner.h"
#include "mesh_lists.h"
#include "temp_folder.h"

namespace {

// Reads the sample PLY file that ships with plyconv by hand and checks it, the script that makes
// it, the copy the build places beside the program, and its conversion. read_sample splits the
// header at newlines up to "end_header" and requires exactly ten lines, with the vertex and face
// counts on the fourth and eighth. It then reads 12-byte vertices and 13-byte faces, each face a
// count byte and three int32 indices. whole is set only when every record is present, each face
// has three in-range corners and no byte follows. SampleMesh reads, parses and converts the file
// once per suite, and every test reads those shared statics.
struct sample_mesh {
    std::vector<std::string> header;
    mesh_vertices vertices;
    mesh_faces faces;
    bool whole = false; // every face a triangle, every index in range, no byte left over
};

// The byte at at + 3 is shifted in first, so bytes 01 02 03 04 give 0x04030201. There is no bounds
// check here; callers first test at + 12 or at + 13 against the size.
uint32_t le_word(const std::string& bytes, size_t at) {
    uint32_t word = 0;
    for (int k = 3; k >= 0; --k) word = word << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
    return word;
}

// Reads the file byte by byte, little-endian, as the layout says.
sample_mesh read_sample(const std::string& bytes) {
    sample_mesh mesh;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        // A header with no newline returns with no vertices, and whole stays false.
        if (end == std::string::npos) return mesh;
        mesh.header.push_back(bytes.substr(at, end - at));
        at = end + 1;
        if (mesh.header.back() == "end_header") break;
    }
    // Any other header shape returns before the body is read, so the layout test's header
    // comparison shows the mismatch.
    if (mesh.header.size() != 10 || mesh.header[3].rfind("element vertex ", 0) != 0 ||
        mesh.header[7].rfind("element face ", 0) != 0)
        return mesh;
    // The offsets 15 and 13 skip "element vertex " and "element face ". std::stol throws if no
    // digits follow.
    const long vertex_count = std::stol(mesh.header[3].substr(15));
    const long face_count = std::stol(mesh.header[7].substr(13));
    // The loop stops early when fewer than 12 bytes remain, and the count check below then clears
    // whole.
    for (long v = 0; v < vertex_count && at + 12 <= bytes.size(); ++v, at += 12) {
        std::array<float, 3> p{};
        for (int axis = 0; axis < 3; ++axis) {
            const uint32_t word = le_word(bytes, at + 4 * static_cast<size_t>(axis));
            std::memcpy(&p[static_cast<size_t>(axis)], &word, 4);
        }
        mesh.vertices.push_back(p);
    }
    bool whole = mesh.vertices.size() == static_cast<size_t>(vertex_count);
    for (long f = 0; f < face_count && at + 13 <= bytes.size(); ++f, at += 13) {
        // The list's count byte must be 3.
        whole = whole && bytes[at] == 3;
        std::vector<int32_t> corners(3);
        for (int c = 0; c < 3; ++c) {
            corners[static_cast<size_t>(c)] = static_cast<int32_t>(le_word(bytes, at + 1 + 4 * static_cast<size_t>(c)));
            whole = whole && corners[static_cast<size_t>(c)] >= 0 && corners[static_cast<size_t>(c)] < vertex_count;
        }
        mesh.faces.push_back(corners);
    }
    // For 1536 vertices and 3072 faces, the body must be 1536 * 12 + 3072 * 13 = 58368 bytes
    // exactly after end_header.
    mesh.whole = whole && mesh.faces.size() == static_cast<size_t>(face_count) && at == bytes.size();
    return mesh;
}

class SampleMesh : public testing::Test {
protected:
    // Runs once for the whole suite, so the file is converted a single time. The heap objects live
    // until TearDownTestSuite deletes them in reverse order.
    static void SetUpTestSuite() {
        bytes = new std::string(read_file(PLYCONV_SAMPLE));
        mesh = new sample_mesh(read_sample(*bytes));
        folder = new temp_folder;
        folder->write("knot.ply", *bytes);
        run = new batch_result(run_batch(*folder, "knot.ply", "knot"));
    }
    static void TearDownTestSuite() {
        delete run;
        delete folder;
        delete mesh;
        delete bytes;
    }
    static std::string* bytes;
    static sample_mesh* mesh;
    static temp_folder* folder;
    static batch_result* run;
};

std::string* SampleMesh::bytes = nullptr;
sample_mesh* SampleMesh::mesh = nullptr;
temp_folder* SampleMesh::folder = nullptr;
batch_result* SampleMesh::run = nullptr;

TEST_F(SampleMesh, HasTheAcceptedLayoutAndAFewThousandFaces) {
    const std::vector<std::string> expected = {
        "ply", "format binary_little_endian 1.0", "comment trefoil knot tube made by make_knot.py",
        "element vertex 1536", "property float x", "property float y", "property float z",
        "element face 3072", "property list uchar int vertex_indices", "end_header"};
    EXPECT_EQ(mesh->header, expected);
    EXPECT_TRUE(mesh->whole);
    EXPECT_EQ(mesh->faces.size(), 3072u);
    // Faces counter-clockwise seen from outside.
    EXPECT_GT(signed_volume(mesh->vertices, mesh->faces), 0);
}

TEST_F(SampleMesh, ItsScriptMakesItByteForByte) {
    const temp_folder scratch;
    const batch_result made = run_command(scratch, {"python3", PLYCONV_SAMPLE_SCRIPT, scratch.at("again.ply")});
    // A status of 127 or -1 is taken to mean python3 could not be run, so the test skips instead
    // of failing.
    if (made.status == 127 || made.status == -1) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(made.status, 0) << made.err;
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing both binary files.
    EXPECT_TRUE(scratch.read("again.ply") == *bytes) << "samples/knot.ply differs from what make_knot.py makes";
}

TEST_F(SampleMesh, TheBuildPutsItNextToTheProgram) {
    EXPECT_TRUE(read_file(PLYCONV_SAMPLE_BESIDE_PROGRAM) == *bytes) << PLYCONV_SAMPLE_BESIDE_PROGRAM;
}

TEST_F(SampleMesh, ConvertsInBatchMode) {
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_EQ(run->err, "");
    const std::vector<std::string> rows = lines_of(run->out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), " knot.ply > knot.wrl & knot.iv & knot.stl");
    EXPECT_EQ(folder->names(), (std::vector<std::string>{"knot.iv", "knot.ply", "knot.stl", "knot.wrl"}));
}

TEST_F(SampleMesh, AdmeshReadsOneClosedOutwardSolid) {
    const admesh_run admesh = run_admesh(*folder, "knot.stl");
    if (!admesh.installed) GTEST_SKIP() << "admesh is not installed";
    // All 3072 faces are triangles, so admesh should report that many facets.
    expect_one_closed_outward_solid(admesh.report, 3072, signed_volume(mesh->vertices, mesh->faces));
}

TEST_F(SampleMesh, VrmlListsParseBackToTheMesh) {
    const std::string wrl = folder->read("knot.wrl");
    expect_point_list(wrl, mesh->vertices);
    expect_face_list(wrl, mesh->faces);
}

TEST_F(SampleMesh, InventorListsParseBackToTheMesh) {
    const std::string iv = folder->read("knot.iv");
    expect_point_list(iv, mesh->vertices);
    expect_face_list(iv, mesh->faces);
}

} // namespace
