// What the converter must write, built from the lines its formats fix: the
// console rows, the cleaned VRML and Inventor texts, the binary STL file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ply_fixture.h"

// The rows on standard output up to and including the echo row, for the
// answers as given (the echo row fits one row for short names).
std::vector<std::string> dialogue_rows(const std::string& input, const std::string& output_base);

// The rows of a run: the dialogue, then the rows that follow it. A refused
// run (its last row given is "CAN NOT PROCESS FILE") ends with one row
// more, added here: that nothing was written, and why.
inline const char refused_last_row[] = "Nothing was written: the PLY file cannot be converted";
std::string rows_text(const std::vector<std::string>& dialogue, const std::vector<std::string>& more);

// The final .wrl and .iv files for point lines and face lines as they read
// in the final files (cleaned), each line ended by 13 10; lists: the lines
// of the colours and normals, between the point list's end and the rest of
// the face set.
std::string expected_wrl(const std::vector<std::string>& points, const std::vector<std::string>& faces,
                         const std::vector<std::string>& lists = {});
std::string expected_iv(const std::vector<std::string>& points, const std::vector<std::string>& faces,
                        const std::vector<std::string>& lists = {});

// The 80 bytes of the STL banner.
std::string stl_banner();

struct stl_facet {
    vertex3 normal;
    vertex3 corners[3];
};

// A binary STL file: banner, the count as written, the facets.
std::string expected_stl(int32_t count, const std::vector<stl_facet>& facets);
