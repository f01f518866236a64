// The sample mesh that ships with plyconv: its layout, that its script makes
// it, that the build puts it next to the program, and that it converts
// cleanly: admesh reads one closed solid from the STL, and the VRML and
// Inventor lists parse back to the mesh.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "../converter/batch_runner.h"

namespace {

// A missing file gives an empty string, which then fails every byte comparison that uses it.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The parsed sample: header lines without their newline, then vertices and faces in file order.
struct sample_mesh {
    std::vector<std::string> header;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<int32_t, 3>> faces;
    bool whole = false; // every face a triangle, every index in range, no byte left over
};

// Builds the word from the highest address down, shifting earlier results up, so the byte at `at`
// ends lowest. For example, bytes 01 00 00 00 give 1. The caller must have four bytes from `at`.
uint32_t le_word(const std::string& bytes, size_t at) {
    uint32_t word = 0;
    for (int k = 3; k >= 0; --k) word = word << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
    return word;
}

// Reads the file byte by byte, little-endian, as the layout says.
sample_mesh read_sample(const std::string& bytes) {
    sample_mesh mesh;
    size_t at = 0;
    // Takes header lines up to and including end_header. A header with no newline after it returns
    // at once with whole still false.
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return mesh;
        mesh.header.push_back(bytes.substr(at, end - at));
        at = end + 1;
        if (mesh.header.back() == "end_header") break;
    }
    // The accepted layout is exactly ten header lines, with the vertex count on the fourth and the
    // face count on the eighth. Anything else returns an empty mesh that is not whole.
    if (mesh.header.size() != 10 || mesh.header[3].rfind("element vertex ", 0) != 0 ||
        mesh.header[7].rfind("element face ", 0) != 0)
        return mesh;
    // 15 and 13 are the lengths of "element vertex " and "element face ", so "element vertex 1536"
    // gives 1536.
    const long vertex_count = std::stol(mesh.header[3].substr(15));
    const long face_count = std::stol(mesh.header[7].substr(13));
    // A vertex is three 4-byte floats, 12 bytes. If the data runs out, the loop stops early and
    // the count check below notices.
    for (long v = 0; v < vertex_count && at + 12 <= bytes.size(); ++v, at += 12) {
        std::array<float, 3> p{};
        for (int axis = 0; axis < 3; ++axis) {
            const uint32_t word = le_word(bytes, at + 4 * static_cast<size_t>(axis));
            // memcpy moves the assembled bits into the float unchanged, with no numeric
            // conversion.
            std::memcpy(&p[static_cast<size_t>(axis)], &word, 4);
        }
        mesh.vertices.push_back(p);
    }
    bool whole = mesh.vertices.size() == static_cast<size_t>(vertex_count);
    // A face is a one-byte corner count followed by three 4-byte indices, 13 bytes. A count other
    // than 3 still advances 13 bytes but clears whole.
    for (long f = 0; f < face_count && at + 13 <= bytes.size(); ++f, at += 13) {
        whole = whole && bytes[at] == 3;
        std::array<int32_t, 3> corners{};
        for (int c = 0; c < 3; ++c) {
            corners[static_cast<size_t>(c)] = static_cast<int32_t>(le_word(bytes, at + 1 + 4 * static_cast<size_t>(c)));
            // The index is compared signed, so a word with its top bit set reads negative and
            // fails.
            whole = whole && corners[static_cast<size_t>(c)] >= 0 && corners[static_cast<size_t>(c)] < vertex_count;
        }
        mesh.faces.push_back(corners);
    }
    // at == bytes.size() also rejects any bytes left after the last face.
    mesh.whole = whole && mesh.faces.size() == static_cast<size_t>(face_count) && at == bytes.size();
    return mesh;
}

// Sums det(a,b,c)/6, the signed volume of the tetrahedron from the origin to each face. For a
// closed mesh whose faces run counter-clockwise from outside, this is the enclosed volume and is
// positive. Every index must be in range.
double signed_volume(const sample_mesh& m) {
    double sum = 0;
    for (const auto& f : m.faces) {
        const auto &a = m.vertices[static_cast<size_t>(f[0])], &b = m.vertices[static_cast<size_t>(f[1])],
                   &c = m.vertices[static_cast<size_t>(f[2])];
        // The scalar triple product a·(b×c), expanded along a and computed in double.
        sum += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6;
    }
    return sum;
}

double admesh_value(const std::string& report, const std::string& label) {
    // Matches the label, optional spaces, a colon and a possibly negative decimal: "Number of
    // facets : 3072" gives 3072. The label goes into the pattern as it stands.
    const std::regex line(label + R"(\s*:\s*(-?[0-9.]+))");
    std::smatch match;
    if (!std::regex_search(report, match, line)) {
        ADD_FAILURE() << "admesh printed no " << label;
        // NAN also makes the caller's EXPECT_EQ or EXPECT_NEAR fail.
        return NAN;
    }
    return std::stod(match[1]);
}

// The lines between the line `first` and the line `last` of a final text
// file, whose lines end with 13 10.
std::vector<std::string> section(const std::string& text, const std::string& first, const std::string& last) {
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line : lines_of(text)) {
        // The first line without a trailing carriage return fails the test and returns the lines
        // gathered so far.
        if (line.empty() || line.back() != '\r') {
            ADD_FAILURE() << "a line without 13 10: " << line;
            return lines;
        }
        line.pop_back();
        // `last` is tested before pushing and `first` after, so neither boundary line is included.
        if (inside && line == last) return lines;
        if (inside) lines.push_back(line);
        if (line == first) inside = true;
    }
    ADD_FAILURE() << "no section from " << first << " to " << last;
    return lines;
}

void expect_lists(const std::string& text, const sample_mesh& m) {
    // The point list runs up to the first line that reads exactly "0 0 0".
    const std::vector<std::string> points = section(text, "point [", "0 0 0");
    ASSERT_EQ(points.size(), m.vertices.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const char* p = points[i].c_str();
        for (size_t axis = 0; axis < 3; ++axis) {
            char* end = nullptr;
            const double value = std::strtod(p, &end);
            ASSERT_NE(end, p) << points[i];
            // 0.00005 is half a unit in the fourth decimal place, so values printed rounded to
            // four decimals pass. The 1e-9 admits binary rounding at the half-way point.
            ASSERT_NEAR(value, m.vertices[i][axis], 0.00005 + 1e-9) << "point " << i << ": " << points[i];
            p = end;
        }
        // After the three numbers, the rest of the line must be exactly a comma.
        ASSERT_STREQ(p, ",") << points[i];
    }
    const std::vector<std::string> faces = section(text, "coordIndex [", "]");
    ASSERT_EQ(faces.size(), m.faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        const auto& f = m.faces[i];
        // Each face line is its three indices separated by ", ", then -1 and a comma.
        ASSERT_EQ(faces[i], std::to_string(f[0]) + ", " + std::to_string(f[1]) + ", " + std::to_string(f[2]) + ", -1,");
    }
}

class SampleMesh : public testing::Test {
protected:
    // The sample is read, parsed and converted once for the whole suite. Every test shares these
    // objects, so none may change them.
    static void SetUpTestSuite() {
        bytes = new std::string(file_bytes(PLYCONV_SAMPLE));
        mesh = new sample_mesh(read_sample(*bytes));
        folder = new temp_folder;
        folder->write("knot.ply", *bytes);
        // The outputs are written into the same folder, which ConvertsInBatchMode then lists.
        run = new batch_result(run_batch(*folder, "knot.ply", "knot"));
    }
    static void TearDownTestSuite() {
        delete run;
        // Deleting the folder removes the sample and every converted file.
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
    EXPECT_GT(signed_volume(*mesh), 0);
}

TEST_F(SampleMesh, ItsScriptMakesItByteForByte) {
    const temp_folder scratch;
    const batch_result made = run_command(scratch, {"python3", PLYCONV_SAMPLE_SCRIPT, scratch.at("again.ply")});
    // Status 127 or -1 skips the test instead of failing it.
    if (made.status == 127 || made.status == -1) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(made.status, 0) << made.err;
    // With == inside EXPECT_TRUE, a mismatch prints only the message, not both binary contents.
    EXPECT_TRUE(scratch.read("again.ply") == *bytes) << "samples/knot.ply differs from what make_knot.py makes";
}

TEST_F(SampleMesh, TheBuildPutsItNextToTheProgram) {
    EXPECT_TRUE(file_bytes(PLYCONV_SAMPLE_BESIDE_PROGRAM) == *bytes) << PLYCONV_SAMPLE_BESIDE_PROGRAM;
}

TEST_F(SampleMesh, ConvertsInBatchMode) {
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_EQ(run->err, "");
    const std::vector<std::string> rows = lines_of(run->out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), " knot.ply > knot.wrl & knot.iv & knot.stl");
    // names() is sorted, so the expected list is in alphabetical order.
    EXPECT_EQ(folder->names(), (std::vector<std::string>{"knot.iv", "knot.ply", "knot.stl", "knot.wrl"}));
}

TEST_F(SampleMesh, AdmeshReadsOneClosedOutwardSolid) {
    const batch_result report = run_command(*folder, {"admesh", "knot.stl"});
    if (report.status == -1 || report.status == 127) GTEST_SKIP() << "admesh is not installed";
    // The phrases are looked for in both output streams together.
    const std::string text = report.out + report.err;
    EXPECT_NE(text.find("Binary STL file"), std::string::npos) << text;
    EXPECT_EQ(admesh_value(text, "Number of facets"), 3072) << text;
    EXPECT_EQ(admesh_value(text, "Total disconnected facets"), 0) << text;
    EXPECT_EQ(admesh_value(text, "Number of parts"), 1) << text;
    EXPECT_EQ(admesh_value(text, "Facets reversed"), 0) << text;
    EXPECT_EQ(admesh_value(text, "Degenerate facets"), 0) << text;
    const double expected = signed_volume(*mesh);
    // The tolerance is relative to the volume from the PLY, so it needs that volume to be
    // positive, as the layout test checks.
    EXPECT_NEAR(admesh_value(text, "Volume"), expected, expected * 1e-5) << text;
}

TEST_F(SampleMesh, VrmlListsParseBackToTheMesh) { expect_lists(folder->read("knot.wrl"), *mesh); }

TEST_F(SampleMesh, InventorListsParseBackToTheMesh) { expect_lists(folder->read("knot.iv"), *mesh); }

} // namespace
