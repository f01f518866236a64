// plyconv: binary PLY to VRML, Inventor and STL.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/output_writer.h"
#include "converter/record_extras.h"
#include "converter/vertex_line.h"
#include "frontends/batch/batch.h"
#include "frontends/batch/batch_arguments.h"
#include "frontends/batch/batch_many.h"
#include "frontends/batch/batch_outputs.h"
#include "frontends/batch/batch_text.h"
#include "frontends/command_line/command_line.h"
#include "frontends/command_line/file_argument.h"
#include "frontends/terminal/terminal_front_end.h"
#include "runtime/console/line_input.h"
#include "runtime/program/chained_start.h"
#include "runtime/program/startup.h"
#ifdef PLYCONV_HAVE_WINDOW
#include "frontends/window/platform_display.h"
#include "frontends/window/window_front_end.h"
#endif

namespace {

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

// Batch mode: the arguments read and checked, every name before any file
// is converted.
int batch_main(std::vector<char*>& arguments) {
    batch_request request;
    std::string complaint;
    if (!batch_arguments_read(static_cast<int>(arguments.size()), arguments.data(), &request, &complaint) ||
        (!request.help && !request.version && !batch_outputs_resolve(&request, &complaint))) {
        // Names in it are shown as text (each byte that is no printable
        // ASCII as \xNN), whatever they hold.
        command_line_complain(batch_text_shown(complaint));
        return batch_bad_usage;
    }
    if (request.help) {
        std::fputs(command_line_usage(output_writers_names(), output_writers_default_names()).c_str(), stdout);
        return 0;
    }
    if (request.version) {
        std::printf("plyconv %s\n", PLYCONV_VERSION);
        return 0;
    }
    // Checked as it was read: the choice cannot be refused here.
    if (!request.formats.empty()) output_writers_choose(request.formats, &complaint);
    if (request.no_colours) record_extras_kept = false;
    vertex_line_decimals = request.decimals;
    return batch_many_run(request);
}

} // namespace

int main(int argc, char** argv) {
    startup_standard_descriptors();
    command_request command = command_line_read(argc, argv);
    switch (command.mode) {
    case command_help:
        std::fputs(command_line_usage(output_writers_names(), output_writers_default_names()).c_str(), stdout);
        return 0;
    case command_version:
        std::printf("plyconv %s\n", PLYCONV_VERSION);
        return 0;
    case command_bad_usage:
        command_line_complain(command.complaint);
        return batch_bad_usage;
    case command_batch:
        return batch_main(command.arguments);
    case command_terminal:
    case command_window:
        break;
    }
    if (command.no_colours) record_extras_kept = false;
    // The window and the terminal go on with their arguments, the mode's
    // option left out: they make the command-line text of a chained start.
    const int count = static_cast<int>(command.arguments.size());
    command.arguments.push_back(nullptr);
    char** rest = command.arguments.data();
    if (command.mode == command_terminal) {
        if (chained_start_refused(count, rest)) return batch_bad_usage;
        type_file_argument(count, rest);
        terminal_run(count, rest, converter_main);
    }
#ifdef PLYCONV_WINDOW_PROGRAM
    // The window program reads the same arguments, its options among them.
    start_window_program(argv);
#endif
    if (chained_start_refused(count, rest)) return batch_bad_usage;
    type_file_argument(count, rest);
#ifdef PLYCONV_HAVE_WINDOW
    if (display_available(count, rest)) window_run(count, rest, converter_main);
#endif
    if (terminal_usable()) terminal_run(count, rest, converter_main);
#ifdef PLYCONV_WINDOW_PROGRAM
    std::fprintf(stderr, "plyconv: the window program %s is not beside plyconv nor at %s from it\n",
                 PLYCONV_WINDOW_PROGRAM, PLYCONV_WINDOW_PROGRAM_INSTALLED);
#endif
    std::fputs(no_display_or_terminal, stderr);
    return 1;
}
