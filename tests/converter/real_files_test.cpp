// PLY files written by real mesh tools (tests/fixtures/real_files, where a
// README says which tool wrote each and how): every binary little-endian one
// converts, and its STL, VRML and Inventor files agree with the tests' own
// reading of the PLY file (tests/support/ply_reader.py) and pass admesh;
// their colours and normals are those of that reading, as view3dscene reads
// the VRML file and as Coin applies the Inventor file to every corner. The
// ascii and the big-endian file convert alike, and every binary
// little-endian file written again in the other variants (ASCII, big-endian,
// gzip) converts to the very bytes it converts to itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "batch_runner.h"
#include "mesh_lists.h"
#include "ply_reading.h"
#include "ply_variants.h"
#include "scene_readers.h"

namespace {

struct converted_file {
    const char* name;
    size_t triangles;    // facets: n - 2 for every face of n >= 3 corners
    const char* colours; // whose colours it has: "vertex", "face" or "none"
    bool normals;        // whether its vertices have normals
};

// What sets each file apart is in the README's header summaries; in short:
const converted_file converted_files[] = {
    // polygons; a vertex per face corner; float normals, s and t; vertex_index
    {"assimp_polygons.ply", 90, "none", true},
    // polygons; uchar RGBA and float u, v after x, y, z
    {"vtk_vertex_colours.ply", 90, "vertex", false},
    // polygons; uchar RGB after the index list
    {"vtk_face_colours.ply", 90, "face", false},
    // polygons and two faces of two corners; double x, y, z; uint8 int32 spellings
    {"meshio_double_lines.ply", 90, "none", false},
    // quads; float normals
    {"pcl_normals.ply", 144, "none", true},
    // triangles; no comment line; a float list of texture coordinates after the index list
    {"draco_texcoord.ply", 144, "none", true},
    // triangles far from the origin (float32 cannot hold their fourth decimal);
    // double x, y, z and normals, uchar RGB; uint indices
    {"open3d_double.ply", 144, "vertex", true},
    // triangles; two comment lines and obj_info; uchar RGB
    {"cloudcompare_colours.ply", 144, "vertex", false},
    // triangles; float normals (not of unit length); uchar RGBA after the index list
    {"meshlab_face_colours.ply", 90, "face", true},
    // the last two are not binary little-endian: polygons, as ASCII text
    {"vtk_ascii.ply", 90, "none", false},
    // polygons, binary big-endian
    {"vtk_big_endian.ply", 90, "none", false},
};

// Shown in test names and failures by the file's name.
void PrintTo(const converted_file& file, std::ostream* out) { *out << file.name; }

std::string fixture_bytes(const std::string& name) {
    std::ifstream file(std::string(PLYCONV_REAL_FILES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

uint32_t uint32_at(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<uint8_t>(bytes[offset + k]);
    return value;
}

float float_at(const std::string& bytes, size_t offset) {
    const uint32_t bits = uint32_at(bytes, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

using corner = std::array<float, 3>;

// The three corners of each STL facet, in order.
std::vector<std::array<corner, 3>> stl_facets(const std::string& stl, size_t count) {
    std::vector<std::array<corner, 3>> facets(count);
    for (size_t k = 0; k < count; ++k)
        for (size_t c = 0; c < 3; ++c)
            for (size_t axis = 0; axis < 3; ++axis) facets[k][c][axis] = float_at(stl, 84 + 50 * k + 12 + 12 * c + 4 * axis);
    return facets;
}

// Half the length of the cross product of two edges, from float32 corners.
double facet_area(const std::array<corner, 3>& t) {
    double u[3], v[3];
    for (int axis = 0; axis < 3; ++axis) {
        u[axis] = double(t[1][axis]) - t[0][axis];
        v[axis] = double(t[2][axis]) - t[0][axis];
    }
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
}

// How far the area of the facets may stand from the area of the declared
// values they round: each coordinate moves by at most half a float32 unit
// at its size, a corner so by at most that times sqrt(3), and a triangle's
// area changes by at most its perimeter times that distance (to first order;
// twice that is allowed).
double area_rounding_bound(const std::vector<std::array<corner, 3>>& facets) {
    double bound = 0;
    for (const std::array<corner, 3>& t : facets) {
        float largest = 0;
        for (const corner& c : t)
            for (float v : c) largest = std::max(largest, std::fabs(v));
        const double half_unit = (double(std::nextafter(largest, INFINITY)) - largest) / 2;
        double perimeter = 0;
        for (int i = 0; i < 3; ++i) {
            const corner &a = t[i], &b = t[(i + 1) % 3];
            perimeter += std::sqrt(std::pow(double(a[0]) - b[0], 2) + std::pow(double(a[1]) - b[1], 2) +
                                   std::pow(double(a[2]) - b[2], 2));
        }
        bound += 2 * perimeter * half_unit * std::sqrt(3.0);
    }
    return bound;
}

// The signed volume the facets enclose, from their float32 corners: what
// admesh measures (a double mesh far from the origin encloses a little
// more or less once its corners are rounded).
double facets_volume(const std::vector<std::array<corner, 3>>& facets) {
    double total = 0;
    for (const std::array<corner, 3>& t : facets) {
        const corner &a = t[0], &b = t[1], &c = t[2];
        total += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                  double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                  double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6;
    }
    return total;
}

// The file copied into a fresh folder and converted there.
template <typename file>
class RealFile : public testing::TestWithParam<file> {
protected:
    void SetUp() override {
        const std::string name = this->GetParam().name;
        const std::string bytes = fixture_bytes(name);
        ASSERT_FALSE(bytes.empty()) << "fixture missing: " << name;
        folder.write(name, bytes);
        run = run_batch(folder, name, "out");
    }
    temp_folder folder;
    batch_result run;
};

using ConvertedFile = RealFile<converted_file>;

TEST(RealFileVariants, TheAsciiAndTheBigEndianFileOfOneMeshConvertToTheSameBytes) {
    temp_folder folder;
    for (const char* name : {"vtk_ascii", "vtk_big_endian"}) {
        folder.write(std::string(name) + ".ply", fixture_bytes(std::string(name) + ".ply"));
        const batch_result run = run_batch(folder, std::string(name) + ".ply", name);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
    for (const char* extension : {".wrl", ".iv", ".stl"})
        EXPECT_EQ(folder.read(std::string("vtk_ascii") + extension), folder.read(std::string("vtk_big_endian") + extension))
            << extension;
}

// Each binary little-endian file written again in every other variant (its
// comments kept, CRLF line ends for one ASCII copy) converts to the bytes
// the file itself converts to.
class LittleEndianFile : public RealFile<converted_file> {};

TEST_P(LittleEndianFile, EveryOtherVariantOfItConvertsToTheSameBytes) {
    const std::string original = fixture_bytes(GetParam().name);
    ASSERT_NE(original.find("format binary_little_endian"), std::string::npos);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ply_variant_file file = ply_variant_read_little_endian(original);
    const std::string ascii = ply_variant_bytes(file, ply_variant_ascii);
    file.line_end = "\r\n";
    const std::string ascii_crlf = ply_variant_bytes(file, ply_variant_ascii);
    const std::pair<const char*, std::string> variants[] = {
        {"ascii", ascii},
        {"ascii_crlf", ascii_crlf},
        {"big_endian", ply_variant_bytes(file, ply_variant_big_endian)},
        {"gzip", ply_variant_gzip(original)},
        {"gzip_ascii", ply_variant_gzip(ascii)},
    };
    for (const auto& [variant, bytes] : variants) {
        SCOPED_TRACE(variant);
        folder.write(std::string(variant) + ".ply", bytes);
        const batch_result again = run_batch(folder, std::string(variant) + ".ply", variant);
        ASSERT_EQ(again.status, 0) << again.out << again.err;
        EXPECT_EQ(again.err, "");
        for (const char* extension : {".wrl", ".iv", ".stl"})
            EXPECT_EQ(folder.read(std::string(variant) + extension), folder.read(std::string("out") + extension))
                << extension;
    }
}

TEST_P(ConvertedFile, ExitsWithZeroLeavingTheThreeOutputs) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The three outputs beside the input, and nothing else.
    std::vector<std::string> expected = {GetParam().name, "out.iv", "out.stl", "out.wrl"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.names(), expected);
}

TEST_P(ConvertedFile, StlHoldsTheFannedFacetsOfTheIndependentReading) {
    const converted_file& file = GetParam();
    const ply_reading ply = read_ply_independently(folder, file.name);
    ASSERT_TRUE(ply.read) << ply.complaint;
    ASSERT_EQ(ply.triangles, file.triangles);

    const std::string stl = folder.read("out.stl");
    ASSERT_GE(stl.size(), 84u);
    EXPECT_EQ(uint32_at(stl, 80), ply.triangles);
    ASSERT_EQ(stl.size(), 84 + 50 * ply.triangles);

    // Corner for corner: each face of n corners as the facets (1, k, k + 1),
    // every coordinate the nearest float32 to the declared value.
    const std::vector<std::array<corner, 3>> facets = stl_facets(stl, ply.triangles);
    size_t k = 0;
    for (const std::vector<int32_t>& face : ply.faces) {
        for (size_t j = 1; j + 1 < face.size(); ++j, ++k) {
            const int32_t fan[3] = {face[0], face[j], face[j + 1]};
            for (size_t c = 0; c < 3; ++c)
                for (size_t axis = 0; axis < 3; ++axis)
                    ASSERT_EQ(facets[k][c][axis], static_cast<float>(ply.vertices[fan[c]][axis]))
                        << "facet " << k << ", corner " << c;
        }
    }

    // The figures: the box exactly (rounding to float32 keeps the order of
    // values), the area to the rounding of the corners.
    corner least = facets[0][0], greatest = facets[0][0];
    double area = 0;
    for (const std::array<corner, 3>& t : facets) {
        for (const corner& c : t)
            for (size_t axis = 0; axis < 3; ++axis) {
                least[axis] = std::min(least[axis], c[axis]);
                greatest[axis] = std::max(greatest[axis], c[axis]);
            }
        area += facet_area(t);
    }
    for (size_t axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(least[axis], static_cast<float>(ply.least[axis])) << "axis " << axis;
        EXPECT_EQ(greatest[axis], static_cast<float>(ply.greatest[axis])) << "axis " << axis;
    }
    EXPECT_NEAR(area, ply.area, area_rounding_bound(facets) + ply.area * 1e-12);
}

TEST_P(ConvertedFile, AdmeshReadsOneClosedOutwardSolid) {
    const std::string stl = folder.read("out.stl");
    ASSERT_EQ(stl.size(), 84 + 50 * GetParam().triangles);
    const admesh_run admesh = run_admesh(folder, "out.stl");
    if (!admesh.installed) GTEST_SKIP() << "admesh is not installed";
    expect_one_closed_outward_solid(admesh.report, GetParam().triangles,
                                    facets_volume(stl_facets(stl, GetParam().triangles)));
}

TEST_P(ConvertedFile, VrmlAndInventorListsHoldEveryVertexAndEveryPolygonWhole) {
    const ply_reading ply = read_ply_independently(folder, GetParam().name);
    ASSERT_TRUE(ply.read) << ply.complaint;
    for (const char* name : {"out.wrl", "out.iv"}) {
        SCOPED_TRACE(name);
        const std::string text = folder.read(name);
        expect_point_list(text, ply.vertices);
        expect_face_list(text, ply.faces);
    }
}

bool has_line(const std::string& text, const std::string& line) {
    return text.find("\n" + line + "\r\n") != std::string::npos;
}

TEST_P(ConvertedFile, ColoursAndNormalsAreThoseOfTheIndependentReading) {
    const converted_file& file = GetParam();
    const ply_reading ply = read_ply_independently(folder, file.name);
    ASSERT_TRUE(ply.read) << ply.complaint;
    ASSERT_EQ(ply.colour_kind, file.colours);
    ASSERT_EQ(!ply.normals.empty(), file.normals);
    const std::string wrl = folder.read("out.wrl"), iv = folder.read("out.iv");
    const std::string kind = file.colours;
    if (kind == "none") {
        EXPECT_FALSE(has_line(wrl, "color [") || has_line(wrl, "Color {")) << "a colour list in the VRML file";
        EXPECT_FALSE(has_line(iv, "Material {") || has_line(iv, "diffuseColor [")) << "a material in the Inventor file";
    } else {
        expect_value_list(wrl, "color [", ply.colours);
        EXPECT_TRUE(has_line(wrl, kind == "vertex" ? "colorPerVertex TRUE" : "colorPerVertex FALSE"));
        expect_value_list(iv, "diffuseColor [", ply.colours);
        EXPECT_TRUE(has_line(iv, kind == "vertex" ? "MaterialBinding { value PER_VERTEX_INDEXED }"
                                                  : "MaterialBinding { value PER_FACE }"));
    }
    if (!file.normals) {
        EXPECT_FALSE(has_line(wrl, "vector [") || has_line(iv, "vector [")) << "a normal list";
    } else {
        expect_value_list(wrl, "vector [", ply.normals);
        EXPECT_TRUE(has_line(wrl, "normalPerVertex TRUE"));
        expect_value_list(iv, "vector [", ply.normals);
        EXPECT_TRUE(has_line(iv, "NormalBinding { value PER_VERTEX_INDEXED }"));
    }
}

TEST_P(ConvertedFile, View3dsceneReadsTheColoursAndNormalsBack) {
    const ply_reading ply = read_ply_independently(folder, GetParam().name);
    ASSERT_TRUE(ply.read) << ply.complaint;
    const vrml_reading vrml = read_with_view3dscene(folder, "out.wrl");
    if (!vrml.available) GTEST_SKIP() << "view3dscene is not installed";
    expect_vrml_holds(vrml, ply.vertices, ply.faces, ply.colour_kind, ply.colours, ply.normals);
}

TEST_P(ConvertedFile, CoinAppliesTheColoursAndNormalsToEveryCorner) {
    const ply_reading ply = read_ply_independently(folder, GetParam().name);
    ASSERT_TRUE(ply.read) << ply.complaint;
    const coin_reading coin = read_with_coin(folder, "out.iv");
    if (!coin.available) GTEST_SKIP() << "built without Coin (libcoin-dev)";
    EXPECT_EQ(coin.triangles.size(), GetParam().triangles);
    expect_coin_applies(coin, ply.vertices, ply.faces, ply.colour_kind, ply.colours, ply.normals);
}

TEST_P(ConvertedFile, WithoutColoursGivesTheVerticesAndFacesAlone) {
    // --no-colours: the texts hold no list of colours or normals, and
    // otherwise the bytes they hold with them; the STL is the same.
    const batch_result plain = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "--no-colours", GetParam().name, "plain"});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_EQ(folder.read("plain.stl"), folder.read("out.stl"));
    for (const char* extension : {".wrl", ".iv"}) {
        const std::string with = folder.read(std::string("out") + extension);
        const std::string without = folder.read(std::string("plain") + extension);
        // The lists stand between the point list's end and the faces.
        const std::string points_end = "0 0 0\r\n]\r\n}\r\n";
        const size_t start = with.find(points_end) + points_end.size();
        const size_t end = with.find(extension == std::string(".wrl") ? "solid FALSE" : "IndexedFaceSet");
        ASSERT_LE(start, end);
        EXPECT_EQ(with.substr(0, start) + with.substr(end), without) << extension;
        if (std::string(GetParam().colours) == "none" && !GetParam().normals) {
            EXPECT_EQ(with, without) << extension;
        }
    }
}

// Written again as the PLY output (--formats ply) and converted, the file
// gives the same .wrl, .iv and .stl bytes as itself, its colours of faces
// included, and choosing the PLY output changes none of the others.
TEST_P(ConvertedFile, ItsPlyOutputConvertsToTheSameBytes) {
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const batch_result with_ply =
        run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "wrl,iv,stl,ply", GetParam().name, "round"});
    ASSERT_EQ(with_ply.status, 0) << with_ply.err;
    const batch_result again = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "round.ply", "again"});
    ASSERT_EQ(again.status, 0) << again.err;
    for (const char* extension : {".wrl", ".iv", ".stl"}) {
        EXPECT_EQ(folder.read(std::string("round") + extension), folder.read(std::string("out") + extension))
            << extension;
        EXPECT_EQ(folder.read(std::string("again") + extension), folder.read(std::string("out") + extension))
            << extension;
    }
}

// The test's name: the file's name without ".ply".
template <typename file>
std::string case_name(const testing::TestParamInfo<file>& info) {
    std::string name = info.param.name;
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Tools, ConvertedFile, testing::ValuesIn(converted_files), case_name<converted_file>);
// The binary little-endian files: all but the last two.
INSTANTIATE_TEST_SUITE_P(Tools, LittleEndianFile,
                         testing::ValuesIn(std::begin(converted_files), std::end(converted_files) - 2),
                         case_name<converted_file>);

} // namespace
