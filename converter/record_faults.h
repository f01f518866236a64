// The rows that say why the PLY body cannot be converted, for faults the
// record statements find in a record.
#pragma once

#include <cstdint>
#include <string>

// The row for a corner index that names no vertex: the face and corner
// (counted from 1) and the vertices there are (converter_state's
// vertex_count).
std::string record_index_fault(int64_t face, int64_t corner, int64_t index);
