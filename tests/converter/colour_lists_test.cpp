// Colours and normals of declared layouts: a cube written with colours of
// every kind (whole-number and floating-point components, with and without
// alpha, of the vertices or of the faces, in any order among the other
// properties) and normals (float and double), converted from a shell. The
// VRML and Inventor files hold the lists the test works out from the values
// it wrote, with their bindings; view3dscene reads them back and Coin
// applies them to every corner; without them (and with --no-colours) the
// files are byte for byte those of the same cube in the classic layout. A
// worked example gives the whole text, and view3dscene under Xvfb renders
// the colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "batch_runner.h"
#include "expected_output.h"
#include "mesh_lists.h"
#include "ply_fixture.h"
#include "scene_readers.h"

namespace {

// The cube: eight corners at +-1, six outward quads.
const std::vector<vertex3> cube_vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Each quad's corners run counter-clockwise seen from outside; every layout and the classic file
// carry these same faces.
const std::vector<face_corners> cube_faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                              {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

struct property {
    std::string type; // as the header spells it; "list" for the index list
    std::string name;
};

// One parameter of DeclaredLists; each element's properties are written in the order listed, so
// the vector fixes both the header and the record layout.
struct layout_case {
    const char* name;
    std::vector<property> vertex; // the vertex element's properties, x, y and z among them
    std::vector<property> face;   // the face element's; {"list", "vertex_indices"} for the index list
    const char* colours;          // whose colours the outputs carry: "vertex", "face" or "none"
    bool normals;                 // whether they carry the normals
};

// Size in bytes and whether floating-point, by the header's type name.
struct type_facts {
    int size;
    bool floating;
    // Floating-point types count as signed; stored uses this flag only for whole-number types.
    bool is_signed;
};

// Looks the name up linearly; char and int8, uchar and uint8 and the other pairs give the same
// facts, and an unknown name fails the test but returns float's facts so the file can still be
// built.
type_facts facts(const std::string& type) {
    static const struct {
        const char* name;
        type_facts facts;
    } table[] = {{"char", {1, false, true}},    {"uchar", {1, false, false}},   {"short", {2, false, true}},
                 {"ushort", {2, false, false}}, {"int", {4, false, true}},      {"uint", {4, false, false}},
                 {"float", {4, true, true}},    {"double", {8, true, true}},    {"int8", {1, false, true}},
                 {"uint8", {1, false, false}},  {"int16", {2, false, true}},    {"uint16", {2, false, false}},
                 {"int32", {4, false, true}},   {"uint32", {4, false, false}},  {"float32", {4, true, true}},
                 {"float64", {8, true, true}}};
    for (const auto& entry : table)
        if (type == entry.name) return entry.facts;
    ADD_FAILURE() << "unknown type " << type;
    return {4, true, true};
}

// The little-endian bytes of value in the type; a whole-number type takes
// the value's bits in two's complement.
std::string encode(const std::string& type, double value) {
    const type_facts f = facts(type);
    std::string out(static_cast<size_t>(f.size), '\0');
    if (f.floating && f.size == 4) {
        const float v = static_cast<float>(value);
        std::memcpy(out.data(), &v, 4);
    } else if (f.floating) {
        std::memcpy(out.data(), &value, 8);
    } else {
        // The value is cut toward zero to 64 bits and its low size bytes written, low byte first:
        // uchar 300 becomes 44 (0x2C), and -1 becomes 0xFF.
        const uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(value));
        for (int i = 0; i < f.size; ++i) out[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xff);
    }
    return out;
}

// The value a record holds as its type stores it (a float keeps a float's
// digits).
double stored(const std::string& type, double value) {
    // Mirrors encode so expected values match the bytes: a float is rounded to float, a whole
    // number is cut toward zero, masked to the type's width and, if signed with its top bit set,
    // taken negative; char 200 is stored as 200 - 256 = -56.
    const type_facts f = facts(type);
    if (f.floating) return f.size == 4 ? static_cast<double>(static_cast<float>(value)) : value;
    const int64_t whole = static_cast<int64_t>(value);
    const int bits = 8 * f.size;
    const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    const uint64_t raw = static_cast<uint64_t>(whole) & mask;
    if (f.is_signed && bits < 64 && (raw >> (bits - 1)) != 0) return static_cast<double>(static_cast<int64_t>(raw) - (int64_t{1} << bits));
    return static_cast<double>(raw);
}

const double nan_value = std::numeric_limits<double>::quiet_NaN();

// The value written for property `name` of record `i`: colours spread over
// the whole range of their type (floats also below 0, above 1 and not a
// number), normals of both signs, other properties anything.
double value_of(const property& p, size_t i, const vertex3* position) {
    const type_facts f = facts(p.type);
    static const char* const rgb[] = {"red", "green", "blue"};
    for (int k = 0; k < 3; ++k) {
        if (p.name != rgb[k]) continue;
        if (f.floating) {
            const double values[] = {-0.25, 0.0, 0.1234, 0.5, 0.99995, 1.0, 1.5, nan_value, 0.75, 0.333333};
            // The index i * 3 + k walks the ten values so each component of each record takes a
            // different one in turn: record 1's green takes entry 4, 0.99995.
            return values[(i * 3 + static_cast<size_t>(k)) % std::size(values)];
        }
        const double span = std::ldexp(1.0, 8 * f.size);
        const double step = f.size == 1 ? 53 : f.size == 2 ? 5003 : 500000003;
        // Steps per record and, scaled by 1.7, per component spread the values over the span 2^(8
        // * size), and fmod wraps them; uchar record 0 red is 11 and green 53 * 1.7 + 11 = 101.1,
        // stored as 101.
        const double whole = std::fmod(static_cast<double>(i) * step + k * step * 1.7 + 11, span);
        // A signed type shifts the range down by half the span, so char red of record 0 is 11 -
        // 128 = -117.
        return f.is_signed ? whole - span / 2 : whole;
    }
    static const char* const axes[] = {"x", "y", "z"};
    static const char* const normal_axes[] = {"nx", "ny", "nz"};
    for (int k = 0; k < 3; ++k) {
        if (p.name == axes[k]) return (*position)[static_cast<size_t>(k)];
        // Normals scale the position by 0.25 + 0.125 * i and add 0.03125 per axis, so they differ
        // from record to record and take both signs.
        if (p.name == normal_axes[k]) return (*position)[static_cast<size_t>(k)] * (0.25 + 0.125 * static_cast<double>(i)) + 0.03125 * k;
    }
    if (p.name == "alpha") return 200;
    return static_cast<double>(i % 7) + 0.5;
}

// A colour component as the lists show it: a whole number over the largest
// unsigned value of its size, a floating-point one as it is, held to 0..1.
double colour_of(const std::string& type, double value) {
    const type_facts f = facts(type);
    // Whole numbers are divided by the largest unsigned value of their size whatever their
    // signedness: uchar 128 gives 128 / 255 = 0.50196, and a negative char clamps to 0.
    double c = f.floating ? value : value / (std::ldexp(1.0, 8 * f.size) - 1);
    // A NaN float component shows as 0, and 1.5 or -0.25 clamp to 1 and 0.
    if (std::isnan(c)) return 0;
    return std::min(1.0, std::max(0.0, c));
}

struct made_file {
    std::string bytes;
    // One entry per vertex or per face, as the case's colours say; normals get one entry per
    // vertex when the case carries them.
    mesh_points colours; // what the outputs must show
    mesh_points normals;
};

// The cube in the case's layout, and the lists it calls for.
made_file make_file(const layout_case& c) {
    made_file made;
    std::vector<std::string> header = {"ply", "format binary_little_endian 1.0",
                                       "element vertex " + std::to_string(cube_vertices.size())};
    for (const property& p : c.vertex) header.push_back("property " + p.type + " " + p.name);
    header.push_back("element face " + std::to_string(cube_faces.size()));
    for (const property& p : c.face)
        header.push_back(p.type == "list" ? "property list uchar int " + p.name : "property " + p.type + " " + p.name);
    header.push_back("end_header");
    made.bytes = ply_lines(header);

    // Finds the first non-list property of the name, puts into *out the value the file holds after
    // encoding and returns it, or null when the layout lacks it.
    auto component = [](const std::vector<property>& ps, const char* name, size_t i, const vertex3* at, double* out) {
        for (const property& p : ps)
            if (p.name == name && p.type != "list") {
                *out = stored(p.type, value_of(p, i, at));
                return &p;
            }
        return static_cast<const property*>(nullptr);
    };
    const std::string kind = c.colours;
    for (size_t i = 0; i < cube_vertices.size(); ++i) {
        for (const property& p : c.vertex) made.bytes += encode(p.type, value_of(p, i, &cube_vertices[i]));
        // Components the layout lacks stay 0.
        std::array<double, 3> colour{}, normal{};
        for (int k = 0; k < 3; ++k) {
            double v = 0;
            if (const property* p = component(c.vertex, std::array{"red", "green", "blue"}[k], i, &cube_vertices[i], &v))
                colour[k] = colour_of(p->type, v);
            if (component(c.vertex, std::array{"nx", "ny", "nz"}[k], i, &cube_vertices[i], &v)) normal[k] = v;
        }
        // Only the binding the case names is expected, so vertex_and_face_colours writes face
        // colours that no list should show.
        if (kind == "vertex") made.colours.push_back(colour);
        if (c.normals) made.normals.push_back(normal);
    }
    for (size_t i = 0; i < cube_faces.size(); ++i) {
        std::array<double, 3> colour{};
        for (const property& p : c.face) {
            if (p.type == "list") {
                // A list property writes the corner count as a uchar, then each index as a
                // little-endian int32.
                made.bytes += encode("uchar", static_cast<double>(cube_faces[i].size()));
                for (int32_t index : cube_faces[i]) made.bytes += le_int32(index);
            } else {
                // Face properties get no position; the cases give faces only colours, alpha and
                // the index list.
                made.bytes += encode(p.type, value_of(p, i, nullptr));
            }
        }
        for (int k = 0; k < 3; ++k) {
            double v = 0;
            if (const property* p = component(c.face, std::array{"red", "green", "blue"}[k], i, nullptr, &v))
                colour[k] = colour_of(p->type, v);
        }
        if (kind == "face") made.colours.push_back(colour);
    }
    return made;
}

const std::vector<property> xyz = {{"float", "x"}, {"float", "y"}, {"float", "z"}};
const property indices = {"list", "vertex_indices"};

// Takes first by value so constants such as xyz can be extended without change.
std::vector<property> with(std::vector<property> first, const std::vector<property>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

std::vector<property> rgb(const std::string& type) { return {{type, "red"}, {type, "green"}, {type, "blue"}}; }
std::vector<property> normals_of(const std::string& type) { return {{type, "nx"}, {type, "ny"}, {type, "nz"}}; }

// The cases cover colours of each type and order, on vertices or faces, normals in float and
// double, both together, and layouts whose colour or normal sets are incomplete, which must give
// no list.
const layout_case layout_cases[] = {
    {"uchar_rgb", with(xyz, rgb("uchar")), {indices}, "vertex", false},
    {"uchar_rgba", with(xyz, with(rgb("uchar"), {{"uchar", "alpha"}})), {indices}, "vertex", false},
    {"uint8_rgb_blue_first", with(xyz, {{"uint8", "blue"}, {"uint8", "green"}, {"uint8", "red"}}), {indices},
     "vertex", false},
    {"float_rgb_clamped", with(xyz, rgb("float")), {indices}, "vertex", false},
    {"float_rgba_before_xyz", with(with(rgb("float"), {{"float", "alpha"}, {"float", "quality"}}), xyz), {indices},
     "vertex", false},
    {"double_rgb", with(xyz, rgb("double")), {indices}, "vertex", false},
    {"ushort_rgb", with(xyz, rgb("ushort")), {indices}, "vertex", false},
    {"char_rgb", with(xyz, rgb("char")), {indices}, "vertex", false},
    {"uint_rgb", with(xyz, rgb("uint")), {indices}, "vertex", false},
    {"face_uchar_rgb_after_indices", xyz, with({indices}, rgb("uchar")), "face", false},
    {"face_float_rgba_before_indices", xyz, with(with(rgb("float"), {{"float", "alpha"}}), {indices}), "face", false},
    {"face_rgb_around_a_list", xyz,
     {{"uchar", "red"}, {"list", "vertex_indices"}, {"uchar", "green"}, {"uchar", "blue"}}, "face", false},
    {"vertex_and_face_colours", with(xyz, rgb("uchar")), with({indices}, rgb("uchar")), "vertex", false},
    {"float_normals", with(xyz, normals_of("float")), {indices}, "none", true},
    {"double_normals", with({{"double", "x"}, {"double", "y"}, {"double", "z"}}, normals_of("double")), {indices},
     "none", true},
    {"colours_and_normals_interleaved",
     with(xyz, {{"float", "nx"}, {"uchar", "red"}, {"float", "ny"}, {"uchar", "green"}, {"float", "nz"},
                {"uchar", "blue"}, {"uchar", "alpha"}}),
     {indices}, "vertex", true},
    {"face_colours_and_normals", with(xyz, normals_of("float")), with({indices}, rgb("uchar")), "face", true},
    {"neither", with(xyz, {{"uchar", "alpha"}, {"float", "u"}, {"float", "v"}}), {indices}, "none", false},
    {"two_components_and_two_axes", with(xyz, {{"uchar", "red"}, {"uchar", "green"}, {"float", "nx"}, {"float", "ny"}}),
     with({indices}, {{"uchar", "blue"}}), "none", false},
};

// gtest prints a parameter through PrintTo, so failures show the case's name rather than its
// bytes.
void PrintTo(const layout_case& c, std::ostream* out) { *out << c.name; }

bool has_line(const std::string& text, const std::string& line) {
    // Matches a whole line with no indentation and a CRLF end, so the file's first line can never
    // match.
    return text.find("\n" + line + "\r\n") != std::string::npos;
}

// The text without the lines between the point list's end and the face
// set's other fields: the lists, if any.
std::string without_lists(const std::string& text, const std::string& after_lists) {
    const std::string points_end = "0 0 0\r\n]\r\n}\r\n";
    const size_t start = text.find(points_end);
    const size_t end = text.find(after_lists);
    // When either marker is missing, or the second starts before the end of the first, the text
    // comes back whole and the byte comparison fails on it.
    if (start == std::string::npos || end == std::string::npos || end < start + points_end.size()) return text;
    // With no lists between the markers the cut removes nothing.
    return text.substr(0, start + points_end.size()) + text.substr(end);
}

class DeclaredLists : public testing::TestWithParam<layout_case> {
protected:
    // Converts the case's cube and the classic-layout cube into the same folder, so out.* and
    // classic.* can be compared byte for byte.
    void SetUp() override {
        made = make_file(GetParam());
        folder.write("cube.ply", made.bytes);
        folder.write("classic.ply", ply_file(cube_vertices, cube_faces));
        run = run_batch(folder, "cube.ply", "out");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        ASSERT_EQ(run_batch(folder, "classic.ply", "classic").status, 0);
    }
    mesh_points cube_points() const {
        mesh_points points;
        for (const vertex3& v : cube_vertices) points.push_back({v[0], v[1], v[2]});
        return points;
    }
    temp_folder folder;
    made_file made;
    batch_result run;
};

TEST_P(DeclaredLists, TextsHoldTheListsWithTheirBindings) {
    const std::string kind = GetParam().colours;
    const std::string wrl = folder.read("out.wrl"), iv = folder.read("out.iv");
    // A case with no colour kind must give neither a Color node in VRML nor a Material node in
    // Inventor.
    if (kind == "none") {
        EXPECT_FALSE(has_line(wrl, "Color {") || has_line(iv, "Material {")) << "a colour list";
    } else {
        expect_value_list(wrl, "color [", made.colours);
        // Vertex colours bind per vertex and face colours per face, in both formats.
        EXPECT_TRUE(has_line(wrl, kind == "vertex" ? "colorPerVertex TRUE" : "colorPerVertex FALSE"));
        expect_value_list(iv, "diffuseColor [", made.colours);
        EXPECT_TRUE(has_line(iv, kind == "vertex" ? "MaterialBinding { value PER_VERTEX_INDEXED }"
                                                  : "MaterialBinding { value PER_FACE }"));
    }
    if (GetParam().normals) {
        expect_value_list(wrl, "vector [", made.normals);
        EXPECT_TRUE(has_line(wrl, "normalPerVertex TRUE"));
        expect_value_list(iv, "vector [", made.normals);
        EXPECT_TRUE(has_line(iv, "NormalBinding { value PER_VERTEX_INDEXED }"));
    } else {
        EXPECT_FALSE(has_line(wrl, "Normal {") || has_line(iv, "Normal {")) << "a normal list";
    }
}

TEST_P(DeclaredLists, EverythingElseIsTheClassicLayoutsBytes) {
    // after_lists is the line that follows the lists in each format, so once they are cut
    // everything else must equal the classic output.
    EXPECT_EQ(without_lists(folder.read("out.wrl"), "solid FALSE\r\n"), folder.read("classic.wrl"));
    EXPECT_EQ(without_lists(folder.read("out.iv"), "IndexedFaceSet {\r\n"), folder.read("classic.iv"));
    // The STL carries no colours or normals, so it equals the classic one whole.
    EXPECT_EQ(folder.read("out.stl"), folder.read("classic.stl"));
}

TEST_P(DeclaredLists, WithoutColoursGivesTheClassicLayoutsBytes) {
    // Runs the converter directly with --no-colours; standard output must hold only the dialogue
    // rows, and all three files must equal the classic ones.
    const batch_result plain = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "--no-colours", "cube.ply", "plain"});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_EQ(plain.out, rows_text(dialogue_rows("cube.ply", "plain"), {}));
    for (const char* extension : {".wrl", ".iv", ".stl"})
        EXPECT_EQ(folder.read(std::string("plain") + extension), folder.read(std::string("classic") + extension))
            << extension;
}

TEST_P(DeclaredLists, View3dsceneReadsThemBack) {
    const vrml_reading vrml = read_with_view3dscene(folder, "out.wrl");
    if (!vrml.available) GTEST_SKIP() << "view3dscene is not installed";
    mesh_faces faces(cube_faces.begin(), cube_faces.end());
    expect_vrml_holds(vrml, cube_points(), faces, GetParam().colours, made.colours, made.normals);
}

TEST_P(DeclaredLists, CoinAppliesThemToEveryCorner) {
    const coin_reading coin = read_with_coin(folder, "out.iv");
    if (!coin.available) GTEST_SKIP() << "built without Coin (libcoin-dev)";
    // Six quads split into two triangles each give 12.
    EXPECT_EQ(coin.triangles.size(), 12u);
    mesh_faces faces(cube_faces.begin(), cube_faces.end());
    expect_coin_applies(coin, cube_points(), faces, GetParam().colours, made.colours, made.normals);
}

// Test names take the case's name, so each name must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Layouts, DeclaredLists, testing::ValuesIn(layout_cases),
                         [](const testing::TestParamInfo<layout_case>& info) { return std::string(info.param.name); });

TEST(ColourLists, TriangleWithColoursAndNormalsGivesTheWorkedTexts) {
    // Three vertices with uchar colours (alpha left out) and float normals.
    const std::vector<std::string> header = {
        "ply", "format binary_little_endian 1.0", "element vertex 3", "property float x", "property float y",
        "property float z", "property float nx", "property float ny", "property float nz", "property uchar red",
        "property uchar green", "property uchar blue", "property uchar alpha", "element face 1",
        "property list uchar int vertex_indices", "end_header"};
    // Each vertex record is three position floats, three normal floats and four uchar colour
    // bytes, 28 bytes, in header order.
    const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float normals[3][3] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {-0.25f, 1e12f, 0}};
    // The alpha byte 9 is written but shows in no list.
    const uint8_t colours[3][4] = {{255, 0, 0, 9}, {128, 64, 1, 9}, {0, 0, 255, 9}};
    std::string body;
    for (int v = 0; v < 3; ++v) {
        for (float c : positions[v]) body += le_float(c);
        for (float n : normals[v]) body += le_float(n);
        body.append(reinterpret_cast<const char*>(colours[v]), 4);
    }
    // The face record: count 3 as one byte, then the three indices as little-endian int32.
    body += std::string(1, '\3') + le_int32(0) + le_int32(1) + le_int32(2);
    temp_folder folder;
    folder.write("tri.ply", ply_lines(header) + body);
    const batch_result run = run_batch(folder, "tri.ply", "out");
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const std::vector<std::string> points = {"0.0000 0.0000 0.0000,", "1.0000 0.0000 0.0000,", "0.0000 1.0000 0.0000,"};
    const std::vector<std::string> faces = {"0, 1, 2, -1,"};
    // 128 / 255 = 0.50196..., 64 / 255 = 0.25098..., 1 / 255 = 0.00392...;
    // a normal too wide for ten places shows the number itself.
    const std::vector<std::string> colour_lines = {"1.0000 0.0000 0.0000,", "0.5020 0.2510 0.0039,",
                                                   "0.0000 0.0000 1.0000,"};
    const std::vector<std::string> normal_lines = {"0.0000 0.0000 1.0000,", "0.6000 0.0000 0.8000,",
                                                   "-0.2500 999999995904.0000 0.0000,"};
    // The VRML lists run colour node, colorPerVertex, normal node, normalPerVertex; Inventor's run
    // Material, its binding, Normal, its binding.
    std::vector<std::string> wrl_lists = {"color", "Color {", "color ["};
    wrl_lists.insert(wrl_lists.end(), colour_lines.begin(), colour_lines.end());
    for (const char* line : {"]", "}", "colorPerVertex TRUE", "normal", "Normal {", "vector ["}) wrl_lists.push_back(line);
    wrl_lists.insert(wrl_lists.end(), normal_lines.begin(), normal_lines.end());
    for (const char* line : {"]", "}", "normalPerVertex TRUE"}) wrl_lists.push_back(line);
    std::vector<std::string> iv_lists = {"Material {", "diffuseColor ["};
    iv_lists.insert(iv_lists.end(), colour_lines.begin(), colour_lines.end());
    for (const char* line : {"]", "}", "MaterialBinding { value PER_VERTEX_INDEXED }", "Normal {", "vector ["})
        iv_lists.push_back(line);
    iv_lists.insert(iv_lists.end(), normal_lines.begin(), normal_lines.end());
    for (const char* line : {"]", "}", "NormalBinding { value PER_VERTEX_INDEXED }"}) iv_lists.push_back(line);

    EXPECT_EQ(folder.read("out.wrl"), expected_wrl(points, faces, wrl_lists));
    EXPECT_EQ(folder.read("out.iv"), expected_iv(points, faces, iv_lists));
}

// A picture of the VRML file as view3dscene renders it under a private X
// server (xvfb-run), read back through pngtopnm: width, height and the RGB
// bytes of its rows; empty when either tool is missing or it failed.
struct picture {
    int width = 0, height = 0;
    std::string rgb;
    // x and y are fractions of width and height from the top left, as PPM rows run top to bottom;
    // both must be below 1 to stay inside the picture.
    std::array<int, 3> at(double x, double y) const {
        const size_t i = 3 * (static_cast<size_t>(y * height) * static_cast<size_t>(width) + static_cast<size_t>(x * width));
        return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]), static_cast<uint8_t>(rgb[i + 2])};
    }
};

picture rendered(const temp_folder& folder, const std::string& wrl, std::string* why) {
    picture p;
    const std::string png = wrl + ".png";
    // view3dscene runs with HOME set to the test folder, on a display xvfb-run picks (-a), and
    // writes one screenshot at time 0 to png; 120 is the limit passed to run_command.
    const batch_result run = run_command(folder, {"env", "HOME=" + folder.path(), "xvfb-run", "-a", "view3dscene", wrl,
                                                  "--screenshot", "0", png}, 120);
    if (run.status != 0 || !folder.exists(png)) {
        *why = "view3dscene under xvfb-run ended with " + std::to_string(run.status) + ": " + run.err;
        return p;
    }
    const batch_result pnm = run_command(folder, {"pngtopnm", png});
    std::istringstream in(pnm.out);
    std::string magic;
    int most = 0;
    // pngtopnm must give a binary PPM (P6) with 255 as the largest sample, so each pixel is three
    // bytes.
    if (pnm.status != 0 || !(in >> magic >> p.width >> p.height >> most) || magic != "P6" || most != 255) {
        *why = "pngtopnm ended with " + std::to_string(pnm.status) + ": " + pnm.err;
        return picture{};
    }
    // Skips the single whitespace byte after the header's last number; the pixel bytes start
    // there.
    in.get();
    p.rgb = pnm.out.substr(static_cast<size_t>(in.tellg()));
    // The body must be exactly three bytes per pixel, or the picture comes back empty.
    if (p.rgb.size() != 3u * static_cast<size_t>(p.width) * static_cast<size_t>(p.height)) {
        *why = "a picture of " + std::to_string(p.rgb.size()) + " bytes";
        return picture{};
    }
    return p;
}

std::string shown(const std::array<int, 3>& c) {
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

TEST(ColourListsRendered, View3dsceneShowsTheFacesInTheirColoursAndGreyWithout) {
    // A square facing the viewer: its lower right triangle red, its upper
    // left one blue (colours of the faces); then the same without colours.
    const std::vector<std::string> header = {
        "ply", "format binary_little_endian 1.0", "element vertex 4", "property float x", "property float y",
        "property float z", "element face 2", "property list uchar int vertex_indices", "property uchar red",
        "property uchar green", "property uchar blue", "end_header"};
    std::string body = ply_vertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    // Face 1 is triangle 0, 1, 2, the lower right half, with colour bytes 255 0 0 after its
    // indices as the header orders them; face 2, triangle 0, 2, 3, is blue.
    body += std::string(1, '\3') + le_int32(0) + le_int32(1) + le_int32(2) + std::string("\xff\0\0", 3);
    body += std::string(1, '\3') + le_int32(0) + le_int32(2) + le_int32(3) + std::string("\0\0\xff", 3);
    temp_folder folder;
    folder.write("square.ply", ply_lines(header) + body);
    ASSERT_EQ(run_batch(folder, "square.ply", "coloured").status, 0);
    // The grey copy is the same square converted with --no-colours.
    ASSERT_EQ(run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "--no-colours", "square.ply", "grey"}).status, 0);

    std::string why;
    const picture coloured = rendered(folder, "coloured.wrl", &why);
    ASSERT_FALSE(coloured.rgb.empty()) << why;
    // Near the corners, away from the highlight in the middle.
    const std::array<int, 3> red = coloured.at(0.8, 0.85), blue = coloured.at(0.2, 0.15);
    // The main channel must exceed both others by more than 80 of 255.
    EXPECT_GT(red[0] - std::max(red[1], red[2]), 80) << "lower right: " << shown(red);
    EXPECT_GT(blue[2] - std::max(blue[0], blue[1]), 80) << "upper left: " << shown(blue);

    const picture grey = rendered(folder, "grey.wrl", &why);
    ASSERT_FALSE(grey.rgb.empty()) << why;
    for (const std::array<int, 3> c : {grey.at(0.8, 0.85), grey.at(0.2, 0.15)}) {
        // The material's own colour, 0.6 0.6 0.5.
        EXPECT_LE(std::abs(c[0] - c[1]), 12) << shown(c);
        EXPECT_GT(c[0], 60) << shown(c);
        EXPECT_LT(c[0] - c[2], 60) << shown(c);
    }
}

} // namespace
