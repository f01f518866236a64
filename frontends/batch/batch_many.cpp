// Several files in batch mode: a child process per file, their output
// collected and printed file by file.
#include "frontends/batch/batch_many.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "converter/record_extras.h"
#include "frontends/batch/batch.h"
#include "frontends/batch/batch_arguments.h"
#include "frontends/batch/batch_log.h"
#include "frontends/batch/batch_report.h"
#include "frontends/batch/batch_summary.h"
#include "frontends/batch/batch_text.h"
#include "runtime/files/byte_source.h"

namespace {

// One file's run.
struct file_run {
    const batch_pair* pair = nullptr;
    pid_t pid = -1;
    int out_fd = -1; // read ends of the run's standard output and error
    int err_fd = -1; // while they are open (collected runs only)
    int log_fd = -1; // read end of the run's log line (with --log)
    std::string out, err, log;
    std::string cause; // why it could not be started
    bool logged = false; // its log line is written
    int status = 0;
    bool reaped = false; // its status is known (or it could not be started)
};

bool run_ended(const file_run& run) { return run.reaped && run.out_fd < 0 && run.err_fd < 0 && run.log_fd < 0; }

// --- signals ------------------------------------------------------------
//
// This process takes SIGCHLD and the interrupting signals only while it
// waits in ppoll; elsewhere they are blocked, so none comes between a look
// at the runs and the wait. A child gets back the dispositions and the mask
// this process started with before its run.

// The signals that end a lone run in order (SIGPIPE too: the rows this
// process passes on may go to a pipe whose reader has gone).
const int interrupting_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int interrupting_count = sizeof interrupting_signals / sizeof interrupting_signals[0];

volatile sig_atomic_t interrupted_by = 0;

// The first interruption stops new runs; a second one ends this process at
// once, as it would have ended it without a handler.
void note_interrupt(int signal_number) {
    if (interrupted_by != 0) {
        ::signal(signal_number, SIG_DFL);
        ::raise(signal_number); // held until this handler returns
        return;
    }
    interrupted_by = signal_number;
}

void note_child(int) {} // only ends the wait

struct saved_signals {
    sigset_t mask; // as this process started
    struct sigaction interrupting[interrupting_count];
    struct sigaction child;
};
saved_signals saved;
sigset_t wait_mask; // the mask inside ppoll

void catch_signals() {
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal_number : interrupting_signals) sigaddset(&taken, signal_number);
    sigaddset(&taken, SIGCHLD);
    sigprocmask(SIG_BLOCK, &taken, &saved.mask);
    wait_mask = saved.mask;
    for (int signal_number : interrupting_signals) sigdelset(&wait_mask, signal_number);
    sigdelset(&wait_mask, SIGCHLD);

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < interrupting_count; ++i) {
        sigaction(interrupting_signals[i], nullptr, &saved.interrupting[i]);
        // Ignored when this process started (a background job of a shell
        // without job control): it stays ignored.
        if ((saved.interrupting[i].sa_flags & SA_SIGINFO) == 0 && saved.interrupting[i].sa_handler == SIG_IGN) continue;
        action.sa_handler = note_interrupt;
        sigaction(interrupting_signals[i], &action, nullptr);
    }
    action.sa_handler = note_child;
    sigaction(SIGCHLD, &action, &saved.child);
}

void restore_signals() {
    for (int i = 0; i < interrupting_count; ++i) sigaction(interrupting_signals[i], &saved.interrupting[i], nullptr);
    sigaction(SIGCHLD, &saved.child, nullptr);
    sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
}

// --- runs -----------------------------------------------------------------

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Starts the run of one file: a child that converts its pair as a lone
// batch run does. collect: its standard output and error go into pipes read
// here. False, with the error number, when no child could be started.
bool run_start(file_run& run, bool collect, const batch_run_options& options, std::vector<file_run>& runs,
               int* error) {
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    int log_pipe[2] = {-1, -1};
    const auto close_pipes = [&] {
        for (int* fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1], &log_pipe[0], &log_pipe[1]})
            close_fd(*fd);
    };
    if ((collect && (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)) ||
        (options.log_fd >= 0 && ::pipe2(log_pipe, O_CLOEXEC) != 0)) {
        *error = errno;
        close_pipes();
        return false;
    }
    // Nothing this process holds in its stdio buffers may be written again
    // by the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        restore_signals();
        for (file_run& other : runs) {
            close_fd(other.out_fd);
            close_fd(other.err_fd);
            close_fd(other.log_fd);
        }
        if (collect) {
            ::dup2(out_pipe[1], 1);
            ::dup2(err_pipe[1], 2);
        }
        batch_run_options child = options;
        // The run's log line goes to this process, the log's one writer.
        child.log_fd = options.log_fd >= 0 ? ::fcntl(log_pipe[1], F_DUPFD_CLOEXEC, 3) : -1;
        close_pipes();
        batch_run(*run.pair, child);
    }
    const int fork_error = errno;
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    close_fd(log_pipe[1]);
    if (pid < 0) {
        *error = fork_error;
        close_pipes();
        return false;
    }
    run.pid = pid;
    run.out_fd = out_pipe[0];
    run.err_fd = err_pipe[0];
    run.log_fd = log_pipe[0];
    return true;
}

// A file for which no process could be started: reported as its run would
// report a failure, on standard error.
void run_not_started(file_run& run, int error) {
    run.status = batch_cannot_start;
    run.cause = std::string("cannot start a process for the file: ") + std::strerror(error);
    run.err = "plyconv: " + batch_text_shown(run.pair->input) + ": " + run.cause + "\n";
    run.reaped = true;
}

// Takes what a collected run has written into one of its pipes; closes the
// pipe at its end.
void run_read(int& fd, std::string& into) {
    char bytes[65536];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n > 0) {
        into.append(bytes, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close_fd(fd);
    }
}

int status_of(int wait_status) {
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return WEXITSTATUS(wait_status);
}

// Waits until a run has written something or ended, or a signal came; takes
// the output and the statuses. Returns the number of runs reaped.
int runs_wait(std::vector<file_run>& runs) {
    std::vector<pollfd> polled;
    std::vector<std::pair<int*, std::string*>> owners;
    for (file_run& run : runs) {
        if (run.out_fd >= 0) {
            polled.push_back({run.out_fd, POLLIN, 0});
            owners.push_back({&run.out_fd, &run.out});
        }
        if (run.err_fd >= 0) {
            polled.push_back({run.err_fd, POLLIN, 0});
            owners.push_back({&run.err_fd, &run.err});
        }
        if (run.log_fd >= 0) {
            polled.push_back({run.log_fd, POLLIN, 0});
            owners.push_back({&run.log_fd, &run.log});
        }
    }
    if (::ppoll(polled.data(), polled.size(), nullptr, &wait_mask) > 0) {
        for (size_t i = 0; i < polled.size(); ++i)
            if (polled[i].revents != 0) run_read(*owners[i].first, *owners[i].second);
    }
    int reaped = 0;
    int wait_status = 0;
    pid_t pid;
    while ((pid = ::waitpid(-1, &wait_status, WNOHANG)) > 0) {
        for (file_run& run : runs) {
            if (run.pid != pid || run.reaped) continue;
            run.status = status_of(wait_status);
            run.reaped = true;
            ++reaped;
        }
    }
    return reaped;
}

void write_all(const std::string& text, FILE* stream) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// The counter of runs ended, "[12/200]", on standard error while it is a
// terminal (collected runs: theirs is not); cleared before anything else is
// printed.
struct progress_counter {
    bool shown_on_terminal = false;
    bool showing = false;

    void clear() {
        if (!showing) return;
        write_all("\r\033[K", stderr);
        showing = false;
    }
    void show(size_t ended, size_t total) {
        if (!shown_on_terminal) return;
        write_all("\r[" + std::to_string(ended) + "/" + std::to_string(total) + "]", stderr);
        showing = true;
    }
};
progress_counter counter;

// A run that has ended: its line or rows (none with -q), and its line on
// standard error. A collected run that ended without a line (cut short at
// once) gets one made from its status; one that wrote straight to the
// terminal has written its own.
void run_report(const file_run& run, bool collected) {
    counter.clear();
    write_all(run.out, stdout);
    if (collected && run.err.empty() && run.status != batch_converted) {
        write_all(batch_summary_line(*run.pair, run.status, run.out) + "\n", stderr);
        return;
    }
    write_all(run.err, stderr);
}

// Writes a run's log line as soon as the run has ended, whichever order
// the runs end in; a run that wrote none (ended by a signal at once, never
// started) gets one made from its status.
void run_log(file_run& run, int log_fd) {
    if (log_fd < 0 || run.logged || !run_ended(run)) return;
    run.logged = true;
    std::string line = run.log;
    if (line.empty() || line.back() != '\n') {
        batch_report report;
        report.input = run.pair->input;
        report.status = run.status;
        report.cause = !run.cause.empty() ? run.cause : batch_summary_cause(*run.pair, run.status, std::string());
        line = batch_report_json(report) + "\n";
    }
    if (log_fd == 1) std::fflush(stdout);
    batch_log_write(log_fd, line);
}

int runs_all(const batch_request& request, const batch_run_options& options) {
    const bool collect = request.jobs > 1 || request.quiet;
    std::vector<file_run> runs(request.pairs.size());
    for (size_t i = 0; i < runs.size(); ++i) runs[i].pair = &request.pairs[i];
    catch_signals();
    counter.shown_on_terminal = collect && !request.quiet && ::isatty(2) != 0;

    size_t next = 0;     // the first run not started
    size_t reported = 0; // the first run not reported
    size_t ended = 0;
    int running = 0;
    int worst = 0;
    while (reported < runs.size()) {
        while (interrupted_by == 0 && next < runs.size() && running < request.jobs) {
            int error = 0;
            batch_run_options run_options = options;
            // A run that writes straight to the terminal shows its own place.
            if (!collect) run_options.counter = "[" + std::to_string(next + 1) + "/" + std::to_string(runs.size()) + "]";
            if (run_start(runs[next], collect, run_options, runs, &error)) {
                ++running;
            } else if (running > 0 && (error == EAGAIN || error == EMFILE || error == ENFILE || error == ENOMEM)) {
                break; // again when a run has ended
            } else {
                run_not_started(runs[next], error);
            }
            ++next;
        }
        for (size_t i = 0; i < next; ++i) {
            if (runs[i].logged || !run_ended(runs[i])) continue;
            run_log(runs[i], options.log_fd);
            runs[i].logged = true;
            ++ended;
            counter.show(ended, runs.size());
        }
        while (reported < next && run_ended(runs[reported])) {
            run_report(runs[reported], collect);
            counter.show(ended, runs.size());
            worst = std::max(worst, runs[reported].status);
            ++reported;
        }
        if (reported == next && (next == runs.size() || (running == 0 && interrupted_by != 0))) break;
        if (reported < next || running > 0) running -= runs_wait(runs);
    }
    counter.clear();
    if (interrupted_by != 0) worst = std::max(worst, 128 + static_cast<int>(interrupted_by));
    return worst;
}

} // namespace

int batch_many_run(const batch_request& request) {
    batch_run_options options;
    options.quiet = request.quiet;
    options.verbose = request.verbose;
    options.line_shown = request.log != byte_source_standard_input_name;
    if (!request.log.empty()) {
        std::string complaint;
        options.log_fd = batch_log_open(request.log, &complaint);
        if (options.log_fd < 0) {
            std::fprintf(stderr, "plyconv: %s\n", complaint.c_str());
            return batch_cannot_log;
        }
    }
    if (request.pairs.size() == 1) batch_run(request.pairs[0], options);
    return runs_all(request, options);
}
