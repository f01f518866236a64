#include "runtime/control/process_end.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

constexpr int max_hooks = 8;
process_end_hook hooks[max_hooks];
std::atomic<int> hook_count{0};
std::atomic<bool> ending{false};

} // namespace

void process_end_add_hook(process_end_hook hook) {
    int n = hook_count.load(std::memory_order_relaxed);
    if (n >= max_hooks) return;
    hooks[n] = hook;
    // Release: the hook is stored before the count that makes it visible.
    hook_count.store(n + 1, std::memory_order_release);
}

void process_end(int32_t exit_code) {
    // Only the first caller runs the hooks; a second thread that gets here
    // (a critical error during the exit sequence) waits for it to finish.
    if (!ending.exchange(true)) {
        int n = hook_count.load(std::memory_order_acquire);
        for (int i = 0; i < n; ++i) hooks[i]();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(exit_code);
    }
    for (;;) pause();
}
