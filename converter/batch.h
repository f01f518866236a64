// Conversion from a shell: the converter run without a window, the two
// answers given on the command line, its rows on standard output.
#pragma once

#include <string>

// Exit status of a batch run.
enum batch_status : int {
    batch_converted = 0,
    batch_cannot_process = 3, // "CAN NOT PROCESS FILE"
    batch_runtime_error = 2,
    batch_bad_usage = 64,
};

// Runs one conversion and ends the process with its batch_status.
[[noreturn]] void batch_run(const std::string& input_name, const std::string& output_base);
