// The tests' own reading of a PLY file: ply_reader.py beside this file, run
// on it, and its figures taken back (see that script for what each means).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "mesh_lists.h"

struct ply_reading {
    bool read = false;       // the reader ran and understood the file
    std::string complaint;   // what it said when it did not
    size_t triangles = 0;    // n - 2 for every face of n >= 3 corners
    std::array<double, 3> least{}, greatest{}; // over the corners of those triangles
    double area = 0;
    double volume = 0;       // signed: positive when the faces run counter-clockwise from outside
    mesh_points vertices;    // as declared, doubles kept
    mesh_faces faces;        // every face, whatever its number of corners
    std::string colour_kind; // whose colours the mesh has: "vertex", "face" or "none"
    mesh_points colours;     // red, green and blue, each from 0 to 1, per vertex or per face
    mesh_points normals;     // nx, ny and nz per vertex; empty without them
};

// Reads the file at path (absolute, or relative to the folder).
ply_reading read_ply_independently(const temp_folder& folder, const std::string& path);
