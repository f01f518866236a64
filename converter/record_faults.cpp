// The rows of faults found in a record.
#include "converter/record_faults.h"

#include "converter/converter_state.h"

std::string record_index_fault(int64_t face, int64_t corner, int64_t index) {
    return "Face " + std::to_string(face) + " corner " + std::to_string(corner) + ": vertex index " +
           std::to_string(index) + " is not one of 0 to " + std::to_string(converter.vertex_count - 1);
}
