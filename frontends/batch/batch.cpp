// Conversion from a shell: the same converter_main, without a window. The
// two answers come from the command line as if typed, every finished screen
// row goes to standard output as a line (none with -q), a runtime error
// ends the run, a file that does not convert gets one line on standard
// error, and the exit status tells how it ended.
//
// Names resolve against the shell's current directory; "-" is standard
// input.
#include "frontends/batch/batch.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "converter/converter.h"
#include "converter/converter_state.h"
#include "frontends/batch/batch_summary.h"
#include "runtime/console/cp437_unicode.h"
#include "runtime/console/line_input.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/end_signals.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/byte_source.h"
#include "runtime/program/startup.h"

namespace {

constexpr int progress_bar_width = 30;
constexpr auto progress_interval = std::chrono::milliseconds(100);

std::string batch_answers[2];
int batch_answers_given = 0;

// The file of this run, as given, and the rows printed for it (kept for the
// line of a file that cannot be processed).
batch_pair batch_file;
bool rows_shown = true; // false with -q
std::string rows_printed;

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
    rows_printed += line;
    if (!rows_shown) return;
    std::lock_guard<std::mutex> hold(batch_terminal_lock);
    clear_progress();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// "plyconv: INPUT: " and what follows, one line on standard error. Caller
// holds the lock.
void print_file_line(const std::string& what) {
    std::fprintf(stderr, "plyconv: %s: %s\n", batch_file.input.c_str(), what.c_str());
    std::fflush(stderr);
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
        // The cause, which names the path where the failure concerns one:
        // "(no folder nodir for nodir/knot.wrl)".
        const std::string cause =
            error_state.error_cause != nullptr ? std::string(" (") + error_state.error_cause + ")" : std::string();
        print_file_line("runtime error " + std::to_string(report.number) + " at line " +
                        std::to_string(report.line) + ": " + error_message(report.number) + cause);
        return button_no;
    }
    if (report.kind == box_kind_error_ending) {
        print_file_line("critical error " + std::to_string(report.number) + " at line " +
                        std::to_string(report.line) + ": " + error_message(report.number));
    } else {
        std::string flat = report.text;
        for (char& c : flat)
            if (c == '\n') c = ' ';
        // A critical error ends the run: its line names the file.
        if (report.kind == box_kind_critical) {
            print_file_line(report.caption + ": " + flat);
        } else {
            std::fprintf(stderr, "plyconv: %s: %s\n", report.caption.c_str(), flat.c_str());
        }
    }
    std::fflush(stderr);
    return button_ok;
}

void batch_before_exit() {
    std::lock_guard<std::mutex> hold(batch_terminal_lock);
    clear_progress();
    // Relaxed: this thread is the only one left that reads or writes it.
    int32_t status = run_state.exit_code.load(std::memory_order_relaxed);
    if (status == 0) {
        status = converter_exit_status();
        run_state.exit_code.store(status, std::memory_order_relaxed);
    }
    // A runtime error has had its line; a refused file and a run ended by
    // a signal get theirs here.
    if (status == batch_cannot_process || status > 128)
        std::fprintf(stderr, "%s\n", batch_summary_line(batch_file, status, rows_printed).c_str());
}

} // namespace

void batch_run(const batch_pair& file, bool quiet) {
    batch_file = file;
    rows_shown = !quiet;
    byte_source_dash_is_standard_input(true);
    converter_take_point_clouds(true);

    startup_options options;
    options.change_to_program_folder = false;
    startup_prepare(0, nullptr, options);

    batch_answers[0] = file.input;
    batch_answers[1] = file.output_base;
    line_input_set_source(batch_answer);
    screen_set_row_done_hook(batch_row_done);
    end_program_prompt = false;
    message_box_set_handler(batch_message_box);
    critical_exit_code = batch_runtime_error;

    end_signals_install();
    // -q prints nothing for a file that converts: no progress bar either.
    progress_on_terminal = !quiet && ::isatty(2) != 0;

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
