// The PLY output (--formats ply): binary little-endian records at the
// places its header gives, each value of a type that keeps it exactly, so
// that converting it again gives the same .wrl, .iv and .stl bytes; random
// meshes, the declared types that widen a value, faces of any corner count
// and a point cloud.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "ply_fixture.h"
#include "temp_folder.h"

namespace {

// Copies the object representation of value, sizeof value bytes, so le(1.5f) gives 4 bytes and
// le<int16_t>(-7) gives 2. The bytes come in the host's order, so they match the
// binary_little_endian headers these tests write only on a little-endian host.
template <class T>
std::string le(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Converts m.ply with the PLY output as well, then that output again;
// expects the same .wrl, .iv and .stl bytes (those that are written) and
// returns the PLY output's bytes.
std::string expect_round_trip(const temp_folder& folder, bool point_cloud = false) {
    // The first run writes all four outputs from m.ply. The second run converts first.ply with no
    // --formats, so matching texts show that the PLY output carries everything the texts and STL
    // are built from.
    const batch_result first =
        run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "wrl,iv,stl,ply", "m.ply", "first"});
    EXPECT_EQ(first.status, 0) << first.err;
    const batch_result again = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "first.ply", "again"});
    EXPECT_EQ(again.status, 0) << again.err;
    for (const char* extension : {".wrl", ".iv", ".stl"}) {
        // A point cloud has no facets, so the second run must write no STL file; the first run's
        // .stl is not looked at here.
        if (point_cloud && std::string(extension) == ".stl") {
            EXPECT_FALSE(folder.exists("again.stl"));
            continue;
        }
        EXPECT_EQ(folder.read(std::string("again") + extension), folder.read(std::string("first") + extension))
            << extension;
    }
    // Returned even after a failed EXPECT above, because EXPECT does not stop the test; callers
    // run their own header and body checks on it.
    return folder.read("first.ply");
}

// The header of a PLY output: its bytes up to and with "end_header\n".
std::string header_of(const std::string& bytes) {
    const size_t end = bytes.find("end_header\n");
    // The 11 is the length of "end_header\n" (ten letters and the newline), so the substring ends
    // just after that newline. Without that line the whole input comes back, and the callers'
    // header comparisons then fail rather than throw.
    return end == std::string::npos ? bytes : bytes.substr(0, end + 11);
}

TEST(PlyOutput, RandomMeshesConvertAgainToTheSameBytes) {
    // A fixed seed gives the same twelve meshes on every run, so the mesh number that SCOPED_TRACE
    // shows on a failure can be reproduced.
    std::mt19937 random(30);
    std::uniform_real_distribution<float> coordinate(-1000, 1000);
    for (int mesh = 0; mesh < 12; ++mesh) {
        SCOPED_TRACE(mesh);
        // Gives 3 to 62 vertices, enough for every face to be a triangle or larger.
        const int vertex_count = 3 + static_cast<int>(random() % 60);
        // Meshes 0 to 3 give colours only, normals only, both, and neither, so all four vertex
        // layouts appear among the twelve.
        const bool colours = mesh % 2 == 0, normals = mesh % 3 != 0;
        std::vector<std::string> header = {"ply", "format binary_little_endian 1.0",
                                           "element vertex " + std::to_string(vertex_count), "property float x",
                                           "property float y", "property float z"};
        if (normals) header.insert(header.end(), {"property float nx", "property float ny", "property float nz"});
        if (colours) header.insert(header.end(), {"property uchar red", "property uchar green", "property uchar blue"});
        // Gives 1 to 80 faces, so the face element is never empty.
        const int face_count = 1 + static_cast<int>(random() % 80);
        header.insert(header.end(), {"element face " + std::to_string(face_count),
                                     "property list uchar int vertex_indices", "end_header"});
        std::string file = ply_lines(header);
        for (int v = 0; v < vertex_count; ++v) {
            // Some values small, to show their last digits in the texts.
            const float scale = v % 5 == 0 ? 1e-4f : 1;
            for (int k = 0; k < 3; ++k) file += le(coordinate(random) * scale);
            if (normals)
                for (int k = 0; k < 3; ++k) file += le(coordinate(random) / 1000);
            if (colours)
                for (int k = 0; k < 3; ++k) file += static_cast<char>(random() % 256);
        }
        for (int f = 0; f < face_count; ++f) {
            // Faces of 0 to 9 corners: lines and points among the polygons.
            const int corners = static_cast<int>(random() % 10);
            // The count is one byte, matching "property list uchar int"; corners stays below 10,
            // so it always fits.
            file += static_cast<char>(corners);
            // Each index is reduced modulo vertex_count, so every corner names an existing vertex.
            for (int c = 0; c < corners; ++c) file += le_int32(static_cast<int32_t>(random() % vertex_count));
        }
        const temp_folder folder;
        folder.write("m.ply", file);
        const std::string out = expect_round_trip(folder);
        // The output's face count must equal the input's, so faces of 0, 1 and 2 corners are kept,
        // not dropped.
        EXPECT_NE(out.find("element face " + std::to_string(face_count) + "\n"), std::string::npos);
    }
}

TEST(PlyOutput, KeepsEveryValueInATypeThatHoldsItExactly) {
    // In each case one vertex record is repeated three times. 16777217 is 2^24 + 1, which a float
    // cannot hold, so int coordinates must widen to double, while short values fit a float
    // exactly. In the last case the output lists colours before normals, unlike the input.
    const struct {
        const char* name;
        std::vector<std::string> properties; // the vertex element's
        std::string record;                  // one vertex record (of three alike but x)
        std::string header;                  // the vertex properties of the output
    } cases[] = {
        {"DoubleCoordinatesStayDouble",
         {"property double x", "property double y", "property double z"},
         le(0.123456789012) + le(1e-6) + le(-3.0),
         "property double x\nproperty double y\nproperty double z\n"},
        {"ShortCoordinatesBecomeFloat",
         {"property short x", "property short y", "property short z"},
         le<int16_t>(-7) + le<int16_t>(300) + le<int16_t>(1),
         "property float x\nproperty float y\nproperty float z\n"},
        {"IntCoordinatesBecomeDouble",
         {"property int x", "property int y", "property int z"},
         le<int32_t>(16777217) + le<int32_t>(-5) + le<int32_t>(2),
         "property double x\nproperty double y\nproperty double z\n"},
        {"UshortAndFloatColours",
         {"property float x", "property float y", "property float z", "property ushort red",
          "property ushort green", "property ushort blue"},
         le(1.5f) + le(2.0f) + le(0.25f) + le<uint16_t>(65535) + le<uint16_t>(1) + le<uint16_t>(30000),
         "property float x\nproperty float y\nproperty float z\n"
         "property ushort red\nproperty ushort green\nproperty ushort blue\n"},
        {"FloatColoursHeldToOneAndDoubleNormals",
         {"property float x", "property float y", "property float z", "property double nx", "property double ny",
          "property double nz", "property float red", "property float green", "property float blue"},
         le(1.5f) + le(2.0f) + le(0.25f) + le(0.1) + le(0.7) + le(-0.3) + le(1.5f) + le(0.3f) + le(-1.0f),
         "property float x\nproperty float y\nproperty float z\n"
         "property float red\nproperty float green\nproperty float blue\n"
         "property double nx\nproperty double ny\nproperty double nz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> header = {"ply", "format binary_little_endian 1.0", "element vertex 3"};
        header.insert(header.end(), c.properties.begin(), c.properties.end());
        // Both the count and the indices are int here, yet the expected output reads "list uint
        // int", so the output's count type does not follow the input's.
        header.insert(header.end(), {"element face 2", "property list int int vertex_indices", "end_header"});
        std::string file = ply_lines(header);
        for (int v = 0; v < 3; ++v) file += c.record;
        // A triangle, and a face of no corners.
        file += le_int32(3) + le_int32(0) + le_int32(1) + le_int32(2) + le_int32(0);
        const temp_folder folder;
        folder.write("m.ply", file);
        const std::string out = expect_round_trip(folder);
        // The whole header is compared. A fixed comment line follows the format line, the vertex
        // lines come from the case, and the face list uses a uint count.
        EXPECT_EQ(header_of(out), "ply\nformat binary_little_endian 1.0\ncomment written by plyconv\n"
                                  "element vertex 3\n" +
                                      c.header +
                                      "element face 2\nproperty list uint int vertex_indices\nend_header\n");
    }
}

TEST(PlyOutput, WritesFacesOfEveryCornerCountWhole) {
    // 300 vertices on a circle and one face through all of them (a count
    // of more than a byte), a triangle and a face of one corner.
    std::vector<vertex3> vertices;
    face_corners ring;
    for (int v = 0; v < 300; ++v) {
        // x cycles through 17 values and y through 13, and z = v/7 differs for every v, so no two
        // of the 300 vertices coincide.
        vertices.push_back({static_cast<float>(v % 17), static_cast<float>(v % 13), static_cast<float>(v) / 7});
        ring.push_back(v);
    }
    std::vector<std::string> header = {"ply", "format binary_little_endian 1.0", "element vertex 300",
                                       "property float x", "property float y", "property float z",
                                       "element face 3", "property list ushort int vertex_indices", "end_header"};
    std::string file = ply_lines(header);
    for (const vertex3& v : vertices)
        for (float value : v) file += le(value);
    // A count of 300 needs the ushort count declared in the header; a uchar count holds at most
    // 255.
    file += le<uint16_t>(300);
    for (int32_t index : ring) file += le_int32(index);
    // Then a triangle through vertices 5, 6 and 299, and a face whose only corner is vertex 4,
    // each led by a two-byte count.
    file += le<uint16_t>(3) + le_int32(5) + le_int32(6) + le_int32(299) + le<uint16_t>(1) + le_int32(4);
    const temp_folder folder;
    folder.write("m.ply", file);
    const std::string out = expect_round_trip(folder);
    const std::string head = header_of(out);
    // The ushort count of the input becomes a uint count. The body should be 3600 vertex bytes,
    // 1204 for the ring, 16 for the triangle and 8 for the one-corner face: 4828 bytes after the
    // header.
    EXPECT_NE(head.find("property list uint int vertex_indices\n"), std::string::npos) << head;
    // The body: 300 records of 12 bytes, then the faces with uint counts.
    EXPECT_EQ(out.size(), head.size() + 300 * 12 + (4 + 300 * 4) + (4 + 3 * 4) + (4 + 4));
}

TEST(PlyOutput, APointCloudHasNoFaceElement) {
    std::vector<std::string> header = {"ply", "format binary_little_endian 1.0", "element vertex 2",
                                       "property float x", "property float y", "property float z",
                                       "property uchar red", "property uchar green", "property uchar blue",
                                       "end_header"};
    // Each record is 15 bytes: three floats, then three colour bytes. The colour strings are built
    // with an explicit length of 3, so the zero byte in the second colour is kept rather than
    // ending the string.
    const std::string file = ply_lines(header) + le(1.0f) + le(2.0f) + le(3.0f) + std::string("\x0a\x14\x1e", 3) +
                             le(-1.0f) + le(0.5f) + le(0.0f) + std::string("\xff\x00\x80", 3);
    const temp_folder folder;
    folder.write("m.ply", file);
    // Passing true makes the helper expect that the second run writes no STL file.
    const std::string out = expect_round_trip(folder, true);
    // After the header, the output must equal the input's 30 body bytes exactly, since float
    // coordinates and uchar colours keep their types and order.
    EXPECT_EQ(out, "ply\nformat binary_little_endian 1.0\ncomment written by plyconv\nelement vertex 2\n"
                   "property float x\nproperty float y\nproperty float z\n"
                   "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n" +
                       file.substr(file.find("end_header\n") + 11));
}

// The colours of faces follow each face's indices: with a property before
// the index list (its offset known) and faces of every count, they convert
// again to the same texts; behind a list before the index list they are
// left out, and the texts then are those without colours.
TEST(PlyOutput, ColoursOfFacesFollowTheirIndices) {
    // Four vertices of 12 bytes each; the fourth lies off the plane z = 0.
    const std::vector<std::string> vertex_lines = {"ply", "format binary_little_endian 1.0", "element vertex 4",
                                                   "property float x", "property float y", "property float z"};
    std::string vertices;
    for (const vertex3& v : std::vector<vertex3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}})
        for (float value : v) vertices += le(value);
    // Faces of 4, 0 and 3 corners, each with its colour.
    const std::vector<face_corners> faces = {{0, 1, 2, 3}, {}, {0, 2, 3}};
    // Each colour is three bytes. The second holds a zero byte, so it is appended with an explicit
    // length wherever a C string would stop early.
    const char* const colours[3] = {"\x10\x20\x30", "\xff\x00\x7f", "\x01\x02\x03"};
    // With false, a two-byte short comes before the index list, so the list starts at a fixed
    // offset in each record. With true, a list comes first, so where the indices start depends on
    // that list's own count.
    for (const bool list_before : {false, true}) {
        SCOPED_TRACE(list_before);
        std::vector<std::string> header = vertex_lines;
        header.insert(header.end(), {"element face 3", list_before ? "property list uchar float texture" : "property short flags",
                                     "property list uchar int vertex_indices", "property uchar red",
                                     "property uchar green", "property uchar blue", "end_header"});
        std::string file = ply_lines(header) + vertices;
        for (size_t f = 0; f < faces.size(); ++f) {
            // Each face record starts with either the one-element texture list (count byte 1 and
            // the float 0.5, 5 bytes) or the short 7 (2 bytes).
            file += list_before ? std::string(1, '\1') + le(0.5f) : le<int16_t>(7);
            // The corner counts 4, 0 and 3 each fit in the uchar count.
            file += static_cast<char>(faces[f].size());
            for (int32_t index : faces[f]) file += le_int32(index);
            file += std::string(colours[f], 3);
        }
        const temp_folder folder;
        folder.write("m.ply", file);
        const batch_result first =
            run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "wrl,iv,stl,ply", "m.ply", "first"});
        ASSERT_EQ(first.status, 0) << first.err;
        const std::string out = folder.read("first.ply");
        // The colours count as kept only if the output header puts the three uchar colours right
        // after the index list. Here the index list stays "list uchar int".
        const bool kept = out.find("property list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
                                   "property uchar blue\nend_header\n") != std::string::npos;
        EXPECT_EQ(kept, !list_before) << header_of(out);
        const batch_result again = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "first.ply", "again"});
        ASSERT_EQ(again.status, 0) << again.err;
        // STL holds no colours, so it must match whether the colours were kept or not.
        EXPECT_EQ(folder.read("again.stl"), folder.read("first.stl"));
        if (kept) {
            for (const char* extension : {".wrl", ".iv"})
                EXPECT_EQ(folder.read(std::string("again") + extension), folder.read(std::string("first") + extension))
                    << extension;
            // The check skips the header and the 48 vertex bytes. What remains must be each face's
            // count, indices and colour with no flags bytes, so the short property is left out of
            // the output.
            EXPECT_EQ(out.substr(header_of(out).size() + 4 * 12),
                      std::string(1, '\4') + le_int32(0) + le_int32(1) + le_int32(2) + le_int32(3) + colours[0] +
                          std::string(1, '\0') + std::string(colours[1], 3) + std::string(1, '\3') + le_int32(0) +
                          le_int32(2) + le_int32(3) + colours[2]);
        } else {
            // With the colours dropped, the second run's texts are compared with a run on the
            // original that leaves colours out by option.
            const batch_result plain =
                run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--no-colours", "m.ply", "plain"});
            ASSERT_EQ(plain.status, 0) << plain.err;
            for (const char* extension : {".wrl", ".iv"})
                EXPECT_EQ(folder.read(std::string("again") + extension), folder.read(std::string("plain") + extension))
                    << extension;
        }
    }
}

} // namespace
