// Conversion from a shell: the same converter_main, without a window. The
// two answers come from the command line as if typed, every finished screen
// row goes to standard output as a line, a runtime error ends the run with
// its report on standard error, and the exit status tells how it ended.
//
// Names resolve against the shell's current directory.
#include "frontends/batch/batch.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "converter/converter.h"
#include "converter/converter_state.h"
#include "runtime/console/cp437_unicode.h"
#include "runtime/console/line_input.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/end_signals.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/program/startup.h"

namespace {

constexpr int progress_bar_width = 30;
constexpr auto progress_interval = std::chrono::milliseconds(100);

std::string batch_answers[2];
int batch_answers_given = 0;

// Standard output gets the rows from the program thread, standard error the
// progress bar from the service thread; on one terminal they share a line.
std::mutex batch_terminal_lock;
bool progress_on_terminal = false;
bool progress_shown = false; // guarded by batch_terminal_lock
std::chrono::steady_clock::time_point progress_drawn;
int64_t progress_drawn_done = -1;

bool batch_answer(std::string& answer) {
    if (batch_answers_given >= 2) return false;
    answer = batch_answers[batch_answers_given++];
    return true;
}

// Removes the progress bar from the terminal line. Caller holds the lock.
void clear_progress() {
    if (!progress_shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    progress_shown = false;
}

// A finished screen row: its 80 characters without the trailing spaces. A
// control byte (below 32, and 127) shows as the console shows it, its code
// page 437 glyph in UTF-8, as the terminal front end draws it: a byte of the
// file never reaches the terminal as a control code.
void batch_row_done(int32_t row) {
    const uint8_t* cells = screen.cells + 2 * (row - 1) * screen.columns;
    int32_t length = screen.columns;
    while (length > 0 && cells[2 * (length - 1)] == ' ') --length;
    std::string line;
    for (int32_t column = 0; column < length; ++column) {
        const uint8_t byte = cells[2 * column];
        if (byte < 32 || byte == 127) {
            cp437_append_glyph(line, byte);
        } else {
            line += static_cast<char>(byte);
        }
    }
    line += '\n';
    std::lock_guard<std::mutex> hold(batch_terminal_lock);
    clear_progress();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Records done of records promised, at most every 100 ms (service thread).
void batch_progress_pass() {
    if (!progress_on_terminal) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - progress_drawn < progress_interval) return;
    // Relaxed: a recent value is all a progress bar needs.
    const int64_t promised = converter_progress.records_promised.load(std::memory_order_relaxed);
    const int64_t done = converter_progress.records_done.load(std::memory_order_relaxed);
    if (promised <= 0 || done == progress_drawn_done) return;
    const int filled = static_cast<int>(static_cast<long double>(done) / promised * progress_bar_width);
    const std::string bar = std::string(filled, '#') + std::string(progress_bar_width - filled, '.');
    std::lock_guard<std::mutex> hold(batch_terminal_lock);
    std::fprintf(stderr, "\r[%s] %lld of %lld records", bar.c_str(), static_cast<long long>(done),
                 static_cast<long long>(promised));
    std::fflush(stderr);
    progress_shown = true;
    progress_drawn = now;
    progress_drawn_done = done;
}

// Message boxes go to standard error. The report of a runtime error answers
// No, which ends the run.
int32_t batch_message_box(const message_box_report& report, int32_t) {
    std::lock_guard<std::mutex> hold(batch_terminal_lock);
    clear_progress();
    if (report.kind == box_kind_runtime_error) {
        // Relaxed: read by the exit sequence after the program thread parks.
        run_state.exit_code.store(batch_runtime_error, std::memory_order_relaxed);
        // The cause, when the message does not say it: "(no space left on
        // the device)".
        const std::string cause =
            error_state.error_cause != nullptr ? std::string(" (") + error_state.error_cause + ")" : std::string();
        std::fprintf(stderr, "plyconv: runtime error %d at line %u: %s%s\n", report.number,
                     static_cast<unsigned>(report.line), error_message(report.number), cause.c_str());
        std::fflush(stderr);
        return button_no;
    }
    if (report.kind == box_kind_error_ending) {
        std::fprintf(stderr, "plyconv: critical error %d at line %u: %s\n", report.number,
                     static_cast<unsigned>(report.line), error_message(report.number));
    } else {
        std::string flat = report.text;
        for (char& c : flat)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "plyconv: %s: %s\n", report.caption.c_str(), flat.c_str());
    }
    std::fflush(stderr);
    return button_ok;
}

void batch_before_exit() {
    {
        std::lock_guard<std::mutex> hold(batch_terminal_lock);
        clear_progress();
    }
    // Relaxed: this thread is the only one left that reads or writes it.
    if (run_state.exit_code.load(std::memory_order_relaxed) != 0) return;
    run_state.exit_code.store(converter_exit_status(), std::memory_order_relaxed);
}

} // namespace

void batch_run(const std::string& input_name, const std::string& output_base) {
    if (!line_input_typed_unchanged(input_name) || !line_input_typed_unchanged(output_base)) {
        std::fputs("plyconv: INPUT.ply and OUTBASE must be at most 255 bytes, without a comma,\n"
                   "         a double quote at the start or control characters\n",
                   stderr);
        process_end(batch_bad_usage);
    }
    if (output_base.find_first_not_of(' ') == std::string::npos) {
        std::fputs("plyconv: OUTBASE is empty: the outputs would be the hidden files .wrl, .iv and .stl\n", stderr);
        process_end(batch_bad_usage);
    }

    startup_options options;
    options.change_to_program_folder = false;
    startup_prepare(0, nullptr, options);

    batch_answers[0] = input_name;
    batch_answers[1] = output_base;
    line_input_set_source(batch_answer);
    screen_set_row_done_hook(batch_row_done);
    end_program_prompt = false;
    message_box_set_handler(batch_message_box);
    critical_exit_code = batch_runtime_error;

    end_signals_install();
    progress_on_terminal = ::isatty(2) != 0;

    service_hooks hooks;
    hooks.before_exit = batch_before_exit;
    if (!progress_on_terminal) {
        // Nothing to do beside the conversion: it runs on this thread.
        startup_run_alone(converter_main, hooks);
    }
    hooks.frame_pass = batch_progress_pass;
    startup_start_threads(converter_main, hooks);
    for (;;) ::pause(); // the service thread ends the process
}
