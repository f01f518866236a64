// Conversion from a shell: the same converter_main, without a window. The
// two answers come from the command line as if typed, a file that converts
// gets one line on standard output (its rows with -v, nothing with -q), a
// runtime error ends the run, a file that does not convert gets one line on
// standard error, the log its JSON line, and the exit status tells how it
// ended.
//
// Names resolve against the shell's current directory; "-" is standard
// input.
#include "frontends/batch/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "converter/converter.h"
#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "frontends/batch/batch_log.h"
#include "frontends/batch/batch_report.h"
#include "frontends/batch/batch_summary.h"
#include "frontends/batch/batch_text.h"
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

// The file of this run, as given, how it is reported, and its rows as the
// screen holds them (kept for the cause of a file that cannot be processed).
batch_pair batch_file;
batch_run_options batch_options;
std::string rows_printed;
std::chrono::steady_clock::time_point run_started;
std::string runtime_cause; // the report of a runtime error that ended the run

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
        rows_printed += static_cast<char>(byte);
        if (byte < 32 || byte == 127) {
            cp437_append_glyph(line, byte);
        } else {
            line += static_cast<char>(byte);
        }
    }
    line += '\n';
    rows_printed += '\n';
    if (!batch_options.verbose) return;
    std::lock_guard<std::mutex> hold(batch_terminal_lock);
    clear_progress();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// "plyconv: INPUT: " and the cause, one line on standard error, every byte
// of either that is no printable ASCII shown as \xNN. Caller holds the lock.
void print_file_line(const std::string& cause) {
    const std::string line = "plyconv: " + batch_text_shown(batch_file.input) + ": " + batch_text_cause(cause) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The counter of a run among many, on a terminal: "[3/200] INPUT" until the
// progress bar or a line takes its place. Caller holds the lock.
void show_counter() {
    if (!progress_on_terminal || batch_options.counter.empty()) return;
    const std::string text = "\r" + batch_options.counter + " " + batch_text_cause(batch_file.input);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    progress_shown = true;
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
    const std::string counter = batch_options.counter.empty() ? std::string() : batch_options.counter + " ";
    std::fprintf(stderr, "\r%s[%s] %lld of %lld records", counter.c_str(), bar.c_str(), static_cast<long long>(done),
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
        runtime_cause = "runtime error " + std::to_string(report.number) + " at line " + std::to_string(report.line) +
                        ": " + error_message(report.number) + cause;
        print_file_line(runtime_cause);
        return button_no;
    }
    if (report.kind == box_kind_error_ending) {
        runtime_cause = "critical error " + std::to_string(report.number) + " at line " + std::to_string(report.line) +
                        ": " + error_message(report.number);
        print_file_line(runtime_cause);
    } else {
        std::string flat = report.text;
        for (char& c : flat)
            if (c == '\n') c = ' ';
        // A critical error ends the run: its line names the file.
        if (report.kind == box_kind_critical) {
            runtime_cause = report.caption + ": " + flat;
            print_file_line(runtime_cause);
        } else {
            const std::string line = "plyconv: " + batch_text_cause(report.caption + ": " + flat) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    std::fflush(stderr);
    return button_ok;
}

// The first bytes of the input when it is a regular file; empty when it
// cannot be read again (a stream has been read already).
std::string input_head() {
    struct stat info {};
    if (batch_file.input == byte_source_standard_input_name || ::stat(batch_file.input.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return std::string();
    const int fd = ::open(batch_file.input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    char bytes[512];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : std::string();
}

// Whether the first line of a file's head is "ply" (in any case, with
// spaces around it), as the converter's header check reads it.
bool first_line_is_ply(const std::string& head) {
    std::string line = head.substr(0, head.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const size_t start = line.find_first_not_of(' ');
    line = start == std::string::npos ? std::string() : line.substr(start);
    if (line.size() < 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != "ply"[i]) return false;
    return true;
}

// Why a file that could not be processed was refused. A file whose first
// line is not "ply" gets one short line that says what it looks like; a
// stream, read already, only when the converter said so.
std::string cannot_process_cause() {
    // Refused as it was read (damaged gzip data, say, whose first bytes are
    // no PLY header either): the cause whole, where the rows would wrap it.
    if (!byte_source_refusal().empty()) return "CAN NOT PROCESS FILE: " + byte_source_refusal();
    const std::string head = input_head();
    if (!head.empty() && !first_line_is_ply(head))
        return "not a PLY file: " + batch_text_file_kind(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    if (head.empty() && rows_printed.find(batch_summary_not_ply_row) != std::string::npos)
        return "not a PLY file: its first line is not \"ply\"";
    return batch_summary_cause(batch_file, batch_cannot_process, rows_printed);
}

// Whether a format that takes facets (an STL file) was chosen.
bool facets_chosen() {
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i)
        if (output_chosen.chosen[i]->takes != output_takes_text_lines) return true;
    return false;
}

// The report of this run, from the converter's record after it.
batch_report run_report(int32_t status) {
    batch_report report;
    report.input = batch_file.input;
    report.status = status;
    if (converter.outcome == converter_converted) {
        report.point_cloud = converter.point_cloud;
        for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
            // A point cloud has no facets: its facet writers wrote nothing.
            if (converter.point_cloud && output_chosen.chosen[i]->takes != output_takes_text_lines) continue;
            const byte_string* name = output_chosen.chosen[i]->file_name();
            report.outputs.emplace_back(reinterpret_cast<const char*>(name->bytes), static_cast<size_t>(name->length));
        }
    }
    if (status == batch_cannot_process) {
        report.cause = cannot_process_cause();
    } else if (status != batch_converted) {
        report.cause = runtime_cause.empty() ? batch_summary_cause(batch_file, status, rows_printed) : runtime_cause;
    }
    report.vertices = converter.vertex_count;
    report.faces = converter.face_total;
    report.facets = converter.facets_written;
    // The input's length once its records were reached; before that, the
    // header bytes read.
    report.bytes_read = std::max<int64_t>(converter.ply_length, static_cast<int64_t>(converter.read_position) - 1);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run_started).count();
    return report;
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
    const batch_report report = run_report(status);
    // A runtime error has had its line; a refused file and a run ended by
    // a signal get theirs here.
    if (status == batch_cannot_process || status > 128) print_file_line(report.cause);
    // A point cloud converted: the facet formats chosen got no file.
    if (status == batch_converted && report.point_cloud && facets_chosen())
        print_file_line("a point cloud has no facets; no STL written");
    if (status == batch_converted && batch_options.line_shown && !batch_options.quiet && !batch_options.verbose) {
        const std::string line = batch_report_line(report) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    if (batch_options.log_fd >= 0) batch_log_write(batch_options.log_fd, batch_report_json(report) + "\n");
}
} // namespace

void batch_run(const batch_pair& file, const batch_run_options& run_options) {
    run_started = std::chrono::steady_clock::now();
    batch_file = file;
    batch_options = run_options;
    byte_source_dash_is_standard_input(true);
    byte_source_read_variants(true);
    converter_take_point_clouds(true);

    startup_options options;
    options.change_to_program_folder = false;
    startup_prepare(0, nullptr, options);

    batch_answers[0] = file.input;
    batch_answers[1] = file.output_base;
    line_input_set_source(batch_answer);
    // Names come from the shell: any bytes, any length up to the system's.
    line_input_take_answers_whole(true);
    screen_set_row_done_hook(batch_row_done);
    end_program_prompt = false;
    message_box_set_handler(batch_message_box);
    critical_exit_code = batch_runtime_error;

    end_signals_install();
    // -q prints nothing for a file that converts: no progress bar either.
    progress_on_terminal = !run_options.quiet && ::isatty(2) != 0;
    show_counter();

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
