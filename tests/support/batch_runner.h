// Running the built program in batch mode on files in a temporary folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed with
// everything in it at the end of the test.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names in the folder, sorted (no "." or "..").
    std::vector<std::string> names() const;

private:
    std::string path_;
};

struct batch_result {
    int status = -1;  // exit status; -1 when the program did not exit by itself
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs plyconv --batch input outbase with the folder as current directory.
// A run that takes longer than the time limit is killed (status -1).
batch_result run_batch(const temp_folder& folder, const std::string& input, const std::string& output_base,
                       int time_limit_seconds = 60);

// Runs any command (argv[0] looked up on PATH) in the folder, output captured.
// meanwhile, when given, is called with the process id once it runs.
batch_result run_command(const temp_folder& folder, const std::vector<std::string>& argv,
                         int time_limit_seconds = 60, const std::function<void(int)>& meanwhile = nullptr);

// The whole contents of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);
