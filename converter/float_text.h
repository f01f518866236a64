// The shortest text of three float32 values, as the OBJ and X3D lines print
// a vertex's coordinates or normal: each value the shortest text that reads
// back as the same float32, one space between them. The text of the last
// three values asked is kept, so that where both writers print the same
// vertex it is made once.
//
// Thread safety: program thread only.
#pragma once

#include <cstdint>

// The most bytes of the text of three values.
inline constexpr int32_t float_text_three_most = 48;

// Writes the text of x, y and z into text (float_text_three_most bytes of
// room) and returns its length.
int32_t float_text_three(float x, float y, float z, char* text);
