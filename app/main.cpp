// plyconv: binary PLY to VRML, Inventor and STL.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/file_argument.h"
#include "converter/record_extras.h"
#include "frontends/batch/batch.h"
#include "frontends/batch/batch_many.h"
#include "frontends/terminal/terminal_front_end.h"
#include "runtime/console/line_input.h"
#include "runtime/program/chained_start.h"
#include "runtime/program/startup.h"
#ifdef PLYCONV_HAVE_WINDOW
#include "frontends/window/platform_display.h"
#include "frontends/window/window_front_end.h"
#endif

namespace {

const char usage[] =
    "usage: plyconv [--no-colours] [FILE.ply]\n"
    "                                     interactive console in a window (in the terminal\n"
    "                                     when no display can be opened); a FILE.ply given\n"
    "                                     is typed at the first question\n"
    "       plyconv --terminal [--no-colours] [FILE.ply]\n"
    "                                     interactive console in this terminal\n"
    "       plyconv --batch [--no-colours] INPUT.ply OUTBASE\n"
    "                                     convert INPUT.ply into OUTBASE.wrl, OUTBASE.iv\n"
    "                                     and OUTBASE.stl without a window\n"
    "       plyconv --batch [-q] [-j N] [--no-colours] INPUT.ply OUTBASE [INPUT.ply OUTBASE ...]\n"
    "                                     convert several files in turn, or N at once;\n"
    "                                     -q prints only a line for each file that fails\n"
    "       plyconv --help | --version\n"
    "\n"
    "INPUT.ply is binary little-endian PLY, read as its header declares it: x, y\n"
    "and z of the vertices (any scalar type) and each face's vertex_indices list;\n"
    "other properties and elements are skipped. Polygons stay whole in the .wrl\n"
    "and .iv and are fanned into triangles in the .stl. Colours (red, green and\n"
    "blue of the vertices, else of the faces) and the vertices' normals (nx, ny,\n"
    "nz) are kept in the .wrl and .iv; --no-colours leaves them out.\n"
    "\n"
    "Several files: each file's rows are printed together, in the order given;\n"
    "one failing file does not stop the others, and the exit status is the\n"
    "highest of the files' statuses (0 converted, 2 runtime error, 3 cannot be\n"
    "processed, 71 no process could be started, 128+N signal N). See man plyconv.\n";

const char no_display_or_terminal[] =
    "plyconv: no X display and no terminal to show the console; "
    "run plyconv --batch INPUT.ply OUTBASE, or plyconv --terminal in a terminal\n";

#ifdef PLYCONV_HAVE_WINDOW
// Whether the window program could open its display (the one a "-display
// NAME" argument names, else DISPLAY).
bool display_available(int argc, char** argv) {
    platform_display_set_name(platform_display_name_from_arguments(argc, argv));
    Display* display = platform_display_open();
    if (display == nullptr) return false;
    platform_display_close(display);
    return true;
}
#endif

#ifdef PLYCONV_WINDOW_PROGRAM
// The window mode is the window program's: it is started in this process's
// place with the same arguments, from beside this program or from where the
// installation puts it. Returns only when neither can be started; the mode
// then falls back to the terminal, as it does without a display.
void start_window_program(char** argv) {
    const std::string folder = program_folder();
    for (const char* place : {PLYCONV_WINDOW_PROGRAM, PLYCONV_WINDOW_PROGRAM_INSTALLED}) {
        const std::string path = folder + "/" + place;
        ::execv(path.c_str(), argv);
    }
}
#endif

// A command-line text that holds a chained start's tag in any way other
// than the one its format names is refused before the console starts, with
// one line that says why.
bool chained_start_refused(int argc, char** argv) {
    std::string why;
    if (chained_start_check(startup_command_line(argc, argv), &why) != chained_start_malformed) return false;
    std::fprintf(stderr, "plyconv: chained start refused: %s\n", why.c_str());
    return true;
}

// A PLY file named on the command line is typed at the first question.
void type_file_argument(int argc, char** argv) {
    const std::string file = file_argument_from_command_line(argc, argv);
    if (!file.empty()) line_input_type_ahead(file);
}

// The options of the window and terminal programs, before any other
// argument: --terminal and --no-colours, each once at most.
struct options_taken {
    int count = 0; // arguments they take after the program's name
    bool terminal = false;
    bool no_colours = false;
};

options_taken take_options(int argc, char** argv) {
    options_taken taken;
    for (int i = 1; i < argc; ++i) {
        if (!taken.terminal && std::strcmp(argv[i], "--terminal") == 0) {
            taken.terminal = true;
        } else if (!taken.no_colours && std::strcmp(argv[i], "--no-colours") == 0) {
            taken.no_colours = true;
        } else {
            break;
        }
        ++taken.count;
    }
    return taken;
}

} // namespace

int main(int argc, char** argv) {
    startup_standard_descriptors();
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("plyconv %s\n", PLYCONV_VERSION);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) {
        const int status = batch_many_main(argc - 2, argv + 2);
        if (status == batch_bad_usage) std::fputs(usage, stderr);
        return status;
    }
    // The window and terminal programs: --terminal and --no-colours first,
    // in either order; the arguments after them make the command-line text.
    const std::vector<char*> given(argv, argv + argc + 1);
    const options_taken options = take_options(argc, argv);
    std::vector<char*> rest{argv[0]};
    rest.insert(rest.end(), argv + options.count + 1, argv + argc);
    rest.push_back(nullptr);
    const int rest_count = static_cast<int>(rest.size()) - 1;
    if (options.no_colours) record_extras_kept = false;
    if (options.terminal) {
        if (chained_start_refused(rest_count, rest.data())) return batch_bad_usage;
        type_file_argument(rest_count, rest.data());
        terminal_run(rest_count, rest.data(), converter_main);
    }
    if (rest_count >= 2 && std::strncmp(rest[1], "--", 2) == 0) {
        std::fprintf(stderr, "plyconv: unknown option %s\n", rest[1]);
        std::fputs(usage, stderr);
        return batch_bad_usage;
    }
#ifdef PLYCONV_WINDOW_PROGRAM
    // The window program takes the options from the same arguments.
    start_window_program(const_cast<char**>(given.data()));
#endif
    if (chained_start_refused(rest_count, rest.data())) return batch_bad_usage;
    type_file_argument(rest_count, rest.data());
#ifdef PLYCONV_HAVE_WINDOW
    if (display_available(rest_count, rest.data())) window_run(rest_count, rest.data(), converter_main);
#endif
    if (terminal_usable()) terminal_run(rest_count, rest.data(), converter_main);
#ifdef PLYCONV_WINDOW_PROGRAM
    std::fprintf(stderr, "plyconv: the window program %s is not beside plyconv nor at %s from it\n",
                 PLYCONV_WINDOW_PROGRAM, PLYCONV_WINDOW_PROGRAM_INSTALLED);
#endif
    std::fputs(no_display_or_terminal, stderr);
    return 1;
}
