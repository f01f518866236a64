// Point clouds in batch mode: a file of vertices without faces converts to
// point sets in the texts (their colours kept) and to no STL file, with a
// line that says so; an empty file and a point cloud asked for as STL alone
// are refused with their cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_runner.h"
#include "ply_fixture.h"
#include "scene_readers.h"
#include "temp_folder.h"

namespace {

// Ends every line with CR LF, the last line included, as the expected texts need.
std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The texts of a point cloud, for its point lines and colour lines (none:
// no colours) as they read in the final files.
std::string point_set_wrl(const std::vector<std::string>& points, const std::vector<std::string>& colours) {
    // Builds the full expected .wrl text. A Shape holds a PointSet with the given point lines and,
    // only when colour lines are given, a Color node after the coordinates.
    std::vector<std::string> lines = {"#VRML V2.0 utf8",
                                      "# Convert BINARY .ply to .wrl (vrml) . by Halvor Penka . " PLYCONV_CONTACT_EMAIL,
                                      "",
                                      "Group {",
                                      "children [",
                                      "Shape {",
                                      "appearance",
                                      "Appearance {",
                                      "material",
                                      "Material {",
                                      "emissiveColor 0.6 0.6 0.5",
                                      "}",
                                      "}",
                                      "geometry",
                                      "PointSet {",
                                      "coord",
                                      "Coordinate {",
                                      "point ["};
    lines.insert(lines.end(), points.begin(), points.end());
    lines.insert(lines.end(), {"]", "}"});
    // With no colour lines, the Color node is left out entirely rather than written empty.
    if (!colours.empty()) {
        lines.insert(lines.end(), {"color", "Color {", "color ["});
        lines.insert(lines.end(), colours.begin(), colours.end());
        lines.insert(lines.end(), {"]", "}"});
    }
    lines.insert(lines.end(), {"}", "}", "]", "}"});
    return crlf(lines);
}

// Builds the same point set in Inventor form: the coordinates, then a Material with a per-vertex
// binding only when colours are given, then the PointSet.
std::string point_set_iv(const std::vector<std::string>& points, const std::vector<std::string>& colours) {
    std::vector<std::string> lines = {"#Inventor V2.0 ascii",
                                      "# Convert BINARY .ply to .iv (Inventor) by Halvor Penka " PLYCONV_CONTACT_EMAIL,
                                      "",
                                      "Separator {",
                                      "LightModel { model BASE_COLOR }",
                                      "Coordinate3 {",
                                      "point ["};
    lines.insert(lines.end(), points.begin(), points.end());
    lines.insert(lines.end(), {"]", "}"});
    if (!colours.empty()) {
        lines.insert(lines.end(), {"Material {", "diffuseColor ["});
        lines.insert(lines.end(), colours.begin(), colours.end());
        // The binding comes right after the colours, so each point takes the colour of the same
        // index.
        lines.insert(lines.end(), {"]", "}", "MaterialBinding { value PER_VERTEX }"});
    }
    lines.insert(lines.end(), {"PointSet {", "}", "}"});
    return crlf(lines);
}

template <class T>
std::string le(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Every line has four decimals and a trailing comma, the last line too. 12345.123 prints as
// 12345.1230 and 0.0001 as 0.0001 whether it was read as a float or a double.
const std::vector<std::string> point_lines = {"0.0000 0.0000 0.0000,", "1.5000 -2.0000 0.0000,",
                                              "0.0000 2.2500 -1.0000,", "12345.1230 0.0001 -0.5000,"};
const mesh_points points = {{0, 0, 0}, {1.5, -2, 0}, {0, 2.25, -1}, {12345.123, 0.0001, -0.5}};
// Each colour is its byte from colour_bytes divided by 255: 128 gives 0.50196, printed 0.5020, and
// 51 and 204 give 0.2 and 0.8.
const mesh_points colours = {{1, 128 / 255.0, 0}, {0, 0, 1}, {51 / 255.0, 1, 204 / 255.0}, {0, 0, 0}};
const std::vector<std::string> colour_lines = {"1.0000 0.5020 0.0000,", "0.0000 0.0000 1.0000,",
                                               "0.2000 1.0000 0.8000,", "0.0000 0.0000 0.0000,"};
const unsigned char colour_bytes[4][3] = {{255, 128, 0}, {0, 0, 255}, {51, 255, 204}, {0, 0, 0}};

// The four points, as float32 or float64, with uchar colours and normals
// or without, with a face element of no records or without one.
std::string cloud_file(bool doubles, bool with_colours, bool face_element) {
    const std::string type = doubles ? "double" : "float";
    std::vector<std::string> header = {"ply", "format binary_little_endian 1.0", "element vertex 4",
                                       "property " + type + " x", "property " + type + " y",
                                       "property " + type + " z"};
    // Colours bring normals with them. Such a record holds three normal floats (0, 0, 1) before
    // the colour bytes, so a reader must step over 12 bytes to reach the colours.
    if (with_colours)
        header.insert(header.end(), {"property float nx", "property float ny", "property float nz",
                                     "property uchar red", "property uchar green", "property uchar blue"});
    // A face element of zero records with its list property, so the file declares faces yet has
    // none.
    if (face_element) header.insert(header.end(), {"element face 0", "property list uchar int vertex_indices"});
    header.push_back("end_header");
    std::string file = ply_lines(header);
    for (size_t i = 0; i < points.size(); ++i) {
        // Each record starts with three doubles (24 bytes) or three floats (12 bytes).
        for (double v : points[i]) file += doubles ? le(v) : le(static_cast<float>(v));
        if (!with_colours) continue;
        file += le(0.0f) + le(0.0f) + le(1.0f);
        for (unsigned char c : colour_bytes[i]) file += static_cast<char>(c);
    }
    return file;
}

// Covers floats with no face element, floats with colours and an empty face element, and doubles
// with colours and no face element.
TEST(PointClouds, ConvertToPointSetsAndNoStl) {
    const struct {
        const char* name;
        bool doubles, colours, face_element;
    } cases[] = {
        {"FloatsWithoutFaceElement", false, false, false},
        {"FloatsWithColoursAndNoFaces", false, true, true},
        {"DoublesWithColoursWithoutFaceElement", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const temp_folder folder;
        folder.write("scan.ply", cloud_file(c.doubles, c.colours, c.face_element));
        const batch_result run = run_batch(folder, "scan.ply", "out");
        EXPECT_EQ(run.status, 0) << run.err;
        // Even with status 0, the run must report on the error stream that no STL was written.
        EXPECT_EQ(run.err, "plyconv: scan.ply: a point cloud has no facets; no STL written\n");
        // Only the two texts appear beside the input; there is no out.stl.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"out.iv", "out.wrl", "scan.ply"}));
        const std::vector<std::string> no_lines;
        EXPECT_EQ(folder.read("out.wrl"), point_set_wrl(point_lines, c.colours ? colour_lines : no_lines));
        EXPECT_EQ(folder.read("out.iv"), point_set_iv(point_lines, c.colours ? colour_lines : no_lines));

        // The outside readers are checked only when they are available, so the test still runs
        // without them.
        const vrml_reading vrml = read_with_view3dscene(folder, "out.wrl");
        if (vrml.available) {
            ASSERT_TRUE(vrml.read) << vrml.complaint;
            EXPECT_EQ(vrml.complaint, "");
            EXPECT_TRUE(vrml.point_set);
            EXPECT_TRUE(vrml.faces.empty());
            expect_triples_close(vrml.points, points, "view3dscene point");
            // With no colours, the reader must find an empty colour list.
            expect_triples_close(vrml.colours, c.colours ? colours : mesh_points{}, "view3dscene colour");
        }
        const coin_reading coin = read_with_coin(folder, "out.iv");
        if (coin.available) {
            ASSERT_TRUE(coin.read) << coin.complaint;
            EXPECT_TRUE(coin.triangles.empty());
            // Without colours, the expected .iv has no MaterialBinding, and Coin must then report
            // OVERALL.
            EXPECT_EQ(coin.material_binding, c.colours ? "PER_VERTEX" : "OVERALL");
            mesh_points drawn, drawn_colours;
            for (const coin_corner& p : coin.points) {
                drawn.push_back(p.point);
                drawn_colours.push_back(p.colour);
            }
            expect_triples_close(drawn, points, "Coin point");
            if (c.colours) expect_triples_close(drawn_colours, colours, "Coin colour");
        }
    }
}

TEST(PointClouds, EmptyFilesAndStlAloneAreRefusedWithTheirCause) {
    // The empty file reports all of its causes, joined by "; ". The point cloud asked for as STL
    // alone is refused, because the one format asked for cannot hold points.
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> options;
        std::string line;
    } cases[] = {
        {"NoVerticesNoFaces",
         ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 0", "property float x",
                    "property float y", "property float z", "end_header"}),
         {},
         "plyconv: scan.ply: CAN NOT PROCESS FILE: VERTEX NOT FOUND!; FACE NOT FOUND!; The PLY file is empty: it "
         "declares no vertices and no faces\n"},
        {"StlAlone", cloud_file(false, true, true), {"--formats", "stl"},
         "plyconv: scan.ply: CAN NOT PROCESS FILE: The PLY file is a point cloud (no faces): it has no facets for an "
         "STL file; choose a format that holds points: wrl,iv,obj,x3d,ply\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const temp_folder folder;
        folder.write("scan.ply", c.file);
        // The case's options go between --batch and the file names, and the empty file passes
        // none.
        std::vector<std::string> argv = {PLYCONV_PROGRAM, "--batch"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"scan.ply", "out"});
        const batch_result run = run_command(folder, argv);
        // Status 3 and no file besides scan.ply: a refused file leaves no partial output.
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, c.line);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"scan.ply"});
    }
}

// A point cloud written with the texts alone gives the same texts, and no
// line about the STL file, which was not asked for.
TEST(PointClouds, TextsAloneSayNothingOfStl) {
    const temp_folder folder;
    folder.write("scan.ply", cloud_file(false, true, false));
    // Only iv is asked for, so this checks that the STL line depends on STL being requested.
    const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "--formats", "iv", "scan.ply", "out"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The error stream stays empty because STL was not among the formats asked for.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"out.iv", "scan.ply"}));
    EXPECT_EQ(folder.read("out.iv"), point_set_iv(point_lines, colour_lines));
}

} // namespace
