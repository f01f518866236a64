// The phases of a conversion, in the order converter_main runs them. Each is
// a run of numbered statements over the converter's record (converter_state.h)
// and the four channels: 12 the PLY file, 13 and 14 the VRML and Inventor
// files (their lines cleaned on the way), 15 the STL file.
#pragma once

#include "runtime/strings/byte_string.h"

// STL header, facet count and facets (stl_writer.cpp).
void stl_write_header(); // 108-109: the 80 banner bytes
void stl_write_count();  // 225-226: the face count as the facet count

// The PLY header, byte by byte up to "end_header" (ply_header.cpp).
void ply_read_header();        // 111-151
void ply_take_counts();        // 152: at the end marker, the layout finished and its counts taken
void ply_print_header_fault(); // 153: the row naming why the header cannot be read

// The body records (ply_records.cpp).
// 158: where the vertex and face records start, the elements before them
// skipped by their declared sizes; false, with the row in body_fault, when
// the file cannot hold the records the header promises.
bool ply_map_body();
void ply_read_vertices();      // 194-207
void ply_read_faces();         // 228-289, each face's facet included
void ply_check_body_end();     // 290: whether the face records ran past the file's end
void stl_write_facet_total(); // 395: the number of facets written, as the STL file's facet count

// The VRML and Inventor texts (text_writers.cpp).
void text_write_heads();      // 162-192
void text_write_list_ends();  // 210-223
void text_write_body_ends();  // 294-302
