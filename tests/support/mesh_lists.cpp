/*
 * Checks what a conversion wrote, using googletest assertions. text_section cuts one list out of a
 * VRML or Inventor text by its opening and closing lines, and the expect_ functions parse that
 * list's entries and compare them with the expected mesh. signed_volume gives the volume the STL
 * file must enclose. run_admesh and admesh_value get admesh's report and read numbers out of it,
 * and expect_one_closed_outward_solid checks that report's counts and volume together.
 */
#include "mesh_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>

std::vector<std::string> text_section(const std::string& text, const std::string& first, const std::string& last) {
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line : lines_of(text)) {
        // The empty test comes first because back() on an empty line is undefined; a bare line
        // feed therefore fails too.
        if (line.empty() || line.back() != '\r') {
            ADD_FAILURE() << "a line without 13 10: " << line;
            return lines;
        }
        line.pop_back();
        // Checking `last` before collecting keeps it out of the result, and collecting before the
        // `first` test keeps `first` out; a `last` line met before `first` is ignored.
        if (inside && line == last) return lines;
        if (inside) lines.push_back(line);
        if (line == first) inside = true;
    }
    ADD_FAILURE() << "no section from " << first << " to " << last;
    return lines;
}

void expect_point_list(const std::string& text, const mesh_vertices& vertices) {
    mesh_points points;
    // The floats are widened to doubles so that one checker serves both kinds of vertex list.
    for (const std::array<float, 3>& v : vertices) points.push_back({v[0], v[1], v[2]});
    expect_point_list(text, points);
}

void expect_point_list(const std::string& text, const mesh_points& points) {
    // Vertex lines carry a trailing comma, so none of them can equal the closing line "0 0 0".
    const std::vector<std::string> lines = text_section(text, "point [", "0 0 0");
    ASSERT_EQ(lines.size(), points.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const char* p = lines[i].c_str();
        for (size_t axis = 0; axis < 3; ++axis) {
            char* end = nullptr;
            const double value = std::strtod(p, &end);
            ASSERT_NE(end, p) << lines[i];
            // Four decimals, rounded: within half a unit of the last place.
            ASSERT_NEAR(value, points[i][axis], 0.00005 + 1e-9) << "point " << i << ": " << lines[i];
            p = end;
        }
        // After the three numbers, the rest of the line must be exactly a comma.
        ASSERT_STREQ(p, ",") << lines[i];
    }
}

void expect_value_list(const std::string& text, const std::string& first, const mesh_points& values) {
    const std::vector<std::string> lines = text_section(text, first, "]");
    ASSERT_EQ(lines.size(), values.size()) << first;
    // Unlike the point list, each value must show exactly four decimals, so a line like "1.5
    // 0.0000 0.0000," fails here even when its values match.
    const std::regex entry(R"(-?[0-9]+\.[0-9]{4} -?[0-9]+\.[0-9]{4} -?[0-9]+\.[0-9]{4},)");
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(std::regex_match(lines[i], entry)) << first << " entry " << i << ": " << lines[i];
        const char* p = lines[i].c_str();
        for (size_t k = 0; k < 3; ++k) {
            char* end = nullptr;
            const double value = std::strtod(p, &end);
            ASSERT_NEAR(value, values[i][k], 0.00005 + 1e-9) << first << " entry " << i << ": " << lines[i];
            p = end;
        }
    }
}

void expect_face_list(const std::string& text, const mesh_faces& faces) {
    const std::vector<std::string> lines = text_section(text, "coordIndex [", "]");
    ASSERT_EQ(lines.size(), faces.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string expected;
        // The face {0, 2, 1} must read "0, 2, 1, -1,".
        for (int32_t index : faces[i]) expected += std::to_string(index) + ", ";
        ASSERT_EQ(lines[i], expected + "-1,") << "face " << i;
    }
}

// Each face must have at least three corners, and only its first three are used. The triple
// product a·(b×c)/6 is the signed volume of the tetrahedron from the origin to the face, and over
// a closed mesh these sum to the enclosed volume.
double signed_volume(const mesh_vertices& vertices, const mesh_faces& faces) {
    double sum = 0;
    for (const std::vector<int32_t>& f : faces) {
        const auto &a = vertices[static_cast<size_t>(f[0])], &b = vertices[static_cast<size_t>(f[1])],
                   &c = vertices[static_cast<size_t>(f[2])];
        sum += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6;
    }
    return sum;
}

admesh_run run_admesh(const temp_folder& folder, const std::string& stl_name) {
    const batch_result run = run_command(folder, {"admesh", stl_name});
    admesh_run result;
    // 127: the child could not start the program; -1: it never ended.
    result.installed = run.status != -1 && run.status != 127;
    result.report = run.out + run.err;
    return result;
}

double admesh_value(const std::string& report, const std::string& label) {
    // The first line anywhere in the report with the label, optional spaces, a colon and a number
    // supplies the value.
    const std::regex line(label + R"(\s*:\s*(-?[0-9.]+))");
    std::smatch match;
    if (!std::regex_search(report, match, line)) {
        ADD_FAILURE() << "admesh printed no " << label;
        return NAN;
    }
    return std::stod(match[1]);
}

void expect_one_closed_outward_solid(const std::string& report, size_t facets, double volume) {
    EXPECT_NE(report.find("Binary STL file"), std::string::npos) << report;
    EXPECT_EQ(admesh_value(report, "Number of facets"), static_cast<double>(facets)) << report;
    EXPECT_EQ(admesh_value(report, "Total disconnected facets"), 0) << report;
    EXPECT_EQ(admesh_value(report, "Number of parts"), 1) << report;
    EXPECT_EQ(admesh_value(report, "Facets reversed"), 0) << report;
    EXPECT_EQ(admesh_value(report, "Degenerate facets"), 0) << report;
    // The tolerance scales with the volume: for 1/6 it allows about 1.7e-6.
    EXPECT_NEAR(admesh_value(report, "Volume"), volume, volume * 1e-5) << report;
}
