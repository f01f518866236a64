// Vertex and face records taken at once. A record runs a few dozen numbered
// statements (reads of its values, the two text lines, for a face the corner
// look-ups and the STL facet); between them nothing can be seen from outside
// as long as no event or error waits, every byte the statements read is held
// in memory for channel 12, and every byte they write fits the room the file
// layer holds for channels 13, 14 and 15: then no statement can fail or be
// told apart from the next. Such a record is done here in one go and leaves
// the files and the converter's variables as its statements would.
#pragma once

// One pass of the vertex loop's body (197-207). False, with nothing done,
// when the record needs its statements.
bool vertex_record_at_once();

// One pass of the face loop's body (229-244 and the facet, 247-289). False,
// with nothing done, when the record needs its statements.
bool face_record_at_once();
