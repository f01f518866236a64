// The ASCII STL format (--formats stla): the facets of the binary STL file,
// each value the shortest text that reads back as the same float32, written
// to OUTBASE.stl in place of the binary file; both at once is a usage error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "mesh_lists.h"
#include "ply_fixture.h"
#include "temp_folder.h"

namespace {

// Values that four decimals would lose, and a polygon fanned into facets.
std::string awkward_mesh() {
    return ply_file({{0.1f, 1e-7f, -3.3333333f}, {123456.79f, 0.5f, 2.0f / 3.0f}, {-1e-30f, 7.25f, 9e9f},
                     {1.0f / 3.0f, -0.0f, 1e-3f}, {5.5f, 5.5f, -5.5f}},
                    {{0, 1, 2}, {0, 2, 3, 4}, {1, 0}});
}

// The twelve values of every facet of a binary STL file.
std::vector<std::vector<float>> binary_facets(const std::string& stl) {
    std::vector<std::vector<float>> facets;
    uint32_t count = 0;
    std::memcpy(&count, stl.data() + 80, 4);
    for (uint32_t f = 0; f < count; ++f) {
        std::vector<float> values(12);
        std::memcpy(values.data(), stl.data() + 84 + 50 * f, 48);
        facets.push_back(values);
    }
    return facets;
}

// The same of an ASCII STL file, read word by word: every facet must be
// "facet normal a b c outer loop vertex x y z (three times) endloop
// endfacet" between "solid plyconv" and "endsolid plyconv".
std::vector<std::vector<float>> ascii_facets(const std::string& text) {
    std::istringstream words(text);
    std::vector<std::vector<float>> facets;
    std::string word;
    auto expect = [&](const char* wanted) {
        words >> word;
        EXPECT_EQ(word, wanted);
    };
    auto values = [&](std::vector<float>& into) {
        for (int k = 0; k < 3; ++k) {
            words >> word;
            char* end = nullptr;
            into.push_back(std::strtof(word.c_str(), &end));
            EXPECT_EQ(*end, '\0') << word;
        }
    };
    expect("solid");
    expect("plyconv");
    while (words >> word && word == "facet") {
        std::vector<float> facet;
        expect("normal");
        values(facet);
        expect("outer");
        expect("loop");
        for (int corner = 0; corner < 3; ++corner) {
            expect("vertex");
            values(facet);
        }
        expect("endloop");
        expect("endfacet");
        facets.push_back(facet);
    }
    EXPECT_EQ(word, "endsolid");
    expect("plyconv");
    return facets;
}

// A bound of admesh's report ("Min X =  0.000000,"); NaN when missing.
double bound(const std::string& report, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(report, match, std::regex(label + R"(\s*=\s*(-?[0-9.]+))"))) return NAN;
    return std::stod(match[1]);
}

TEST(StlAscii, HoldsTheFacetsOfTheBinaryFileValueForValue) {
    const temp_folder folder;
    folder.write("m.ply", awkward_mesh());
    const batch_result binary = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "m.ply", "b"});
    ASSERT_EQ(binary.status, 0) << binary.err;
    const batch_result ascii =
        run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "stla,wrl", "m.ply", "a"});
    ASSERT_EQ(ascii.status, 0) << ascii.err;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.stl", "a.wrl", "b.iv", "b.stl", "b.wrl", "m.ply"}));
    EXPECT_EQ(folder.read("a.wrl"), folder.read("b.wrl"));

    const std::vector<std::vector<float>> expected = binary_facets(folder.read("b.stl"));
    const std::vector<std::vector<float>> got = ascii_facets(folder.read("a.stl"));
    ASSERT_EQ(expected.size(), 3u); // a triangle, a quadrilateral fanned in two, a line
    ASSERT_EQ(got.size(), expected.size());
    for (size_t f = 0; f < got.size(); ++f)
        for (size_t k = 0; k < 12; ++k)
            EXPECT_EQ(std::memcmp(&got[f][k], &expected[f][k], 4), 0)
                << "facet " << f << " value " << k << ": " << got[f][k] << " for " << expected[f][k];

    // admesh reads the ASCII file as those facets, within their bounds.
    // (It takes this binary file for text: its first bytes are all below
    // 128.)
    const admesh_run of_ascii = run_admesh(folder, "a.stl");
    if (!of_ascii.installed) return;
    EXPECT_NE(of_ascii.report.find("File type          : ASCII STL file"), std::string::npos) << of_ascii.report;
    EXPECT_EQ(admesh_value(of_ascii.report, "Number of facets"), 3);
    const char* const axes[] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        double low = INFINITY, high = -INFINITY;
        for (const std::vector<float>& facet : expected)
            for (int corner = 0; corner < 3; ++corner) {
                low = std::min(low, static_cast<double>(facet[3 + 3 * corner + axis]));
                high = std::max(high, static_cast<double>(facet[3 + 3 * corner + axis]));
            }
        EXPECT_NEAR(bound(of_ascii.report, std::string("Min ") + axes[axis]), low, 1e-6 * std::fabs(low) + 1e-6);
        EXPECT_NEAR(bound(of_ascii.report, std::string("Max ") + axes[axis]), high, 1e-6 * std::fabs(high) + 1e-6);
    }
}

TEST(StlAscii, RefusedBesideTheBinaryFormatAndLeftOutOfPointClouds) {
    const temp_folder folder;
    folder.write("m.ply", awkward_mesh());
    const batch_result both = run_command(folder, {PLYCONV_PROGRAM, "--batch", "--formats", "stl,stla", "m.ply", "a"});
    EXPECT_EQ(both.status, 64);
    EXPECT_EQ(both.err, "plyconv: --formats stl,stla: formats 'stl' and 'stla' both write the .stl file; choose one\n"
                        "Try 'plyconv --help'.\n");

    folder.write("cloud.ply", ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 1",
                                         "property float x", "property float y", "property float z", "end_header"}) +
                                  le_float(1) + le_float(2) + le_float(3));
    const batch_result cloud =
        run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "--formats", "iv,stla", "cloud.ply", "c"});
    EXPECT_EQ(cloud.status, 0) << cloud.err;
    EXPECT_EQ(cloud.err, "plyconv: cloud.ply: a point cloud has no facets; no STL written\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"c.iv", "cloud.ply", "m.ply"}));
}

} // namespace
