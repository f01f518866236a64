// The command line of batch mode, read into a batch_request.
#include "frontends/batch/batch_arguments.h"

#include <cctype>
#include <cstring>

#include "converter/output_writer.h"
#include "frontends/batch/batch_text.h"
#include "frontends/command_line/command_line.h"

namespace {

// Compares the last four bytes with ".ply" in any case, so "scans/cube.PLY" passes; the caller
// must make sure the name has at least four bytes, since name.size() - 4 is unsigned.
bool ends_in_ply(const std::string& name) {
    const char suffix[] = ".ply";
    const size_t start = name.size() - 4;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(name[start + i])) != suffix[i]) return false;
    return true;
}

// A whole decimal number of jobs, 1 to batch_most_jobs; 0 when it is not one.
int jobs_from(const std::string& text) {
    int value = 0;
    // An empty value, like "--jobs=", is no number.
    if (text.empty()) return 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value never grows past ten times batch_most_jobs plus 9 and
        // cannot overflow: "1025" fails at its last digit, "0" returns 0 and so reads as no
        // number, and "007" gives 7.
        if (value > batch_most_jobs) return 0;
    }
    return value;
}

// The options that take a value, by their short letter (--formats, --log
// and --decimals have none).
enum value_option : char {
    option_jobs = 'j',
    option_output_dir = 'o',
    // The long-only options take values that are no letter, so they never match a case of the
    // switch in short_options.
    option_formats = 0,
    option_log = 1,
    option_decimals = 2,
};

// Takes an option's value. False with the complaint when it is not one.
bool take_value(value_option option, const std::string& shown, const std::string& value, batch_request* request,
                std::string* complaint) {
    // Dispatches on the option; whatever is not jobs, decimals, formats or log falls through to
    // the output folder at the end.
    if (option == option_jobs) {
        request->jobs = jobs_from(value);
        if (request->jobs != 0) return true;
        *complaint = shown + " " + batch_text_cause(value) + ": the number of processes must be 1 to " + std::to_string(batch_most_jobs);
        return false;
    }
    if (option == option_decimals) {
        // One digit: 0 to 9.
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '9') {
            request->decimals = value[0] - '0';
            return true;
        }
        *complaint = shown + " " + batch_text_cause(value) + ": the decimals must be a number from 0 to 9";
        return false;
    }
    if (option == option_formats) {
        // The list is parsed only to check it: the parsed choice is dropped and the text is kept
        // as given for the runs.
        output_choice choice;
        std::string why;
        if (!output_writers_parse(value, &choice, &why)) {
            *complaint = shown + " " + batch_text_cause(value) + ": " + why;
            return false;
        }
        request->formats = value;
        return true;
    }
    if (option == option_log) {
        if (value.empty()) {
            *complaint = shown + " wants a file (or - for standard output)";
            return false;
        }
        request->log = value;
        return true;
    }
    if (value.empty()) {
        *complaint = shown + " wants a folder";
        return false;
    }
    request->output_dir = value;
    return true;
}

// The field order matters: batch_arguments_read builds a reader by position, with count,
// arguments, 0, request and complaint.
struct reader {
    int count;
    char** arguments;
    // Shared with the loop of batch_arguments_read: a value taken from the next argument moves it
    // on, so the loop does not read that value again as a name or an option.
    int next = 0; // the argument being read
    batch_request* request;
    std::string* complaint;

    // The value of an option given without one joined to it: the next
    // argument.
    bool value_from_next(value_option option, const std::string& shown) {
        if (next + 1 >= count) {
            *complaint = shown + (option == option_jobs       ? " wants a number of processes"
                                  : option == option_formats ? " wants a list of formats (" + output_writers_names() + ")"
                                  : option == option_log     ? " wants a file (or - for standard output)"
                                  : option == option_decimals ? " wants a number of decimals (0 to 9)"
                                                             : " wants a folder");
            return false;
        }
        // The next argument is taken whatever it looks like, so "-o -q" sets the folder to "-q".
        return take_value(option, shown, arguments[++next], request, complaint);
    }

    // --name or --name=value. False on a usage error.
    bool long_option(const std::string& word) {
        // Splits at the first '=', so "--log=a=b" gives the name "--log" and the value "a=b".
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const bool joined = equals != std::string::npos;
        const std::string value = joined ? word.substr(equals + 1) : std::string();
        if (name == "--jobs" || name == "--output-dir" || name == "--formats" || name == "--log" ||
            name == "--decimals") {
            const value_option option = name == "--jobs"       ? option_jobs
                                        : name == "--formats" ? option_formats
                                        : name == "--log"     ? option_log
                                        : name == "--decimals" ? option_decimals
                                                               : option_output_dir;
            return joined ? take_value(option, name, value, request, complaint) : value_from_next(option, name);
        }
        const bool known = name == "--quiet" || name == "--verbose" || name == "--help" || name == "--version" ||
                           name == "--no-colours";
        if (!known) {
            *complaint = "unknown option '" + batch_text_cause(name) + "'";
            return false;
        }
        // A bare flag given a value, such as "--quiet=1", is a usage error rather than ignored.
        if (joined) {
            *complaint = "option '" + batch_text_cause(name) + "' takes no value";
            return false;
        }
        if (name == "--quiet" || name == "--verbose") {
            // The last of the two given wins.
            request->quiet = name == "--quiet";
            request->verbose = !request->quiet;
        } else if (name == "--no-colours") {
            request->no_colours = true;
        } else if (name == "--help") {
            request->help = true;
        } else {
            request->version = true;
        }
        return true;
    }

    // -x, or several bundled (-qj2). False on a usage error.
    bool short_options(const char* word) {
        // Each letter after the dash is read in turn, so "-qv" leaves verbose set.
        for (const char* letter = word + 1; *letter != '\0'; ++letter) {
            const std::string shown = std::string("-") + *letter;
            switch (*letter) {
            case 'q':
            case 'v':
                request->quiet = *letter == 'q';
                request->verbose = !request->quiet;
                break;
            case 'h':
                request->help = true;
                // Help and version return at once, and any letters after them in the word are not
                // read.
                return true;
            case 'V':
                request->version = true;
                return true;
            case option_jobs:
            case option_output_dir: {
                const value_option option = static_cast<value_option>(*letter);
                // A value option takes the rest of the word as its value and ends the word: "-qj2"
                // gives quiet and two jobs, while "-jq" tries "q" as a number and fails.
                if (letter[1] != '\0') return take_value(option, shown, letter + 1, request, complaint);
                return value_from_next(option, shown);
            }
            default:
                *complaint = "unknown option '" + batch_text_cause(shown) + "'";
                // For a bundled word the whole word is quoted too, so the user sees which argument
                // held the letter.
                if (std::strlen(word) > 2) *complaint += " in '" + batch_text_cause(word) + "'";
                return false;
            }
        }
        return true;
    }
};

} // namespace

bool batch_arguments_read(int count, char** arguments, batch_request* request, std::string* complaint) {
    *request = batch_request{};
    reader read{count, arguments, 0, request, complaint};
    std::vector<std::string> names;
    bool options_ended = false;
    for (; read.next < count; ++read.next) {
        const char* argument = arguments[read.next];
        if (options_ended || !command_line_is_option(argument)) {
            names.push_back(argument);
            continue;
        }
        // After "--" every argument is kept as a name, even one that begins with a dash.
        if (std::strcmp(argument, "--") == 0) {
            options_ended = true;
            continue;
        }
        // "--" was handled above, so a second dash here always means a long option.
        const bool read_well = argument[1] == '-' ? read.long_option(argument) : read.short_options(argument);
        if (!read_well) return false;
        // Arguments after help or version are not read, so a usage error after them goes
        // unreported.
        if (request->help || request->version) return true;
    }

    // With -o any number of names is taken, each an INPUT with an empty OUTBASE.
    if (!request->output_dir.empty()) {
        if (names.empty()) {
            *complaint = "-o " + batch_text_cause(request->output_dir) + " wants at least one INPUT to convert into it";
            return false;
        }
        for (const std::string& name : names) request->pairs.push_back({name, std::string()});
        return true;
    }
    // One INPUT alone, ending in .ply: its outputs beside it, under its name
    // without .ply.
    if (names.size() == 1 && names[0].size() > 4 && ends_in_ply(names[0]) && names[0].back() != '/') {
        request->pairs.push_back({names[0], names[0].substr(0, names[0].size() - 4)});
        return true;
    }
    if (names.size() < 2) {
        *complaint = names.empty() ? "--batch wants INPUT and OUTBASE (or -o DIR and INPUT)"
                                   : "INPUT " + batch_text_cause(names[0]) + " has no OUTBASE (alone, an INPUT must end in .ply)";
        return false;
    }
    // Three names, say, leave the last INPUT without an OUTBASE.
    if (names.size() % 2 != 0) {
        *complaint = "--batch wants pairs of INPUT and OUTBASE; the last INPUT, " + batch_text_cause(names.back()) + ", has no OUTBASE";
        return false;
    }
    // Names pair up in the order given: the first, third and so on are INPUTs, each followed by
    // its OUTBASE.
    for (size_t i = 0; i < names.size(); i += 2) request->pairs.push_back({names[i], names[i + 1]});
    return true;
}
