// The converter: one binary little-endian PLY file in, a VRML 2.0 world, an
// Inventor 2.0 ascii scene and a binary STL file out.
#pragma once

// The program's main routine, run once on the program thread. Talks to the
// user on the text screen, converts, and ends with end_program (never returns).
[[noreturn]] void converter_main();
