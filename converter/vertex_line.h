// The text of one vertex as printed on the text channels: three coordinates in fields
// of ten integer places and four decimals, one space apart, and a comma.
#pragma once

#include <cstdint>

#include "runtime/strings/float32_decimal.h"

// The digit template of a vertex line, one field per coordinate.
inline constexpr char vertex_template[] = "##########.#### ##########.#### ##########.####,";

// The longest vertex line vertex_line_text writes.
inline constexpr int32_t vertex_line_max = 3 * float32_field_10_4_max + 3;

// The vertex line of three finite values, as the template gives it, written
// to text (vertex_line_max bytes of room); returns its length. The values
// are formatted straight from their bits: no template is scanned.
int32_t vertex_line_text(float x, float y, float z, char* text);

// The decimals of the vertex lines' fields, 0 to 9 (--decimals): 4, the
// template's, unless set before a conversion. With other decimals the
// fields are made by float64_field_10_n, from the coordinates' values.
inline constexpr int32_t vertex_line_decimals_default = 4;
extern int32_t vertex_line_decimals;
