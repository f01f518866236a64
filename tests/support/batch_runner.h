// Running the built program in batch mode on files in a temporary folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "temp_folder.h"

struct batch_result {
    int status = -1;  // exit status; -1 when the program did not exit by itself
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs plyconv --batch -v input outbase with the folder as current directory:
// standard output holds the console's rows.
// A run that takes longer than the time limit is killed (status -1).
batch_result run_batch(const temp_folder& folder, const std::string& input, const std::string& output_base,
                       int time_limit_seconds = 60);

// Runs any command (argv[0] looked up on PATH) in the folder, output captured.
// meanwhile, when given, is called with the process id once it runs.
batch_result run_command(const temp_folder& folder, const std::vector<std::string>& argv,
                         int time_limit_seconds = 60, const std::function<void(int)>& meanwhile = nullptr);


// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);
