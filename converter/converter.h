// The converter: one binary little-endian PLY file in, a VRML 2.0 world, an
// Inventor 2.0 ascii scene and a binary STL file out.
#pragma once

// The program's main routine, run once on the program thread. Talks to the
// user on the text screen, converts, and ends with end_program (never returns).
[[noreturn]] void converter_main();

// Everything converter_main does before its last statement: the notice, the
// questions and the conversion, up to the deletion of the temporary files.
// Returns instead of ending the program, with the channels it left open
// (the STL file's) still open. For a process that goes on after a
// conversion (the fuzz targets); the record (converter_state.h) must hold
// its starting values when it is called.
void converter_run();
