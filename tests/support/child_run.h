// Running a program as a child process, its output captured, under
// conditions the test sets: standard descriptors closed, standard output a
// pipe without a reader, standard input a pipe fed with a file's bytes, a file size limit (SIGXFSZ ignored, so that a write past it fails with
// EFBIG, or left at its default, as a shell leaves it), a time limit, and the
// child's own peak memory. Several children may run at once.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct child_options {
    std::string folder;            // current directory of the child
    int64_t file_size_limit = -1;  // RLIMIT_FSIZE in bytes; -1 for none
    bool file_size_signal_ignored = true; // SIGXFSZ ignored when the child starts,
                                          // else at its default (the process killed)
    int time_limit_seconds = 60;   // killed after this (status -1)
    std::vector<int> closed_descriptors; // of 0, 1 and 2: closed when the child starts
    bool output_to_closed_pipe = false;  // standard output a pipe nobody reads (its reader
                                         // gone, so that a write raises SIGPIPE)
    std::string input_through_pipe; // when given: standard input is a pipe that a thread
                                    // of this process feeds with this file's bytes, then closes
};

struct child_result {
    int status = -1;         // exit status; -1 when killed or ended by a signal
    int signal = 0;          // the signal that ended it, if one did
    std::string out, err;    // standard output and standard error
    int64_t peak_rss_kib = 0; // the child's own peak resident memory
};

class child_run {
public:
    // Starts argv (argv[0] a path, or a name looked up on PATH) with standard
    // input from /dev/null, or from the pipe of input_through_pipe.
    child_run(const std::vector<std::string>& argv, const child_options& options);
    ~child_run();
    child_run(const child_run&) = delete;
    child_run& operator=(const child_run&) = delete;

    // The child's process id, until finish() has collected it.
    pid_t pid() const { return pid_; }

    // Waits for the end (or the time limit) and collects the result.
    child_result finish();

private:
    pid_t pid_ = -1;
    std::string capture_, out_file_, err_file_;
    int time_limit_seconds_ = 60;
    std::thread feeder_; // writes input_through_pipe into the child's standard input
};

// Runs plyconv --batch INPUT OUTBASE to its end.
child_result run_plyconv_batch(const std::string& input, const std::string& output_base, const child_options& options);
