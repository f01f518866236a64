// The command line of batch mode, read into a batch_request.
#include "frontends/batch/batch_arguments.h"

#include <cstring>

#include "runtime/console/line_input.h"

namespace {

// A whole decimal number of jobs, 1 to batch_most_jobs; 0 when it is not one.
int jobs_from(const char* text) {
    int value = 0;
    if (*text == '\0') return 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return 0;
        value = value * 10 + (*c - '0');
        if (value > batch_most_jobs) return 0;
    }
    return value;
}

} // namespace

bool batch_arguments_read(int count, char** arguments, batch_request* request, std::string* complaint) {
    *request = batch_request{};
    int next = 0;
    while (next < count) {
        const char* argument = arguments[next];
        if (std::strcmp(argument, "--") == 0) {
            ++next;
            break;
        }
        if (std::strcmp(argument, "--no-colours") == 0) {
            // Changes what is written, not how the files are run: a lone
            // pair is still converted in this process.
            request->no_colours = true;
            ++next;
            continue;
        }
        if (std::strcmp(argument, "-q") == 0) {
            request->quiet = true;
        } else if (std::strncmp(argument, "-j", 2) == 0 && (argument[2] == '\0' || (argument[2] >= '0' && argument[2] <= '9'))) {
            const char* number = argument + 2;
            if (*number == '\0') {
                if (next + 1 >= count) {
                    *complaint = "plyconv: -j wants a number of processes";
                    return false;
                }
                number = arguments[++next];
            }
            request->jobs = jobs_from(number);
            if (request->jobs == 0) {
                *complaint = "plyconv: -j " + std::string(number) + ": the number of processes must be 1 to " +
                             std::to_string(batch_most_jobs);
                return false;
            }
        } else {
            break;
        }
        request->options_given = true;
        ++next;
    }

    const int names = count - next;
    if (names < 2 || names % 2 != 0) {
        *complaint = names < 2 ? "plyconv: --batch wants INPUT.ply and OUTBASE"
                               : "plyconv: --batch wants pairs of INPUT.ply and OUTBASE; the last pair has no OUTBASE";
        return false;
    }
    for (int i = next; i < count; i += 2) request->pairs.push_back({arguments[i], arguments[i + 1]});
    // A lone pair without options is checked by the conversion itself, as it
    // always was; several are all checked before any is converted.
    if (request->pairs.size() > 1 || request->options_given) {
        for (const batch_pair& pair : request->pairs) {
            if (pair.output_base.find_first_not_of(' ') == std::string::npos) {
                *complaint = "plyconv: OUTBASE for \"" + pair.input +
                             "\" is empty: the outputs would be the hidden files .wrl, .iv and .stl";
                return false;
            }
        }
        for (int i = next; i < count; ++i) {
            if (!line_input_typed_unchanged(arguments[i])) {
                *complaint = "plyconv: argument \"" + std::string(arguments[i]) +
                             "\": a name must be at most 255 bytes, without a comma, a double quote at the start or "
                             "control characters";
                return false;
            }
        }
    }
    return true;
}
