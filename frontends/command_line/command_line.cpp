// The command line of plyconv: the mode, help, version and usage errors.
#include "frontends/command_line/command_line.h"

#include <cstdio>
#include <cstring>

std::string command_line_usage(const std::string& formats, const std::string& default_formats) {
    // The first literal is wrapped in std::string so that each + after it joins strings instead of
    // adding pointers; the adjacent literals after ");\n" are merged by the compiler into one
    // piece appended at once.
    return std::string(
    "usage: plyconv [--no-colours] [FILE.ply]\n"
    "                                      interactive console in a window (in the\n"
    "                                      terminal when no display can be opened);\n"
    "                                      a FILE.ply given is typed at the first\n"
    "                                      question\n"
    "       plyconv --terminal [--no-colours] [FILE.ply]\n"
    "                                      interactive console in this terminal\n"
    "       plyconv --batch [OPTION]... INPUT OUTBASE [INPUT OUTBASE]...\n"
    "                                      convert each INPUT into OUTBASE.wrl,\n"
    "                                      OUTBASE.iv and OUTBASE.stl, no window\n"
    "       plyconv --batch [OPTION]... -o DIR INPUT...\n"
    "                                      convert each INPUT into DIR, under its\n"
    "                                      own name\n"
    "       plyconv --batch [OPTION]... INPUT.ply\n"
    "                                      convert INPUT.ply beside itself, under\n"
    "                                      its name without .ply\n"
    "       plyconv --help | --version\n"
    "\n"
    "Batch options, anywhere among the names (-- ends them):\n"
    "  -o, --output-dir DIR  every name is an INPUT, converted into DIR\n"
    "  -j, --jobs N          convert up to N files at once (1 to 1024)\n"
    "  -q, --quiet           print nothing for a file that converts\n"
    "  -v, --verbose         print each file's console rows instead of its line\n"
    "      --log FILE        add a JSON line per INPUT to FILE (- for standard\n"
    "                        output, instead of the lines)\n"
    "      --formats LIST    write only these formats, comma-separated, any of\n"
    "                        ") + formats + " (default " + default_formats + ");\n" +
    "                        no file for the others\n"
    "      --no-colours      leave out the colours and normals of the vertices and\n"
    "                        faces (as the window and the terminal do with it)\n"
    "      --decimals N      write the .wrl and .iv coordinates with N decimals\n"
    "                        (0 to 9; default 4)\n"
    "  -h, --help            print this help and exit\n"
    "  -V, --version         print the version and exit\n"
    "\n"
    "INPUT is PLY of any format (binary little- or big-endian, ASCII; gzip data of\n"
    "any, told by its first bytes; tristrips made triangles), read as its header\n"
    "declares it: x, y and z of the vertices (any scalar type) and each face's\n"
    "vertex_indices list; other properties and elements are skipped. Polygons\n"
    "stay whole in the .wrl and .iv and are fanned into triangles in the .stl.\n"
    "Colours (red, green and blue of the vertices, else of the faces) and the\n"
    "vertices' normals (nx, ny, nz) are kept in the .wrl and .iv unless\n"
    "--no-colours is given. A pipe, a FIFO or /dev/fd/N is read whole; - is\n"
    "standard input (for one INPUT of a command).\n"
    "\n"
    "OUTBASE is a name without extension (the extension of a format given is\n"
    "dropped), or a folder (one that exists, or a name ending in /), which gets\n"
    "INPUT's name without .ply: plyconv --batch scans/a.ply out/ writes out/a.wrl,\n"
    "out/a.iv and out/a.stl.\n"
    "\n"
    "Each file that converts gets one line on standard output, in the order\n"
    "given: INPUT: N vertices, N faces -> its outputs (time). Each file that\n"
    "does not convert gets one line on standard error, and does not stop the\n"
    "others. The exit status is the highest of the files' (0 converted, 2 runtime\n"
    "error, 3 cannot be processed, 71 no process could be started, 128+N signal\n"
    "N); 64 for a usage error, 73 when the --log file cannot be opened. See man\n"
    "plyconv.\n";
}

namespace {

// The name used both before the cause and in the "Try ... --help" hint of each complaint.
const char program[] = "plyconv";

// Whole-word comparison only: "--batchx" or "--help=1" never matches, so such a word falls to the
// unknown-option case or, in batch mode, to the batch reader.
bool is(const char* argument, const char* word) { return std::strcmp(argument, word) == 0; }

} // namespace

// An empty argument stops at argument[0] == '\0', so argument[1] is read only when argument[0] is
// a dash and the string has at least its terminator there; "-" alone is not an option.
bool command_line_is_option(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

// Writes the cause and the hint on standard error and flushes it; choosing the exit status is left
// to the caller.
void command_line_complain(const std::string& cause) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, cause.c_str(), program);
    std::fflush(stderr);
}

// Two passes. The first finds the mode, the second gathers the mode's arguments. A clash of
// --batch and --terminal is reported before any help or version is looked at, so "plyconv
// --terminal -h --batch" is a usage error, not help.
command_request command_line_read(int argc, char** argv) {
    command_request request;
    // The mode first: batch mode reads every other argument itself.
    bool mode_found = false;
    // The scan stops at "--", so a "--batch" or "--terminal" after it is a name and sets no mode.
    for (int i = 1; i < argc && !is(argv[i], "--"); ++i) {
        const bool batch = is(argv[i], "--batch");
        if (!batch && !is(argv[i], "--terminal")) continue;
        const command_mode mode = batch ? command_batch : command_terminal;
        // The same mode word given twice is accepted; only the two different words together are
        // refused.
        if (mode_found && request.mode != mode) {
            request.mode = command_bad_usage;
            request.complaint = "--batch and --terminal cannot be given together";
            return request;
        }
        mode_found = true;
        request.mode = mode;
    }
    if (request.mode == command_batch) {
        // --batch given twice is still batch mode.
        bool options_ended = false;
        for (int i = 1; i < argc; ++i) {
            if (!options_ended && is(argv[i], "--batch")) continue;
            // options_ended is set before the push, so "--" itself is handed on to the batch
            // reader, and a "--batch" after it is kept as a name.
            options_ended = options_ended || is(argv[i], "--");
            request.arguments.push_back(argv[i]);
        }
        return request;
    }

    // The window and the terminal: help, version, --no-colours and -display;
    // every other option is unknown.
    request.arguments.push_back(argv[0]);
    // The window and terminal pass sees every argument, so the mode word, --no-colours and the
    // other options may stand anywhere before "--"; after it they are ordinary names.
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!options_ended && is(argument, "--terminal")) continue;
        if (!options_ended && is(argument, "--no-colours")) {
            request.no_colours = true;
            continue;
        }
        // Every argument is pushed before it is classified, so "--", "-display" and the names
        // reach the mode as given; on help, version or a usage error the request returns at once
        // and its arguments go unused.
        request.arguments.push_back(argv[i]);
        // Names, "-" and everything after "--" are passed on unchecked.
        if (options_ended || !command_line_is_option(argument)) continue;
        if (is(argument, "--")) {
            options_ended = true;
        } else if (is(argument, "-h") || is(argument, "--help")) {
            request.mode = command_help;
            return request;
        } else if (is(argument, "-V") || is(argument, "--version")) {
            request.mode = command_version;
            return request;
        } else if (is(argument, "-display")) {
            // "-display" takes the next argument as its value whatever it looks like; ++i keeps
            // that value from being judged as an option.
            if (i + 1 >= argc) {
                request.mode = command_bad_usage;
                request.complaint = "-display wants the name of an X display";
                return request;
            }
            request.arguments.push_back(argv[++i]);
        } else {
            request.mode = command_bad_usage;
            request.complaint = "unknown option '" + std::string(argument) + "'";
            return request;
        }
    }
    // No help, version or usage error: the mode is the one the first pass set, command_window when
    // no mode word was given.
    return request;
}
