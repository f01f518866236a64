// The converter: one binary little-endian PLY file in, a VRML 2.0 world, an
// Inventor 2.0 ascii scene and a binary STL file out.
#pragma once

#include <cstdint>

// The program's main routine, run once on the program thread. Talks to the
// user on the text screen, converts, and ends with end_program (never returns).
[[noreturn]] void converter_main();

// Everything converter_main does before its last statement: the notice, the
// questions and the conversion, up to the outputs put in place (or, when
// nothing could be written, the files it made removed and a row saying
// why). Returns instead of ending the program, every channel closed. For a
// process that goes on after a conversion (the fuzz targets); the record
// (converter_state.h) must hold its starting values when it is called.
void converter_run();

// The exit status a conversion leaves for the process, in every mode: 0
// when its files were written, 3 when the PLY file could not be converted
// ("CAN NOT PROCESS FILE"), 2 when a runtime error was met on the way
// (reported and gone on from) or no conversion was finished.
enum converter_exit : int32_t {
    converter_exit_converted = 0,
    converter_exit_runtime_error = 2,
    converter_exit_cannot_process = 3,
};
converter_exit converter_exit_status();

// Whether a file of vertices without faces (no face element, or one of no
// records) is converted as a point cloud: the texts hold its points (and
// their colours) in a point set, and no STL file is written, since a point
// cloud has no facets; a note says so, and a conversion whose only format
// is the STL file is refused. An empty file (no vertices) is then refused
// with a row that says it is empty. Off (the window and the terminal): such
// a file cannot be processed ("FACE NOT FOUND!"). Before converter_main.
void converter_take_point_clouds(bool on);
