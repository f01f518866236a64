// The body of a PLY copy that is rewritten (ply_copy.h): records of every
// variant into binary little-endian records under the header the copy
// holds.
#pragma once

#include <cstdint>
#include <string>

#include "ply/ply_copy_io.h"
#include "ply/ply_layout.h"

enum ply_body_format : uint8_t {
    ply_body_ascii = 0,
    ply_body_big_endian,
    ply_body_little_endian,
};

struct ply_body_job {
    const ply_layout* layout = nullptr; // finished, without fault
    ply_body_format format = ply_body_ascii;
    int32_t strips = -1;           // the tristrips element, or -1
    int32_t strip_list = -1;       // its index list property
    int64_t face_count_at = -1;    // where the copy's header holds the face count of the strips
};

// Reads the body from reader and writes it to writer. The fault that refuses
// the input goes to *fault (left empty otherwise); a binary body that ends
// early is copied as far as its values are whole. The one warning for the
// whole input goes to *warning.
void ply_copy_body(const ply_body_job& job, ply_copy_reader* reader, ply_copy_writer* writer, std::string* fault,
                   std::string* warning);

// The digits of a face count written where the header reserved them.
inline constexpr int32_t ply_copy_count_digits = 20;
