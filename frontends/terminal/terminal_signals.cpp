// Signal handlers of the terminal front end.
#include "frontends/terminal/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "frontends/terminal/terminal_tty.h"
#include "runtime/errors/end_signals.h"

namespace {

// Relaxed throughout: lock-free flags polled by the terminal loop every
// few milliseconds; nothing else is published with them.
std::atomic<int32_t> resized{0};
std::atomic<int32_t> continued{0};

void fault_signal(int signal_number) {
    terminal_tty_restore();
    // Installed with SA_RESETHAND, so the signal now takes its usual course:
    // raised again here it is held until this handler returns, then ends the
    // process (a real fault would also happen again on return).
    raise(signal_number);
}

void stop_signal(int) {
    terminal_tty_set_aside();
    // The stop itself: the default action, once this handler returns (the
    // signal is blocked while it runs).
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
}

void continue_signal(int) { continued.store(1, std::memory_order_relaxed); }

void resize_signal(int) { resized.store(1, std::memory_order_relaxed); }

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

} // namespace

void terminal_signals_install() {
    end_signals_install();
    for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGABRT}) install(signal_number, fault_signal, SA_RESETHAND);
    install(SIGTSTP, stop_signal, 0);
    install(SIGCONT, continue_signal, SA_RESTART);
    install(SIGWINCH, resize_signal, SA_RESTART);
}

bool terminal_signals_take_resized() { return resized.exchange(0, std::memory_order_relaxed) != 0; }

bool terminal_signals_take_continued() { return continued.exchange(0, std::memory_order_relaxed) != 0; }

void terminal_signals_catch_stops_again() { install(SIGTSTP, stop_signal, 0); }

bool terminal_signals_ending() { return end_signals_received(); }
