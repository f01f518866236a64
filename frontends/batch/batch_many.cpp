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
#include "frontends/batch/batch_summary.h"

namespace {

// One file's run.
struct file_run {
    const batch_pair* pair = nullptr;
    pid_t pid = -1;
    int out_fd = -1; // read ends of the run's standard output and error
    int err_fd = -1; // while they are open (collected runs only)
    std::string out, err;
    int status = 0;
    bool reaped = false; // its status is known (or it could not be started)
};

bool run_ended(const file_run& run) { return run.reaped && run.out_fd < 0 && run.err_fd < 0; }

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
bool run_start(file_run& run, bool collect, bool quiet, std::vector<file_run>& runs, int* error) {
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (collect && (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)) {
        *error = errno;
        for (int* fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1]}) close_fd(*fd);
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
        }
        if (collect) {
            ::dup2(out_pipe[1], 1);
            ::dup2(err_pipe[1], 2);
            for (int* fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1]}) close_fd(*fd);
        }
        batch_run(*run.pair, quiet);
    }
    const int fork_error = errno;
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    if (pid < 0) {
        *error = fork_error;
        close_fd(out_pipe[0]);
        close_fd(err_pipe[0]);
        return false;
    }
    run.pid = pid;
    run.out_fd = out_pipe[0];
    run.err_fd = err_pipe[0];
    return true;
}

// A file for which no process could be started: reported as its run would
// report a failure, on standard error.
void run_not_started(file_run& run, int error) {
    run.status = batch_cannot_start;
    run.err = "plyconv: " + run.pair->input + ": cannot start a process for the file: " + std::strerror(error) + "\n";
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

// A run that has ended: its rows (none with -q: the run printed none) and
// its line on standard error. A collected run that ended without a line
// (cut short at once) gets one made from its status; one that wrote
// straight to the terminal has written its own.
void run_report(const file_run& run, bool collected) {
    write_all(run.out, stdout);
    if (collected && run.err.empty() && run.status != batch_converted) {
        write_all(batch_summary_line(*run.pair, run.status, run.out) + "\n", stderr);
        return;
    }
    write_all(run.err, stderr);
}

int runs_all(const batch_request& request) {
    const bool collect = request.jobs > 1 || request.quiet;
    std::vector<file_run> runs(request.pairs.size());
    for (size_t i = 0; i < runs.size(); ++i) runs[i].pair = &request.pairs[i];
    catch_signals();

    size_t next = 0;     // the first run not started
    size_t reported = 0; // the first run not reported
    int running = 0;
    int worst = 0;
    while (reported < runs.size()) {
        while (interrupted_by == 0 && next < runs.size() && running < request.jobs) {
            int error = 0;
            if (run_start(runs[next], collect, request.quiet, runs, &error)) {
                ++running;
            } else if (running > 0 && (error == EAGAIN || error == EMFILE || error == ENFILE || error == ENOMEM)) {
                break; // again when a run has ended
            } else {
                run_not_started(runs[next], error);
            }
            ++next;
        }
        while (reported < next && run_ended(runs[reported])) {
            run_report(runs[reported], collect);
            worst = std::max(worst, runs[reported].status);
            ++reported;
        }
        if (reported == next && (next == runs.size() || (running == 0 && interrupted_by != 0))) break;
        if (reported < next || running > 0) running -= runs_wait(runs);
    }
    if (interrupted_by != 0) worst = std::max(worst, 128 + static_cast<int>(interrupted_by));
    return worst;
}

} // namespace

int batch_many_run(const batch_request& request) {
    if (request.pairs.size() == 1) batch_run(request.pairs[0], request.quiet);
    return runs_all(request);
}
