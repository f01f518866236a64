/*
 * Runs the program, or any command, as a child process inside a temporary folder and reports how
 * it ended. run_batch fixes the batch argument list and hands it to run_command, which leaves
 * forking, redirection and the kill at the deadline to child_run and copies its status and
 * captured output. lines_of splits that output for comparison.
 */
#include "batch_runner.h"

#include "child_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

batch_result run_command(const temp_folder& folder, const std::vector<std::string>& argv, int time_limit_seconds,
                         const std::function<void(int)>& meanwhile) {
    child_options options;
    options.folder = folder.path();
    options.time_limit_seconds = time_limit_seconds;
    child_run child(argv, options);
    // Called after the fork and before finish, so the caller can act on the still-running process
    // by its id.
    if (meanwhile) meanwhile(child.pid());
    // The signal and peak memory that finish reports are dropped here; status stays -1 for a child
    // killed at the time limit or ended by a signal.
    const child_result ended = child.finish();
    batch_result result;
    result.status = ended.status;
    result.out = ended.out;
    result.err = ended.err;
    return result;
}

batch_result run_batch(const temp_folder& folder, const std::string& input, const std::string& output_base,
                       int time_limit_seconds) {
    // -v: the console's rows, which the tests read, instead of the one line.
    return run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", input, output_base}, time_limit_seconds);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}
