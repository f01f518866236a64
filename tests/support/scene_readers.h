// The VRML and Inventor files read by readers that are no part of plyconv:
// view3dscene (a VRML/X3D browser) writes back the world it read, and Coin
// (an Inventor library, through coin_scene.cpp beside this file) reports
// the scene as its traversal applies it. Each reading says whether the
// reader is installed, whether it read the file, and what it complained of.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mesh_lists.h"

// The face set of a VRML file as view3dscene read it.
struct vrml_reading {
    bool available = false;      // view3dscene could be started
    bool read = false;           // it wrote a world with one face set back
    std::string complaint;       // its warnings about the file, or why nothing was read
    mesh_points points;          // the Coordinate node's points
    mesh_points colours;         // the Color node's colours; empty without one
    bool colour_per_vertex = true;
    mesh_points normals;         // the Normal node's vectors; empty without one
    bool normal_per_vertex = true;
    mesh_faces faces;            // coordIndex, cut at each -1
    bool point_set = false;      // the world's geometry is a PointSet
};

// Reads the VRML file at name (relative to the folder) with view3dscene
// --write, its settings and log in the folder.
vrml_reading read_with_view3dscene(const temp_folder& folder, const std::string& name);

// Reads an X3D file (XML encoding) with tovrmlx3d, which writes it back in
// the classic encoding, read as above (the first Coordinate, Color and
// Normal nodes, the first coordIndex).
vrml_reading read_with_tovrmlx3d(const temp_folder& folder, const std::string& name);

// One corner of a triangle Coin made of a face set.
struct coin_corner {
    std::array<double, 3> point{}, colour{}, normal{};
    int material = 0; // the index of its material: a vertex's, a face's, or 0
};

// An Inventor file as Coin applies it.
struct coin_reading {
    bool available = false;          // built with Coin (libcoin-dev)
    bool read = false;               // Coin read a scene without an error
    std::string complaint;           // Coin's errors, or why nothing was read
    std::string material_binding;    // as in effect at the face set: PER_VERTEX_INDEXED, ...
    std::string normal_binding;
    size_t diffuse_colours = 0;      // the material's diffuse colours
    size_t normals = 0;              // the normals in effect at the face set
    std::vector<std::array<coin_corner, 3>> triangles;
    std::vector<coin_corner> points; // the points a point set draws (no normal)
};

// Reads the Inventor file at name (relative to the folder) with Coin.
coin_reading read_with_coin(const temp_folder& folder, const std::string& name);

// Triples read back that match those expected one for one, each within half
// a unit of the fourth decimal (and of a float32's rounding); what names
// them in a failure.
void expect_triples_close(const mesh_points& got, const mesh_points& expected, const std::string& what);

// What the readers must find of a mesh with colours and normals (colours of
// the kind "vertex", "face" or "none", each component from 0 to 1; normals
// per vertex, or none), each value within half a unit of the fourth decimal
// (and of a float32's rounding of a value of its size):
//
// - view3dscene: the points and the extra point 0 0 0, every polygon, the
//   colours per vertex or per face, and the normals per vertex, without a
//   warning about the file;
// - Coin: the material binding and the normal binding at the face set, the
//   lists' lengths, and for every corner of every triangle the colour and
//   normal of its vertex (a vertex at its point) or the colour of its face
//   (one the corner is a vertex of).
void expect_vrml_holds(const vrml_reading& vrml, const mesh_points& vertices, const mesh_faces& faces,
                       const std::string& colour_kind, const mesh_points& colours, const mesh_points& normals);
void expect_coin_applies(const coin_reading& coin, const mesh_points& vertices, const mesh_faces& faces,
                         const std::string& colour_kind, const mesh_points& colours, const mesh_points& normals);
