// Vertex and face records, facets and the cleaned copy, from a shell: whole
// output files compared with what the formats fix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "batch_runner.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

// The unit right triangle in the z = 0 plane, and below it its three vertex lines as both texts
// print them.
const std::vector<vertex3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<std::string> triangle_points = {"0.0000 0.0000 0.0000,", "1.0000 0.0000 0.0000,",
                                                  "0.0000 1.0000 0.0000,"};

// Converts the file into out.* in a fresh folder; the run must succeed.
struct converted {
    temp_folder folder;
    batch_result run;
    std::string wrl, iv, stl;

    // Writes in.ply, converts it to base name out and reads the three outputs; the status is left
    // for each test to check.
    explicit converted(const std::string& ply) {
        folder.write("in.ply", ply);
        run = run_batch(folder, "in.ply", "out");
        wrl = folder.read("out.wrl");
        iv = folder.read("out.iv");
        stl = folder.read("out.stl");
    }
};

TEST(BatchRecords, VertexLinesRoundToFourDecimalsAndWidenWhenTooLong) {
    // 0.00005 rounds to 0.0000 at four places, and 12345678901 is stored in a float as
    // 12345678848.
    const std::vector<vertex3> vertices = {{1.5f, -2.25f, 0.0f},
                                           {-0.0f, 0.25f, 123456.789f}, // stored as 123456.7890625
                                           {0.00005f, 12345678901.0f, -1000000000.0f}};
    converted c(ply_file(vertices, {{0, 1, 2}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    // Too wide for ten places: the number itself, which both formats read.
    const std::vector<std::string> points = {"1.5000 -2.2500 0.0000,", "-0.0000 0.2500 123456.7891,",
                                             "0.0000 12345678848.0000 -1000000000.0000,"};
    EXPECT_EQ(c.wrl, expected_wrl(points, {"0, 1, 2, -1,"}));
    EXPECT_EQ(c.iv, expected_iv(points, {"0, 1, 2, -1,"}));
}

// Expected normals worked from the corners as (c1 - c0) x (c2 - c0): (2,0,0) x (0,2,0) = (0,0,4),
// its length 4 kept; the clockwise face gives (0,1,0) x (1,0,0) = (0,0,-1) and the collinear one
// zero.
TEST(BatchRecords, FacetNormalsAreUnnormalisedCrossProducts) {
    const std::vector<vertex3> vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // Counter-clockwise, clockwise, collinear.
    converted c(ply_file(vertices, {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.stl, expected_stl(3, {{{0, 0, 4}, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
                                      {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}},
                                      {{0, 0, 0}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}}));
}

TEST(BatchRecords, PolygonsAreFannedFromTheirFirstCorner) {
    const std::vector<vertex3> pentagon = {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}};
    // The facet count is 5 because the pentagon gives 5 - 2 = 3 facets and the quad 4 - 2 = 2; the
    // quad fans from vertex 4, so its first facet has u = (2,1,0), v = (4,0,0) and z = 2 * 0 - 1 *
    // 4 = -4.
    converted c(ply_file(pentagon, {{0, 1, 2, 3, 4}, {4, 3, 2, 1}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    const std::vector<std::string> points = {"0.0000 0.0000 0.0000,", "2.0000 0.0000 0.0000,", "3.0000 2.0000 0.0000,",
                                             "1.0000 3.0000 0.0000,", "-1.0000 2.0000 0.0000,"};
    // The texts keep every polygon whole.
    EXPECT_EQ(c.wrl, expected_wrl(points, {"0, 1, 2, 3, 4, -1,", "4, 3, 2, 1, -1,"}));
    // Corners 1, k, k + 1; the normal of each as for a triangle.
    EXPECT_EQ(c.stl, expected_stl(5, {{{0, 0, 4}, {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}}},
                                      {{0, 0, 7}, {{0, 0, 0}, {3, 2, 0}, {1, 3, 0}}},
                                      {{-0.0f, 0, 5}, {{0, 0, 0}, {1, 3, 0}, {-1, 2, 0}}},
                                      {{0, 0, -4}, {{-1, 2, 0}, {1, 3, 0}, {3, 2, 0}}},
                                      {{0, 0, -8}, {{-1, 2, 0}, {3, 2, 0}, {2, 0, 0}}}}));
}

TEST(BatchRecords, FacesOfFewerThanThreeCornersGiveNoFacet) {
    // Faces of zero, one and two corners still appear in the Inventor list, the empty one as a
    // lone -1, but only the triangle reaches the STL, whose count is 1.
    converted c(ply_file(triangle, {{}, {0}, {0, 1}, {0, 1, 2}}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.iv, expected_iv(triangle_points, {"-1,", "0, -1,", "0, 1, -1,", "0, 1, 2, -1,"}));
    EXPECT_EQ(c.stl, expected_stl(1, {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}));
}

TEST(BatchRecords, CornerThatNamesNoVertexStopsTheConversion) {
    // Each case puts a bad index in the third corner of the second face; the row counts face and
    // corner from 1 and names the range 0 to the last vertex index.
    const struct {
        int32_t index;
        const char* row;
    } cases[] = {
        {-7, "Face 2 corner 3: vertex index -7 is not one of 0 to 2"},
        {-100, "Face 2 corner 3: vertex index -100 is not one of 0 to 2"},
        {3, "Face 2 corner 3: vertex index 3 is not one of 0 to 2"},
        {2147483647, "Face 2 corner 3: vertex index 2147483647 is not one of 0 to 2"},
    };
    for (const auto& k : cases) {
        converted c(ply_file(triangle, {{0, 1, 2}, {0, 1, k.index}}));
        EXPECT_EQ(c.run.status, 3) << k.row;
        EXPECT_EQ(c.run.out, rows_text(dialogue_rows("in.ply", "out"), {k.row, "CAN NOT PROCESS FILE"}));
        // Nothing written, not even the facets before the fault.
        EXPECT_EQ(c.folder.names(), std::vector<std::string>{"in.ply"});
    }
}

TEST(BatchRecords, LinesLongerThanEightyCharactersAreCopiedWhole) {
    // Ten six-digit indices make a face line over eighty characters, and 1e20 makes each
    // coordinate 26 characters; 100010 vertices keep index 100009 valid.
    const face_corners many = {100000, 100001, 100002, 100003, 100004, 100005, 100006, 100007, 100008, 100009};
    const float big = 1e20f; // 100000002004087734272 exactly
    std::vector<vertex3> vertices(100010, vertex3{0, 0, 0});
    vertices[0] = {big, big, big};
    converted c(ply_file(vertices, {many}));
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    const std::string big_text = "100000002004087734272.0000";
    // Each line keeps the \r of its CRLF end; lines[19] holds vertex 0, and the face line follows
    // the 100010 vertex lines and the six lines between the lists.
    const std::vector<std::string> lines = lines_of(c.wrl);
    ASSERT_GT(lines.size(), 100040u);
    EXPECT_EQ(lines[19], big_text + " " + big_text + " " + big_text + ",\r");
    const std::string face = "100000, 100001, 100002, 100003, 100004, 100005, 100006, 100007, 100008, 100009, -1,";
    EXPECT_EQ(lines[19 + 100010 + 6], face + "\r");
    // Ten corners, eight facets, all of the zero corners.
    EXPECT_EQ(c.stl.size(), 84u + 8 * 50);
    EXPECT_EQ(c.stl.substr(80, 4), le_int32(8));
}

TEST(BatchRecords, BodyEndingInsideTheFacesIsRefused) {
    const struct {
        const char* name;
        std::string tail;
        const char* row;
    } cases[] = {
        // The second face has its corner count and nothing more.
        {"count only", std::string(1, '\3'), "File ends inside face 2"},
        {"one corner short", std::string(1, '\3') + le_int32(0) + le_int32(1), "File ends inside face 2"},
    };
    for (const auto& k : cases) {
        // One good triangle is written in full, then the second of the header's two faces is cut
        // short by the tail.
        converted c(ply_header("3", "2") + ply_vertices(triangle) + ply_faces({{0, 1, 2}}) + k.tail);
        EXPECT_EQ(c.run.status, 3) << k.name;
        EXPECT_EQ(c.run.out, rows_text(dialogue_rows("in.ply", "out"), {k.row, "CAN NOT PROCESS FILE"})) << k.name;
        EXPECT_EQ(c.folder.names(), std::vector<std::string>{"in.ply"}) << k.name;
    }
}

TEST(BatchRecords, BodyThatFitsExactlyIsNotReportedShort) {
    // Bytes past the declared records are ignored: the STL holds one facet, 84 + 50 = 134 bytes,
    // and no row follows the dialogue.
    converted c(ply_file(triangle, {{0, 1, 2}}) + "trailing bytes are ignored");
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(c.run.out, rows_text(dialogue_rows("in.ply", "out"), {}));
    EXPECT_EQ(c.stl.size(), 134u);
}

TEST(BatchRecords, CoordinateThatIsNotANumberEndsTheRunWithItsError) {
    // A NaN coordinate ends the run with status 2 and the message on standard error, after the
    // dialogue rows and before any output file is written.
    converted c(ply_file({{std::numeric_limits<float>::quiet_NaN(), 1, 2}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    EXPECT_EQ(c.run.status, 2);
    EXPECT_EQ(c.run.err, "plyconv: in.ply: runtime error 5 at line 206: Illegal function call\n");
    std::vector<std::string> rows = dialogue_rows("in.ply", "out");
    EXPECT_EQ(c.run.out, rows_text(rows, {}));
    EXPECT_EQ(c.folder.names(), std::vector<std::string>{"in.ply"});
}

} // namespace
