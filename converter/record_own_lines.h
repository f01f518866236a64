// The record lines of the writers that make their own (output_writer's
// vertex_text and the others), printed by the statements of the record
// lines on the writer's channel; for a writer of records, put by its
// put_vertex and the others. And the facet of a writer of facet lines,
// printed as the text the writer makes of it.
#pragma once

#include "converter/output_writer.h"

// A vertex line, a corner item, a face line's end, a list's entry line.
void record_print_own_vertex_line(const output_writer& writer);
void record_print_own_corner(const output_writer& writer, int32_t index);
void record_print_own_face_end(const output_writer& writer);
void record_print_own_extra_line(const output_writer& writer);

// The facet in facet_values printed on the facet writer's channel as the
// text its writer makes of it.
void record_print_facet();
