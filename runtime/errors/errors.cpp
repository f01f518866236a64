// Raising, holding and reporting numbered runtime errors; message boxes.
#include "runtime/errors/errors.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unistd.h>

#include "runtime/errors/error_messages.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"

runtime_error_state error_state;
int32_t critical_exit_code = 0;
int32_t error_end_exit_code = 0;

namespace {

message_box_handler box_handler = nullptr;

// Memory set aside at start for the critical box: when memory has run out,
// releasing it lets the box (its texts, the dialog's own allocations) be
// built at all.
void* memory_reserve = std::malloc(256 * 1024);

// Writes a box to standard error when no front end shows boxes. Uses only
// write(2) so that it also serves the out-of-memory and arithmetic-fault
// paths, where nothing may be allocated.
void write_stderr(const char* text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = ::write(2, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

[[noreturn]] void end_with_critical_box(int32_t n, const char* text, const char* caption) {
    std::free(memory_reserve);
    memory_reserve = nullptr;
    if (box_handler != nullptr) {
        box_handler({box_kind_critical, n, 0, caption, text}, box_ok | box_system_modal);
    } else {
        write_stderr(caption);
        write_stderr(": ");
        write_stderr(text);
        write_stderr("\n");
    }
    process_end(critical_exit_code);
}

std::string unsigned_text(int32_t n) { return std::to_string(static_cast<uint32_t>(n)); }

void arithmetic_fault(int) { raise_error(error_division_by_zero); }

} // namespace

int32_t raise_error(int32_t n) {
    if (const char* text = critical_error_text(n)) end_with_critical_box(n, text, critical_error_caption(n));
    if (error_state.error_pending != 0) return error_state.error_pending;
    if (n <= 0) n = error_illegal_function_call;
    error_state.error_pending = n;
    error_state.error_cause = nullptr;
    // Relaxed: the program thread itself polls this at its statement end.
    run_state.event_pending.store(1, std::memory_order_relaxed);
    return n;
}

int32_t raise_error_because(int32_t n, const char* cause) {
    const bool first = error_state.error_pending == 0;
    const int32_t pending = raise_error(n);
    if (first) error_state.error_cause = cause;
    return pending;
}

int32_t raise_error_because(int32_t n, const std::string& cause) {
    // Program thread only, as every raise that carries a cause.
    static std::set<std::string> kept;
    return raise_error_because(n, kept.insert(cause).first->c_str());
}

void report_error() {
    const int32_t n = error_state.error_pending;
    const bool critical = n >= error_memory_region_out_of_range && n <= error_source_and_destination_memory_freed;
    std::string text = "Line:" + unsigned_text(error_state.error_line) + "\n" + error_message(n);
    if (const char* cause = error_state.error_cause) {
        std::string line = cause;
        if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
        text += "\n" + line;
    }
    if (!critical) text += "\nContinue?";
    const message_box_report report{critical ? box_kind_error_ending : box_kind_runtime_error, n,
                                    static_cast<uint32_t>(error_state.error_line),
                                    (critical ? "Critical Error #" : "Unhandled Error #") + unsigned_text(n), text};
    if (critical) {
        show_message_box(report, box_ok);
        process_end(critical_exit_code);
    }
    if (show_message_box(report, box_yes_no | box_system_modal) == button_no) {
        // The error stays pending, so the exit sequence's close of all
        // channels does nothing; the process end writes out what the file
        // layer still holds. Relaxed: read by the exit sequence after this
        // thread has parked (the release of the parked bit orders it).
        int32_t unset = 0;
        run_state.exit_code.compare_exchange_strong(unset, error_end_exit_code, std::memory_order_relaxed);
        run_request_end();
        park_program_thread();
    }
    ++error_state.reports_passed;
    error_state.last_passed_number = n;
    error_state.last_passed_line = error_state.error_line;
    error_state.last_passed_cause = error_state.error_cause;
    error_state.error_pending = 0;
    error_state.error_cause = nullptr;
}

void message_box_set_handler(message_box_handler handler) { box_handler = handler; }

int32_t show_message_box(const message_box_report& report, int32_t style) {
    if (box_handler != nullptr) return box_handler(report, style);
    write_stderr((report.caption + ": " + report.text + "\n").c_str());
    return button_failed;
}

void show_alert(const std::string& text) { show_message_box({box_kind_message, 0, 0, "Alert", text}, box_ok); }

void show_alert_number(int32_t n) { show_alert(std::to_string(n)); }

void install_arithmetic_fault_handler() {
    struct sigaction action {};
    action.sa_handler = arithmetic_fault;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}
