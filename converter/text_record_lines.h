// The record lines of the VRML and Inventor texts, which both writers
// take alike: a vertex line ("x y z," through the digit template, fields of
// four decimals or of --decimals), a face line of corner items
// ("i , j , k , -1,"), and a list's entry line of three values. Each is
// printed on a text channel by a numbered statement (the print functions,
// which raise its runtime errors), or made as bytes (the text functions)
// for the executor that moves them in memory (record_io_held.h): both give
// the same bytes.
#pragma once

#include <cstdint>

#include "runtime/strings/float32_decimal.h"
#include "runtime/strings/number_text.h"

// The line of the last vertex read (vertex_x, y, z, or vertex_value when a
// coordinate is not float32) printed on a text channel, through the digit
// template; a coordinate that is not a finite number stops it with error 5
// after the text made so far.
void text_print_vertex_line(int32_t channel);

// The vertex line of finite coordinates written to text (text_vertex_line_max
// bytes of room); returns its length, or -1 when a coordinate is not finite.
inline constexpr int32_t text_vertex_line_max = 3 * float64_field_10_n_max + 3;
int32_t text_vertex_line_text(char* text);

// One corner of a face as a number item and ", ".
void text_print_corner(int32_t channel, int32_t index);

// The text the two statements of text_print_corner print for a corner: its
// number text and " , ", at most text_corner_item_longest bytes, written to
// out; returns the length.
inline constexpr int32_t text_corner_item_longest = number_text_int32_longest + 3;
int32_t text_corner_item(int32_t index, char* out);

// The end of a face line as text_print_face_end prints it (sixteen readable
// bytes, for a short put).
inline constexpr char text_face_end_text[16] = "-1,\r\n";
inline constexpr int32_t text_face_end_length = 5;

// The end of a face line: "-1," and the line end.
void text_print_face_end(int32_t channel);

// The entry line of a list of colours or normals (record_extras.h) from
// extra_value: the three values as fields of ten integer places and four
// decimals give them, without the blanks that pad them (the cleaning of the
// text would take them away again, at a cost for every byte), one space
// apart, and a comma. Written to text (text_extra_line_max bytes of room);
// returns its length.
inline constexpr int32_t text_extra_line_max = 3 * float64_field_10_4_max + 3;
int32_t text_extra_line_text(char* text);

// The entry line of extra_value printed on a text channel, ended.
void text_print_extra_line(int32_t channel);
