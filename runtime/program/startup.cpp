// Start-up, the event timer and service threads, and the exit sequence.
#include "runtime/program/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <thread>

#include "runtime/console/keyboard.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_os.h"

std::string command_line_text;
bool end_program_prompt = true;

namespace {

service_hooks hooks;

// The end of the exit sequence, once the program has parked: every channel
// closed, the front end's last word, the process ended with the exit code.
[[noreturn]] void exit_after_park() {
    channel_close_all();
    if (hooks.before_exit != nullptr) hooks.before_exit();
    process_end(run_end_code());
}

// The exit sequence: order the program thread to stop, wait until it has
// parked and the event timer thread has finished, close all channels and end
// the process with the exit code.
[[noreturn]] void exit_sequence() {
    // Relaxed: the program thread polls these at its next statement end; the
    // timer thread is woken to look.
    run_state.stop_program.store(1, std::memory_order_relaxed);
    run_state.event_pending.store(1, std::memory_order_relaxed);
    run_wake();
    // Acquire pairs with the release in park_program_thread and in the timer
    // thread: everything they did is visible before the channels are closed.
    // Both wake this wait when they have parked; 16 ms is the longest look
    // between wakes.
    for (;;) {
        const int32_t seen = run_wake_count();
        if (run_state.parked_threads.load(std::memory_order_acquire) == (parked_program_bit | parked_timer_bit)) break;
        run_wait(seen, 16);
    }
    exit_after_park();
}

bool end_asked() {
    // Relaxed loads: these flags are published by the wake that ends the
    // wait, or polled on the next pass.
    return run_state.close_requested.load(std::memory_order_relaxed) != 0 ||
           run_state.end_requested.load(std::memory_order_relaxed) != 0;
}

// A pass every 16 ms; a request to end wakes the wait, so that the exit
// sequence starts at once rather than on the next pass.
void service_loop() {
    int phase = 0;
    for (;;) {
        const int32_t seen = run_wake_count();
        if (end_asked()) exit_sequence();
        run_wait(seen, 16);
        if (end_asked()) exit_sequence();
        phase ^= 1;
        if (phase == 1) {
            if (hooks.frame_pass != nullptr) hooks.frame_pass();
        } else if (hooks.lock_states != nullptr) {
            key_sync_locks(hooks.lock_states());
        }
    }
}

void event_timer_loop() {
    // No timed events are ever armed by the converter: the thread only waits
    // for the order to stop, which the exit sequence wakes it for.
    for (;;) {
        const int32_t seen = run_wake_count();
        // Relaxed: published by the exit sequence's wake.
        if (run_state.stop_program.load(std::memory_order_relaxed) != 0) break;
        run_wait(seen, -1);
    }
    // Release: pairs with the exit sequence's acquire load.
    run_state.parked_threads.fetch_or(parked_timer_bit, std::memory_order_release);
    run_wake();
}

void program_thread_main(void (*program)()) {
    program();
    // A program that returns instead of ending through end_program stops
    // here; the process goes on until the exit sequence ends it.
    park_program_thread();
}

} // namespace

std::string program_folder() {
    std::string path;
    if (handle_os.read_link("/proc/self/exe", &path) != handle_ok || path.empty()) return ".";
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return path.substr(0, cut);
}

void startup_standard_descriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as the lower ones are open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

std::string startup_command_line(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

bool program_folder_is_system(const std::string& folder) {
    if (folder == "/usr" || folder.starts_with("/usr/")) return true;
    return handle_os.directory_writable(folder.c_str()) != handle_ok;
}

void startup_prepare(int argc, char** argv, const startup_options& options) {
    // A write past the file size limit (RLIMIT_FSIZE) must fail like any
    // other write, with EFBIG, and reach the program as its runtime error:
    // left at its default, the signal the kernel sends then would kill the
    // process in the middle of a statement.
    ::signal(SIGXFSZ, SIG_IGN);
    if (options.change_to_program_folder) {
        // A failure leaves the current directory as it was; names then
        // resolve there.
        (void)handle_os.change_directory(program_folder().c_str());
    }
    command_line_text = startup_command_line(argc, argv);
    screen_create();
}

void startup_start_threads(void (*program)(), const service_hooks& service) {
    hooks = service;
    std::thread(program_thread_main, program).detach();
    std::thread(event_timer_loop).detach();
    std::thread(service_loop).detach();
}

void startup_run_alone(void (*program)(), const service_hooks& service) {
    hooks = service;
    run_set_park_handler(exit_after_park);
    program();
    park_program_thread();
}
