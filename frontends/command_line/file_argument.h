// A PLY file named on the command line of the window or terminal program, as
// a file manager starts it for a file opened with it: the name is typed at
// the first question, and the output base is then asked as usual.
#pragma once

#include <string>

// The name of the PLY file the command line names, or "" when it names
// none. It names one when it holds exactly one argument after the program
// name, that argument is no option (it does not start with '-'), ends in
// ".ply" (in any case) and is typed unchanged (line_input_typed_unchanged).
// Any other command line (none, options, several arguments, the tag and
// file name of a chained start) names no file and is left to the program.
std::string file_argument_from_command_line(int argc, char** argv);
