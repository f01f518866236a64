// The PLY header from a shell: the first two lines (the format word in its
// fixed columns), the declared layout (elements, counts, properties, the
// lines it does not understand), the count check, and headers cut short by
// the end of the file.
#include <gtest/gtest.h>

#include "batch_runner.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

const std::vector<vertex3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
// Three vertices of three 4-byte floats take 36 bytes; the face adds one count byte and three
// 4-byte indices, 49 bytes in all.
const std::string triangle_body = ply_vertices(triangle) + ply_faces({{0, 1, 2}});

// The triangle's body with every value's bytes turned round: the vertex
// floats, and the face's indices after its count byte.
std::string big_endian_triangle_body() {
    std::string bytes = triangle_body;
    // 36 is where the vertex floats end: 3 vertices times 3 floats times 4 bytes.
    const size_t face_start = 36;
    // Traced: at 0 to 32 the nine floats are reversed; at 36 the count byte is stepped over to 37,
    // then 37, 41 and 45 reverse the three indices, and 49 ends the loop.
    for (size_t at = 0; at < bytes.size(); at += 4) {
        if (at == face_start) ++at; // the count byte
        std::swap(bytes[at], bytes[at + 3]);
        std::swap(bytes[at + 1], bytes[at + 2]);
    }
    return bytes;
}

// Printed when the first line is not exactly ply once trimmed: "PLY" and "ply 1" warn and still
// convert, "  ply  " passes without them.
const char* const first_line_rows[] = {"Can not read this type of file", "Header does not have 'ply' as 1st line"};

// The declared layout matches triangle_body: three float coordinates per vertex and a uchar count
// before int indices per face.
std::string header_with(const std::string& first, const std::string& format) {
    return ply_lines({first, format, "comment made by hand", "element vertex 3", "property float x", "property float y",
                      "property float z", "element face 1", "property list uchar int vertex_indices", "end_header"});
}

// Every line ends in CR LF, and, like several cases below, it declares elements with no property
// lines and is still expected to convert.
std::string crlf_header() {
    return "ply\r\nformat binary_little_endian 1.0\r\ncomment made by hand\r\nelement vertex 3\r\n"
           "element face 1\r\nend_header\r\n";
}

struct header_case {
    const char* name;
    std::string file;
    std::vector<std::string> rows; // after the echo row
    int status;
    size_t stl_size; // 0: no STL file
};

const header_case header_cases[] = {
    {"UpperCaseFirstLineWarnsAndConverts", header_with("PLY", "format binary_little_endian 1.0") + triangle_body,
     {first_line_rows[0], first_line_rows[1]}, 0, 134},
    {"FirstLineWithMoreWarnsAndConverts", header_with("ply 1", "format binary_little_endian 1.0") + triangle_body,
     {first_line_rows[0], first_line_rows[1]}, 0, 134},
    {"FirstLineWithSpacesAroundPasses", header_with("  ply  ", "format binary_little_endian 1.0") + triangle_body,
     {}, 0, 134},
    // Batch mode reads every format of PLY (tests/files/ply_variants_test.cpp);
    // a format word it does not know is refused by the converter's rows.
    {"UnknownFormatCannotBeProcessed", header_with("ply", "format binary_middle_endian 1.0") + triangle_body,
     {"This program only reads little endian binary 'ply' files", "This file is of type:",
      "format binary_middle_endian 1.0", "VERTEX NOT FOUND!", "FACE NOT FOUND!", "CAN NOT PROCESS FILE"},
     3, 0},
    {"BigEndianFormatConverts", header_with("ply", "format binary_big_endian 1.0") + big_endian_triangle_body(),
     {}, 0, 134},
    {"FormatWordOutOfItsColumnsFails", header_with("ply", "  format  binary_little_endian 1.0") + triangle_body,
     {"This program only reads little endian binary 'ply' files", "This file is of type:",
      "format  binary_little_endian 1.0", "VERTEX NOT FOUND!", "FACE NOT FOUND!", "CAN NOT PROCESS FILE"},
     3, 0},
    {"HeaderWithoutCommentLineConverts",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "property float x", "property float y",
                "property float z", "element face 1", "property list uchar int vertex_indices", "end_header"}) +
         triangle_body,
     {}, 0, 134},
    {"ObjInfoAndBlankLinesArePassedOver",
     ply_lines({"ply", "format binary_little_endian 1.0", "obj_info made by hand", "", "element vertex 3",
                "element face 1", "end_header"}) + triangle_body,
     {}, 0, 134},
    {"UnknownLineIsNamed",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "elements face 1", "end_header"}) +
         triangle_body,
     {"Header line 4 not understood: elements face 1", "CAN NOT PROCESS FILE"}, 3, 0},
    {"UnknownTypeIsNamed",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "property float x", "property real y",
                "property float z", "element face 1", "end_header"}) + triangle_body,
     {"Header line 5: unknown type real", "CAN NOT PROCESS FILE"}, 3, 0},
    {"PropertyBeforeAnyElement",
     ply_lines({"ply", "format binary_little_endian 1.0", "property float x", "element vertex 3", "element face 1",
                "end_header"}) + triangle_body,
     {"Header line 3: property before any element", "CAN NOT PROCESS FILE"}, 3, 0},
    {"ListCountedInFloats",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "element face 1",
                "property list float int vertex_indices", "end_header"}) + triangle_body,
     {"Header line 5: list count type float is not a whole-number type", "CAN NOT PROCESS FILE"}, 3, 0},
    {"VertexWithoutZ",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "property float x", "property float y",
                "property float w", "element face 1", "end_header"}) + triangle_body,
     {"Vertex element has no property z", "CAN NOT PROCESS FILE"}, 3, 0},
    {"VertexWithAList",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "property float x", "property float y",
                "property float z", "property list uchar float weights", "element face 1", "end_header"}) +
         triangle_body,
     {"Vertex element has list property weights: vertices must have one size", "CAN NOT PROCESS FILE"}, 3, 0},
    {"FaceWithoutIndexList",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "element face 1",
                "property list uchar int corners", "end_header"}) + triangle_body,
     {"Face element has no vertex_indices list", "CAN NOT PROCESS FILE"}, 3, 0},
    {"NegativeCountIsNamed",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex -3", "element face 1", "end_header"}) +
         triangle_body,
     {"Element vertex count is negative: -3", "CAN NOT PROCESS FILE"}, 3, 0},
    {"FractionalCountIsNamed",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "element face 2.5", "end_header"}) +
         triangle_body,
     {"Element face count is not a whole number: 2.5", "CAN NOT PROCESS FILE"}, 3, 0},
    {"CountThatIsNoNumberIsNamed",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex three", "element face 1", "end_header"}) +
         triangle_body,
     {"Element vertex count is not a number: three", "CAN NOT PROCESS FILE"}, 3, 0},
    {"CountWithABlankInsideIsNamed",
     // Read as its first word, the count would take one vertex and the
     // faces from the bytes of the second.
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 1 0", "element face 1", "end_header"}) +
         ply_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {3, 0, 0},
                       {0, 3, 0}, {3, 3, 0}}) +
         ply_faces({{0, 1, 2}}),
     {"Element vertex count is not a number: 1 0", "CAN NOT PROCESS FILE"}, 3, 0},
    {"FaceCountOfTwoWordsIsNamed",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "element face 1  faces", "end_header"}) +
         triangle_body,
     {"Element face count is not a number: 1  faces", "CAN NOT PROCESS FILE"}, 3, 0},
    {"VertexLineWithoutCountGivesZero",
     ply_lines({"ply", "format binary_little_endian 1.0", "comment", "element vertex", "element face 1",
                "end_header"}) + triangle_body,
     {"VERTEX NOT FOUND!", "CAN NOT PROCESS FILE"}, 3, 0},
    // No face records: batch mode takes the vertices as a point cloud, and
    // writes no STL file.
    {"FaceLineWithoutCountIsAPointCloud",
     ply_lines({"ply", "format binary_little_endian 1.0", "comment", "element vertex 3", "element face",
                "end_header"}) + triangle_body,
     {}, 0, 0},
    {"EndMarkerOnTheFirstLineLeavesBothCountsZero", ply_lines({"end_header"}) + triangle_body,
     {"VERTEX NOT FOUND!", "FACE NOT FOUND!", "The PLY file is empty: it declares no vertices and no faces",
      "CAN NOT PROCESS FILE"},
     3, 0},
    {"ElementDeclaredTwiceIsRefused",
     ply_lines({"ply", "format binary_little_endian 1.0", "comment", "element vertex 9", "element face 7",
                "element vertex 3", "element face 1", "end_header"}) + triangle_body,
     {"Header declares element vertex twice", "CAN NOT PROCESS FILE"}, 3, 0},
    {"EmptyFileEndsTheHeaderWithOneRow", "",
     {"The PLY file is empty", "VERTEX NOT FOUND!", "FACE NOT FOUND!", "CAN NOT PROCESS FILE"}, 3, 0},
    {"HeaderWithoutEndMarkerIsNotConverted",
     ply_lines({"ply", "format binary_little_endian 1.0", "comment", "element vertex 3", "element face 1"}) +
         triangle_body,
     {"Header has no 'end_header' line before the end of the file", "CAN NOT PROCESS FILE"}, 3, 0},
    {"CarriageReturnLineEndsAreRead", crlf_header() + triangle_body, {}, 0, 134},
    {"EndOfFileBeforeAnyCountNamesBothMissing", ply_lines({"ply", "format binary_little_endian 1.0"}),
     {"Header has no 'end_header' line before the end of the file", "VERTEX NOT FOUND!", "FACE NOT FOUND!",
      "CAN NOT PROCESS FILE"},
     3, 0},
};

class BatchHeader : public testing::TestWithParam<header_case> {};

// Each case's bytes are written as in.ply and converted to base out.
TEST_P(BatchHeader, RowsStatusAndFiles) {
    const header_case& c = GetParam();
    temp_folder folder;
    folder.write("in.ply", c.file);

    const batch_result run = run_batch(folder, "in.ply", "out");

    EXPECT_EQ(run.status, c.status) << run.err;
    // The case's rows must follow the dialogue rows, which end with the echo row.
    EXPECT_EQ(run.out, rows_text(dialogue_rows("in.ply", "out"), c.rows));
    EXPECT_EQ(folder.read("out.stl").size(), c.stl_size);
    EXPECT_EQ(folder.read("in.ply"), c.file); // the input is never changed
    // Status 3 is the refusal; every such case is also expected to leave out.stl with no bytes.
    if (c.status == 3) {
        // The early end: nothing written, no temporary file left.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.ply"});
    } else if (c.stl_size == 0) {
        // A status-0 case without STL is the point cloud: only the VRML and Inventor files are
        // made.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.wrl"}));
    } else {
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchHeader, testing::ValuesIn(header_cases),
                         [](const testing::TestParamInfo<header_case>& info) { return std::string(info.param.name); });

TEST(BatchHeaderCounts, PowerOfTenCountTextIsRead) {
    std::vector<vertex3> vertices;
    for (int i = 0; i < 1000; ++i) vertices.push_back({static_cast<float>(i), 0, 0});
    temp_folder folder;
    // The vertex count is written as 1e3 and the one face uses index 999, the last of the 1000
    // vertices.
    folder.write("in.ply", ply_header("1e3", "1") + ply_vertices(vertices) + ply_faces({{0, 1, 999}}));

    const batch_result run = run_batch(folder, "in.ply", "out");

    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Each line keeps a trailing \r, so the VRML lines end in CR LF.
    const std::vector<std::string> lines = lines_of(folder.read("out.wrl"));
    ASSERT_GT(lines.size(), 1021u);
    EXPECT_EQ(lines[19], "0.0000 0.0000 0.0000,\r");
    EXPECT_EQ(lines[19 + 999], "999.0000 0.0000 0.0000,\r");
    // The line right after the last point, five lines before coordIndex.
    EXPECT_EQ(lines[19 + 1000], "0 0 0\r");
    EXPECT_EQ(lines[19 + 1005], "coordIndex [\r");
    EXPECT_EQ(lines[19 + 1006], "0, 1, 999, -1,\r");
}

// Each count is refused with status 3 and the row quotes the count as written, so 1e30 stays 1e30;
// only 3000000000 gets the form with "at most 2147483648".
TEST(BatchHeaderCounts, CountsTheFileCannotHoldAreNamed) {
    const struct {
        std::string vertices, faces, row;
    } cases[] = {
        {"3", "2147483648", "Element face count is too large for the file: 2147483648"},
        {"3", "4294967296", "Element face count is too large for the file: 4294967296"},
        {"16777217", "1", "Element vertex count is too large for the file: 16777217"},
        {"1e30", "1", "Element vertex count is too large for the file: 1e30"},
        {"3000000000", "1", "Element vertex count is too large: 3000000000 (at most 2147483648)"},
        {"1e39", "1", "Element vertex count is too large for the file: 1e39"},
    };
    for (const auto& c : cases) {
        temp_folder folder;
        // Whatever the declared counts, the body is always the triangle's 49 bytes.
        folder.write("in.ply", ply_header(c.vertices, c.faces) + triangle_body);
        const batch_result run = run_batch(folder, "in.ply", "out");
        // The row text is printed with a failure to tell the cases apart.
        EXPECT_EQ(run.status, 3) << c.row;
        EXPECT_EQ(run.out, rows_text(dialogue_rows("in.ply", "out"), {c.row, "CAN NOT PROCESS FILE"}));
    }
}

} // namespace
