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
};

// Runs the conversion of one file, its two answers the INPUT and OUTBASE
// of the pair (checked by then: batch_outputs.h), and ends the process with
// its batch_status. The rows go to standard output unless quiet; a file
// that does not convert gets one line on standard error,
// "plyconv: INPUT: " and the cause (batch_summary.h), with or without quiet.
[[noreturn]] void batch_run(const batch_pair& file, bool quiet);
