// Ending the process, in order or at once, and the holds that keep an end
// at once from cutting work on files in two.
#include "runtime/errors/process_end.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

const int process_end_signals[process_end_signal_count] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

namespace {

constexpr int max_hooks = 8;

// Hooks, published by a release store of their count.
struct hook_list {
    process_end_hook hooks[max_hooks] = {};
    std::atomic<int> count{0};
};

hook_list ordered_hooks;
hook_list signal_safe_hooks;
std::atomic<bool> ending{false};

// The settled exit code, or no_settled_code. Lock-free: read in signal
// handlers.
constexpr int32_t no_settled_code = -1;
std::atomic<int32_t> settled_code{no_settled_code};
static_assert(std::atomic<int32_t>::is_always_lock_free, "the settled code is read in signal handlers");

// The code an end that names exit_code ends with. Acquire: pairs with the
// release in process_end_settle, so that the work settled is done (a hold
// covers it too).
int32_t final_code(int32_t exit_code) {
    const int32_t settled = settled_code.load(std::memory_order_acquire);
    return settled != no_settled_code ? settled : exit_code;
}

// Holds on the end: how many, over all threads (lock-free, read in signal
// handlers), and how deep on this thread (the signal mask is set at the
// outermost).
std::atomic<int> holds{0};
static_assert(std::atomic<int>::is_always_lock_free, "holds are read in signal handlers");
thread_local int hold_depth = 0;
thread_local sigset_t mask_before_hold;

// Set by an end at once before it waits for the holds: a hold begun after
// it could make what the end's hooks have already cleared away (a
// temporary file made after they removed theirs), so none begins.
std::atomic<bool> ending_at_once{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in signal handlers");

// The longest an end at once waits for a hold: far longer than any hold
// lasts (a file made, three renames), short enough for someone pressing
// Ctrl+C again.
constexpr int longest_hold_wait_ms = 3000;

void add(hook_list& list, process_end_hook hook) {
    const int n = list.count.load(std::memory_order_relaxed);
    if (n >= max_hooks) return;
    list.hooks[n] = hook;
    // Release: the hook is stored before the count that makes it visible.
    list.count.store(n + 1, std::memory_order_release);
}

void run(const hook_list& list) {
    // Acquire: pairs with the release in add.
    const int n = list.count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) list.hooks[i]();
}

// Waits until no hold is on, or the longest wait has passed.
// Async-signal-safe: an atomic load and nanosleep.
void wait_for_holds() {
    const struct timespec step = {0, 1000000}; // 1 ms
    // Acquire: the work done under the hold is seen before the hooks run.
    for (int waited = 0; waited < longest_hold_wait_ms && holds.load(std::memory_order_acquire) > 0; ++waited)
        ::nanosleep(&step, nullptr);
}

} // namespace

void process_end_add_hook(process_end_hook hook) { add(ordered_hooks, hook); }

void process_end_add_signal_safe_hook(process_end_hook hook) { add(signal_safe_hooks, hook); }

void process_end(int32_t exit_code) {
    // Only the first caller runs the hooks; a second thread that gets here
    // (a critical error during the exit sequence) waits for it to finish.
    if (!ending.exchange(true)) {
        run(ordered_hooks);
        wait_for_holds();
        run(signal_safe_hooks);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(final_code(exit_code));
    }
    for (;;) pause();
}

void process_end_at_once(int32_t exit_code) {
    ending_at_once.store(true);
    wait_for_holds();
    run(signal_safe_hooks);
    _exit(final_code(exit_code));
}

void process_end_settle(int32_t exit_code) { settled_code.store(exit_code, std::memory_order_release); }

void process_end_hold() {
    if (hold_depth++ == 0) {
        sigset_t ending_signals;
        sigemptyset(&ending_signals);
        for (int signal_number : process_end_signals) sigaddset(&ending_signals, signal_number);
        pthread_sigmask(SIG_BLOCK, &ending_signals, &mask_before_hold);
    }
    // Release is not needed here; seq_cst keeps it simple: the count is up
    // before the work the hold covers begins, and either the end at once
    // sees it and waits, or this thread sees the end and begins nothing.
    holds.fetch_add(1);
    if (hold_depth == 1 && ending_at_once.load()) {
        holds.fetch_sub(1);
        for (;;) pause(); // the process ends from the thread that ends it
    }
}

void process_end_release() {
    // Release: the work done under the hold is complete before a waiter
    // that sees the count drop goes on.
    holds.fetch_sub(1, std::memory_order_release);
    if (--hold_depth == 0) pthread_sigmask(SIG_SETMASK, &mask_before_hold, nullptr);
}
