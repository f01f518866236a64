// The command line of plyconv as a whole: which mode it asks for (the
// window, the terminal, batch mode), help and version, and the usage errors.
//
// It follows the conventions of the tools a shell user knows:
// - options may stand anywhere among the arguments, and "--" ends them, so
//   that a name beginning with a dash is still reachable after it;
// - -h / --help prints the usage on standard output, -V / --version the
//   version, and both end with status 0, whatever else the line holds;
// - an unknown option is a usage error that names it; a usage error prints
//   one line with its cause and "Try 'plyconv --help'." on standard error
//   and ends with status 64; the whole usage only comes with --help.
//
// Batch mode reads its own options and names (batch_arguments.h, which
// takes help and version itself, in their order among its options); this
// reading finds the mode, and for the window and the terminal the options
// they take: -display NAME (the X display) and nothing else. Their other
// arguments (a FILE.ply, the tag of a chained start) are passed on as they
// were given.
#pragma once

#include <string>
#include <vector>

enum command_mode : int {
    command_window = 0, // the console in a window (in the terminal without a display)
    command_terminal,   // --terminal
    command_batch,      // --batch
    command_help,       // -h, --help
    command_version,    // -V, --version
    command_bad_usage,  // see complaint
};

struct command_request {
    command_mode mode = command_window;
    // The arguments the mode goes on with, in their order: for the window
    // and the terminal the program name and every argument but the mode's
    // own option; for batch mode every argument after the program name but
    // --batch.
    std::vector<char*> arguments;
    std::string complaint; // command_bad_usage: the cause, one line without "plyconv: "
    bool no_colours = false; // window and terminal: --no-colours, taken out of the arguments
};

// Reads the command line (argv[0] the program's name).
command_request command_line_read(int argc, char** argv);

// The usage text --help prints, ending with a line end, for the formats of
// the table (the comma-separated names of every format and of those written
// by default: output_writers_names, output_writers_default_names).
std::string command_line_usage(const std::string& formats, const std::string& default_formats);

// Prints a usage error: "plyconv: CAUSE" and "Try 'plyconv --help'." on
// standard error.
void command_line_complain(const std::string& cause);

// Whether an argument is an option word: it begins with a dash and is more
// than the dash alone ("-" names standard input in batch mode).
bool command_line_is_option(const char* argument);
