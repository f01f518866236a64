// Reading back what a conversion wrote: the point and face lists of the
// VRML and Inventor files, and the report admesh prints on the STL file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "batch_runner.h"

// A triangle mesh as the tests know it: vertex coordinates and, per face,
// the indices of its corners.
using mesh_vertices = std::vector<std::array<float, 3>>;
using mesh_faces = std::vector<std::vector<int32_t>>;
// Vertex coordinates as a file declares them, doubles included.
using mesh_points = std::vector<std::array<double, 3>>;

// The lines of a final text file between the line `first` and the line
// `last` (both excluded), without their line ends. Every line must end with
// 13 10: the first that does not is reported as a failure and ends the
// reading; so is a missing section.
std::vector<std::string> text_section(const std::string& text, const std::string& first, const std::string& last);

// The `point [` list holds one line per vertex, "x y z," with each
// coordinate within half a unit of the fourth decimal.
void expect_point_list(const std::string& text, const mesh_vertices& vertices);
void expect_point_list(const std::string& text, const mesh_points& points);

// The list after the line `first` (up to "]") holds one line per triple,
// "a b c," with each value within half a unit of the fourth decimal, which
// it shows: the colours and normals of the VRML and Inventor files.
void expect_value_list(const std::string& text, const std::string& first, const mesh_points& values);

// The `coordIndex [` list holds one line per face, "a, b, c, -1,".
void expect_face_list(const std::string& text, const mesh_faces& faces);

// The signed volume of a closed mesh: positive when its faces run
// counter-clockwise seen from outside.
double signed_volume(const mesh_vertices& vertices, const mesh_faces& faces);

// admesh run on an STL file in the folder. installed is false when admesh
// could not be started; report is its standard output and error together.
struct admesh_run {
    bool installed = false;
    std::string report;
};
admesh_run run_admesh(const temp_folder& folder, const std::string& stl_name);

// The number admesh printed on the line that starts with label; a failure
// and NaN when there is none.
double admesh_value(const std::string& report, const std::string& label);

// The report shows one closed binary solid of `facets` facets with nothing
// disconnected, reversed or degenerate, of the given volume (to 1e-5 of it).
void expect_one_closed_outward_solid(const std::string& report, size_t facets, double volume);
