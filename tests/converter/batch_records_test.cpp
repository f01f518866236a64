// Vertex and face records, facets and the cleaned copy, from a shell: whole
// output files compared with what the formats fix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "batch_runner.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

const std::vector<vertex3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<std::string> triangle_points = {"0.0000 0.0000 0.0000,", "1.0000 0.0000 0.0000,",
                                                  "0.0000 1.0000 0.0000,"};

// Converts the file into out.* in a fresh folder; the run must succeed.
struct converted {
    temp_folder folder;
    batch_result run;
    std::string wrl, iv, stl;

    explicit converted(const std::string& ply) {
        folder.write("in.ply", ply);
        run = run_batch(folder, "in.ply", "out");
        wrl = folder.read("out.wrl");
        iv = folder.read("out.iv");
        stl = folder.read("out.stl");
    }
};

TEST(BatchRecords, VertexLinesRoundToFourDecimalsAndWidenWhenTooLong) {
    const std::vector<vertex3> vertices = {{1.5f, -2.25f, 0.0f},
                                           {-0.0f, 0.25f, 123456.789f}, // stored as 123456.7890625
                                           {0.00005f, 12345678901.0f, -1000000000.0f}};
    converted c(ply_file(vertices, {{0, 1, 2}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    const std::vector<std::string> points = {"1.5000 -2.2500 0.0000,", "-0.0000 0.2500 123456.7891,",
                                             "0.0000 %12345678848.0000 %-1000000000.0000,"};
    EXPECT_EQ(c.wrl, expected_wrl(points, {"0, 1, 2, -1,"}));
    EXPECT_EQ(c.iv, expected_iv(points, {"0, 1, 2, -1,"}));
}

TEST(BatchRecords, FacetNormalsAreUnnormalisedCrossProducts) {
    const std::vector<vertex3> vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // Counter-clockwise, clockwise, collinear.
    converted c(ply_file(vertices, {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.stl, expected_stl(3, {{{0, 0, 4}, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
                                      {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}},
                                      {{0, 0, 0}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}}));
}

TEST(BatchRecords, QuadrilateralKeepsAllCornersInTextAndItsFirstThreeInItsFacet) {
    const std::vector<vertex3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    converted c(ply_file(square, {{0, 1, 2, 3}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    const std::vector<std::string> points = {"0.0000 0.0000 0.0000,", "1.0000 0.0000 0.0000,", "1.0000 1.0000 0.0000,",
                                             "0.0000 1.0000 0.0000,"};
    EXPECT_EQ(c.wrl, expected_wrl(points, {"0, 1, 2, 3, -1,"}));
    EXPECT_EQ(c.stl, expected_stl(1, {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}}));
}

TEST(BatchRecords, FaceWithoutCornersRepeatsThePreviousFacet) {
    converted c(ply_file(triangle, {{0, 1, 2}, {}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.iv, expected_iv(triangle_points, {"0, 1, 2, -1,", "-1,"}));
    const stl_facet facet = {{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    EXPECT_EQ(c.stl, expected_stl(2, {facet, facet}));
}

TEST(BatchRecords, MissingCornersBeforeTheFirstFaceReadTheTwelveBytesBeforeTheVertices) {
    const std::string header = ply_header("3", "1");
    converted c(header + ply_vertices(triangle) + ply_faces({{}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    // Index -1: the header's last 12 bytes, "\nend_header\n", read as three
    // float32; three equal corners give the normal 0.
    const std::string corner = header.substr(header.size() - 12);
    ASSERT_EQ(corner, "\nend_header\n");
    EXPECT_EQ(c.stl, stl_banner() + le_int32(1) + std::string(12, '\0') + corner + corner + corner + std::string(2, '\0'));
}

TEST(BatchRecords, NegativeIndexKeepsItsSignAndReadsBeforeTheVertices) {
    const std::string header = ply_header("3", "1");
    converted c(header + ply_vertices(triangle) + ply_faces({{0, 1, -7}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.wrl, expected_wrl(triangle_points, {"0, 1, -7, -1,"}));
    // Vertex -7 starts 84 bytes before the first vertex record (byte 191):
    // at byte 107 of the header.
    ASSERT_EQ(c.stl.size(), 134u);
    EXPECT_EQ(c.stl.substr(84 + 12 + 24, 12), header.substr(106, 12));
}

TEST(BatchRecords, IndexFarBeforeTheFileIsABadRecordNumber) {
    converted c(ply_file(triangle, {{0, 1, -100}}));
    EXPECT_EQ(c.run.status, 2);
    EXPECT_EQ(c.run.err, "plyconv: runtime error 63 at line 268: Bad record number\n");
    EXPECT_EQ(c.folder.names(), (std::vector<std::string>{"in.ply", "out.stl"}));
}

TEST(BatchRecords, FractionalVertexCountReadsTheWholeRecords) {
    converted c(ply_header("2.5", "1") + ply_vertices({{0, 0, 0}, {3, 0, 0}}) + ply_faces({{0, 1, 0}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.wrl, expected_wrl({"0.0000 0.0000 0.0000,", "3.0000 0.0000 0.0000,"}, {"0, 1, 0, -1,"}));
    EXPECT_EQ(c.stl, expected_stl(1, {{{0, 0, 0}, {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}}}}));
}

TEST(BatchRecords, CountsBelowOneWriteEmptyLists) {
    converted c(ply_header("0.5", "-1") + ply_vertices(triangle));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.wrl, expected_wrl({}, {}));
    EXPECT_EQ(c.iv, expected_iv({}, {}));
    EXPECT_EQ(c.stl, stl_banner() + le_int32(-1));
}

TEST(BatchRecords, LinesLongerThanEightyCharactersAreCopiedWhole) {
    const face_corners many = {100000, 100001, 100002, 100003, 100004, 100005, 100006, 100007, 100008, 100009};
    const float big = 1e20f; // 100000002004087734272 exactly
    converted c(ply_file({{big, big, big}, {1, 0, 0}, {0, 1, 0}}, {many}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    const std::string big_text = "%100000002004087734272.0000";
    const std::vector<std::string> points = {big_text + " " + big_text + " " + big_text + ",", "1.0000 0.0000 0.0000,",
                                             "0.0000 1.0000 0.0000,"};
    const std::string face = "100000, 100001, 100002, 100003, 100004, 100005, 100006, 100007, 100008, 100009, -1,";
    EXPECT_EQ(c.wrl, expected_wrl(points, {face}));
    EXPECT_EQ(c.iv, expected_iv(points, {face}));
    // The corners lie past the end of the file: zeros.
    EXPECT_EQ(c.stl, expected_stl(1, {{{0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}));
}

TEST(BatchRecords, BodyEndingInsideTheFacesReadsZerosAndSaysSo) {
    // The second face has its corner count and nothing more.
    converted c(ply_header("3", "2") + ply_vertices(triangle) + ply_faces({{0, 1, 2}}) + std::string(1, '\3'));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.run.out, rows_text(dialogue_rows("in.ply", "out"),
                                   {"File ended inside the face records; missing bytes read as 0"}));
    EXPECT_EQ(c.wrl, expected_wrl(triangle_points, {"0, 1, 2, -1,", "0, 0, 0, -1,"}));
    EXPECT_EQ(c.stl, expected_stl(2, {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                      {{0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}));
}

TEST(BatchRecords, BodyThatFitsExactlyIsNotReportedShort) {
    converted c(ply_file(triangle, {{0, 1, 2}}) + "trailing bytes are ignored");
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.run.out, rows_text(dialogue_rows("in.ply", "out"), {}));
    EXPECT_EQ(c.stl.size(), 134u);
}

struct promise_case {
    const char* name;
    std::string file;
};

// Headers that promise more records than the file can hold: every vertex
// record plus one byte per face must fit after the header.
const promise_case promise_cases[] = {
    {"OneFaceByteMissing", ply_header("3", "1") + ply_vertices(triangle)},
    {"OneVertexByteMissing", ply_header("3", "1") + ply_vertices(triangle).substr(1) + "\3"},
    {"VertexCountAboveTwoToTheTwentyFour", ply_header("16777217", "1") + ply_vertices(triangle) + ply_faces({{0, 1, 2}})},
    {"VertexCountReadAsInfinity", ply_header("1e39", "1") + ply_vertices(triangle) + ply_faces({{0, 1, 2}})},
    {"VertexCountBeyondEveryFile", ply_header("1e30", "1") + ply_vertices(triangle) + ply_faces({{0, 1, 2}})},
    {"LargestFaceCount", ply_header("3", "2147483647") + ply_vertices(triangle) + ply_faces({{0, 1, 2}})},
};

class BatchPromise : public testing::TestWithParam<promise_case> {};

TEST_P(BatchPromise, IsRefusedBeforeAnythingIsWrittenButTheStlHeader) {
    temp_folder folder;
    folder.write("in.ply", GetParam().file);

    const batch_result run = run_batch(folder, "in.ply", "out");

    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out, rows_text(dialogue_rows("in.ply", "out"),
                                 {"Header promises more records than the file holds", "CAN NOT PROCESS FILE"}));
    EXPECT_EQ(folder.read("out.stl"), stl_banner());
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.stl"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchPromise, testing::ValuesIn(promise_cases),
                         [](const testing::TestParamInfo<promise_case>& info) { return std::string(info.param.name); });

TEST(BatchRecords, CoordinateThatIsNotANumberEndsTheRunWithItsError) {
    converted c(ply_file({{std::numeric_limits<float>::quiet_NaN(), 1, 2}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    EXPECT_EQ(c.run.status, 2);
    EXPECT_EQ(c.run.err, "plyconv: runtime error 5 at line 206: Illegal function call\n");
    std::vector<std::string> rows = dialogue_rows("in.ply", "out");
    EXPECT_EQ(c.run.out, rows_text(rows, {}));
    EXPECT_EQ(c.stl, stl_banner());
    EXPECT_EQ(c.folder.names(), (std::vector<std::string>{"in.ply", "out.stl"}));
}

} // namespace
