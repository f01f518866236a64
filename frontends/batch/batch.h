// Conversion from a shell: the converter run without a window, the two
// answers given on the command line, its rows on standard output.
#pragma once

#include <string>

#include "converter/converter.h"
#include "frontends/batch/batch_arguments.h"

// Exit status of a batch run: the conversion's own (converter.h), or a
// usage error.
enum batch_status : int {
    batch_converted = converter_exit_converted,
    batch_cannot_process = converter_exit_cannot_process, // "CAN NOT PROCESS FILE"
    batch_runtime_error = converter_exit_runtime_error,
    batch_bad_usage = 64,
    batch_cannot_start = 71, // of several files: no process could be started for one
    batch_cannot_log = 73,   // the --log file cannot be opened: nothing converted
};

// How a run reports its file.
struct batch_run_options {
    bool quiet = false;   // -q: no line and no progress for a file that converts
    bool verbose = false; // -v: the console's rows on standard output instead of the one line
    bool line_shown = true; // the one line of a file that converts (off when the log is standard output)
    int log_fd = -1;      // where the file's JSON line goes (batch_report.h), written in one go; -1 nowhere
    std::string counter;  // "[3/200]" shown with the progress on a terminal; "" for a lone file
};

// Runs the conversion of one file, its two answers the INPUT and OUTBASE
// of the pair (checked by then: batch_outputs.h), and ends the process with
// its batch_status. A file that converts gets its one line on standard
// output (batch_report_line; the console's rows instead with verbose,
// nothing with quiet); a file that does not convert gets one line on
// standard error, "plyconv: INPUT: " and the cause (batch_text_cause), in
// every case. On a terminal, standard error shows the counter and, for a
// file big enough to take a while, a progress bar, both cleared before
// anything else is printed.
[[noreturn]] void batch_run(const batch_pair& file, const batch_run_options& options);
