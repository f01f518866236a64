// The phases of a conversion that read the PLY file, in the order
// converter_main runs them. Each is a run of numbered statements over the
// converter's record (converter_state.h), the PLY file's channel and the
// chosen writers' channels (output_writer.h); the writers' own fixed parts
// run between them.
#pragma once

#include "runtime/strings/byte_string.h"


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
// 436-441: the lists of colours and normals, each between its writers' start
// and end, a pass over its element's records (record_extras.h).
void ply_read_extra_lists();
void ply_read_faces();         // 228-289, each face's facet included
void ply_check_body_end();     // 290: whether the face records ran past the file's end, or the file was cut since
