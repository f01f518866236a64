#include "child_run.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

child_run::child_run(const std::vector<std::string>& argv, const child_options& options)
    : time_limit_seconds_(options.time_limit_seconds) {
    // Output goes to files outside the child's folder, so that the folder
    // holds only what the program made.
    std::string pattern = "/tmp/plyconv-child-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    capture_ = pattern;
    out_file_ = capture_ + "/stdout";
    err_file_ = capture_ + "/stderr";
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int dead_pipe[2] = {-1, -1};
    if (options.output_to_closed_pipe) {
        if (::pipe(dead_pipe) != 0) throw std::runtime_error("pipe failed");
        // The reader goes before the child exists: no write of the child can
        // ever find one (closed after the fork, a busy machine let the
        // child's first rows into the pipe first).
        ::close(dead_pipe[0]);
        dead_pipe[0] = -1;
    }
    int input_pipe[2] = {-1, -1};
    if (!options.input_through_pipe.empty() && ::pipe2(input_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ != 0) {
        if (dead_pipe[1] >= 0) ::close(dead_pipe[1]);
        if (input_pipe[0] >= 0) {
            ::close(input_pipe[0]);
            feeder_ = std::thread([path = options.input_through_pipe, fd = input_pipe[1]] {
                // A child that stops reading makes the writes fail with
                // EPIPE instead of ending this process.
                sigset_t pipe_signal;
                sigemptyset(&pipe_signal);
                sigaddset(&pipe_signal, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
                const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                char bytes[65536];
                ssize_t n = 0;
                while (file >= 0 && (n = ::read(file, bytes, sizeof bytes)) > 0) {
                    for (ssize_t at = 0; at < n;) {
                        const ssize_t w = ::write(fd, bytes + at, static_cast<size_t>(n - at));
                        if (w <= 0) break;
                        at += w;
                    }
                }
                if (file >= 0) ::close(file);
                ::close(fd);
            });
        }
        return;
    }
    const int out = ::open(out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || nothing < 0) ::_exit(127);
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(127);
    ::dup2(input_pipe[0] >= 0 ? input_pipe[0] : nothing, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (int copied : {out, err, nothing})
        if (copied > 2) ::close(copied);
    if (options.output_to_closed_pipe) {
        ::dup2(dead_pipe[1], 1);
        ::close(dead_pipe[1]);
        // A shell starts a pipeline's writer with SIGPIPE at its default.
        ::signal(SIGPIPE, SIG_DFL);
    }
    for (int descriptor : options.closed_descriptors) ::close(descriptor);
    if (options.file_size_limit >= 0) {
        // An ignored SIGXFSZ stays ignored across exec: the write that
        // passes the limit fails with EFBIG. At its default the signal ends
        // the process, unless the program ignores it itself.
        ::signal(SIGXFSZ, options.file_size_signal_ignored ? SIG_IGN : SIG_DFL);
        const struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                                     static_cast<rlim_t>(options.file_size_limit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execvp(args[0], args.data());
    ::_exit(127);
}

child_run::~child_run() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (feeder_.joinable()) feeder_.join();
    if (!capture_.empty()) {
        (void)::unlink(out_file_.c_str());
        (void)::unlink(err_file_.c_str());
        (void)::rmdir(capture_.c_str());
    }
}

child_result child_run::finish() {
    child_result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds_);
    int wait_status = 0;
    struct rusage usage {};
    for (;;) {
        const pid_t done = ::wait4(pid_, &wait_status, WNOHANG, &usage);
        if (done == pid_) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::wait4(pid_, &wait_status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
    if (feeder_.joinable()) feeder_.join();
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    result.peak_rss_kib = usage.ru_maxrss;
    result.out = read_file(out_file_);
    result.err = read_file(err_file_);
    return result;
}

child_result run_plyconv_batch(const std::string& input, const std::string& output_base,
                               const child_options& options) {
    child_run child({PLYCONV_PROGRAM, "--batch", "-v", input, output_base}, options);
    return child.finish();
}
