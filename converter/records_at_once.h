// Vertex and face records taken at once. A record runs a few dozen numbered
// statements (reads of its values, the two text lines, for a face the corner
// look-ups and the STL facet); between them nothing can be seen from outside
// as long as no event or error waits, every byte the statements read is held
// in memory for channel 12, and every byte they write fits the room the file
// layer holds for channels 13, 14 and 15: then no statement can fail or be
// told apart from the next. Such records are done here in one go, and the
// files and the converter's variables are left as the statements of the
// last one leave them.
#pragma once

#include <cstdint>

// Passes of the vertex loop's body (197-207), at most `most`. Returns the
// records taken: 0 when the next one needs its statements.
int64_t vertex_records_at_once(int64_t most);

// Passes of the face loop's body (229-244 and the facet, 247-289), at most
// `most`. Returns the records taken: 0 when the next one needs its
// statements.
int64_t face_records_at_once(int64_t most);
