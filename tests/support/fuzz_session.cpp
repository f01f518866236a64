// Conversions inside one long-lived process (see fuzz_session.h).
#include "fuzz_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "converter/converter.h"
#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "converter/phases.h"
#include "runtime/console/line_input.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channels.h"
#include "runtime/program/startup.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/string_store.h"

namespace {

// The scratch folder and the names of one case in it.
struct scratch_names {
    std::string folder, ply, base, wrl, iv, stl, temp1, temp2, obj, x3d, ply_output;
};

std::string scratch_root() {
    // A memory-backed folder keeps the many small files off the disk.
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
}

const scratch_names& names() {
    static const scratch_names made = [] {
        std::string folder = scratch_root() + "/plyconv-fuzz-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) {
            std::perror("plyconv fuzz session: mkdtemp");
            std::abort();
        }
        return scratch_names{folder,           folder + "/case.ply",  folder + "/out",       folder + "/out.wrl",
                             folder + "/out.iv", folder + "/out.stl", folder + "/temp1.tmp", folder + "/temp2.tmp",
                             folder + "/out.obj", folder + "/out.x3d", folder + "/out.ply"};
    }();
    return made;
}

// The answers of the two questions, as if typed.
int answers_given = 0;
bool session_answer(std::string& answer) {
    if (answers_given >= 2) return false;
    answer = answers_given == 0 ? names().ply : names().base;
    ++answers_given;
    return true;
}

// Runtime error reports answered in this case (Yes to every one).
int reports = 0;
std::string last_box;

int32_t session_message_box(const message_box_report& report, int32_t style) {
    last_box = report.caption + ": " + report.text;
    if ((style & box_yes_no) != 0) {
        ++reports;
        return button_yes;
    }
    return button_ok;
}

// A critical error ends the process through process_end: make that a crash
// the fuzzer keeps, with the box that said why.
void abort_at_process_end() {
    std::fprintf(stderr, "plyconv fuzz session: the process was ended: %s\n", last_box.c_str());
    std::abort();
}

// The names in the scratch folder, sorted, other than the case's PLY file.
std::vector<std::string> scratch_files() {
    std::vector<std::string> found;
    DIR* dir = ::opendir(names().folder.c_str());
    if (dir == nullptr) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "case.ply") found.push_back(name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

// Removes every file of the folder but the case's PLY file.
void clear_scratch() {
    for (const std::string& name : scratch_files()) (void)::unlink((names().folder + "/" + name).c_str());
}

void remove_scratch() {
    clear_scratch();
    (void)::unlink(names().ply.c_str());
    (void)::rmdir(names().folder.c_str());
}

void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    startup_options options;
    options.change_to_program_folder = false;
    startup_prepare(0, nullptr, options);
    line_input_set_source(session_answer);
    message_box_set_handler(session_message_box);
    process_end_add_hook(abort_at_process_end);
    // The names are made before the exit handler is registered, so that
    // they are destroyed after it has run.
    (void)names();
    std::atexit(remove_scratch);
}

// The converter's record back to its starting values. Its string variables
// give their bytes back first, so that nothing grows from case to case.
void reset_converter() {
    converter_state& s = converter;
    for (byte_string* text : converter_strings()) string_release(text);
    s.~converter_state();
    new (&s) converter_state();
}

bool write_file(const std::string& name, const uint8_t* data, size_t size) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size;
}

bool read_file(const std::string& name, std::string* bytes) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes->clear();
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes->append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return n == 0;
}

// Size of a file, -1 when it does not exist.
int64_t file_size(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

struct ply_case {
    struct timespec modified {};
    int32_t records_in_use = 0; // the string store's, before the run
};

// Writes the case's PLY file with an old modification time, so that any
// write to it moves the time visibly.
std::string prepare_case(const uint8_t* data, size_t size, ply_case* c) {
    start_once();
    const scratch_names& n = names();
    clear_scratch();
    if (!write_file(n.ply, data, size)) return "cannot write the case's PLY file";
    const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    if (::utimensat(AT_FDCWD, n.ply.c_str(), old_times, 0) != 0) return "cannot date the case's PLY file";
    struct stat info {};
    if (::stat(n.ply.c_str(), &info) != 0) return "cannot look at the case's PLY file";
    c->modified = info.st_mtim;
    reset_converter();
    c->records_in_use = string_records_in_use();
    answers_given = 0;
    reports = 0;
    error_state.error_pending = 0;
    return "";
}

// What must hold after any run: channels closed, no error pending, the
// input as it was.
std::string finish_case(const uint8_t* data, size_t size, const ply_case& c) {
    std::string fault;
    if (error_is_pending()) fault = "a runtime error is still pending after the run; ";
    error_state.error_pending = 0;
    channel_close_all();
    // The files still open (the STL file's) are written out at their close:
    // a failure there would never be reported to anyone.
    if (error_is_pending())
        fault += "closing the channels raised error " + std::to_string(error_state.error_pending) + "; ";
    error_state.error_pending = 0;
    if (channel_next_free() != 1) fault += "a channel stays open after closing all; ";
    // Every string a run makes is given back by its end: one kept is lost for
    // good once the run's variables are reset.
    if (const int32_t kept = string_records_in_use() - c.records_in_use; kept != 0)
        fault += std::to_string(kept) + " string records are still in use after the run; ";

    std::string bytes;
    struct stat info {};
    if (!read_file(names().ply, &bytes) || ::stat(names().ply.c_str(), &info) != 0) {
        fault += "the PLY file is gone; ";
    } else {
        if (bytes.size() != size || (size != 0 && bytes.compare(0, size, reinterpret_cast<const char*>(data), size) != 0))
            fault += "the PLY file was changed; ";
        if (info.st_mtim.tv_sec != c.modified.tv_sec || info.st_mtim.tv_nsec != c.modified.tv_nsec)
            fault += "the PLY file's modification time moved; ";
    }
    return fault;
}

template <class T>
std::string value_bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Everything a run leaves that the way it ran must not change.
struct run_trace {
    std::string files[8]; // wrl, iv, stl, temp1, temp2, obj, x3d, ply: bytes, or "absent"
    std::string folder;   // the names the folder holds
    std::string screen_cells;
    std::string variables;
    std::string reports;
    std::string fault;
};

// What must hold after a conversion given how it ended.
std::string outcome_faults() {
    std::string fault;
    const converter_state& s = converter;
    const scratch_names& n = names();
    if (reports == 0 && s.outcome == converter_converted) {
        const int64_t facets = s.facets_written;
        // A point cloud has no facets: its conversion writes no STL file.
        // The binary STL file's length and count (an ASCII one has neither).
        const bool stl_made =
            output_chosen.facets != nullptr && output_chosen.facets->takes == output_takes_facets && !s.point_cloud;
        if (stl_made) {
            if (file_size(n.stl) != 84 + 50 * facets)
                fault += "the STL file is " + std::to_string(file_size(n.stl)) + " bytes for " +
                         std::to_string(facets) + " facets; ";
            std::string stl;
            uint32_t count = 0;
            if (read_file(n.stl, &stl) && stl.size() >= 84) std::memcpy(&count, stl.data() + 80, 4);
            if (count != static_cast<uint32_t>(facets))
                fault += "the STL file's facet count is " + std::to_string(count) + " for " +
                         std::to_string(facets) + " facets written; ";
        }
        // Exactly the chosen formats' files.
        const std::string* outputs[] = {&n.wrl, &n.iv, &n.stl, &n.obj, &n.x3d, &n.ply_output};
        const output_writer* const writers[] = {&vrml_writer, &inventor_writer, &stl_writer, &obj_writer, &x3d_writer,
                                                &ply_writer};
        for (int32_t i = 0; i < 5; ++i) {
            const output_writer* const writer = writers[i];
            bool chosen = false;
            // Its file, written by it or by another format of its extension.
            for (int32_t c = 0; c < output_chosen.chosen_count; ++c)
                chosen |= std::strcmp(output_chosen.chosen[c]->extension, writer->extension) == 0;
            if (s.point_cloud && writer->takes == output_takes_facets) chosen = false;
            if (chosen && file_size(*outputs[i]) < 0)
                fault += std::string("a converted run left no ") + writer->extension + " file; ";
            if (!chosen && file_size(*outputs[i]) >= 0)
                fault += std::string("a converted run made a ") + writer->extension +
                         " file of a format not chosen; ";
        }
    } else if (reports == 0 && s.outcome == converter_cannot_process) {
        if (file_size(n.wrl) >= 0 || file_size(n.iv) >= 0) fault += "a refused PLY made a VRML or Inventor file; ";
    } else if (reports == 0) {
        fault += "a run without a runtime error ended neither converted nor refused; ";
    }
    // However it ended: no temporary file of the run is left.
    for (const std::string& name : scratch_files())
        if (name != "out.wrl" && name != "out.iv" && name != "out.stl" && name != "out.obj" && name != "out.x3d" &&
            name != "out.ply")
            fault += "the file " + name + " is left; ";
    return fault;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + ' ';
    return text;
}

} // namespace

std::string fuzz_session_convert(const uint8_t* data, size_t size) {
    ply_case c;
    if (std::string fault = prepare_case(data, size, &c); !fault.empty()) return fault;
    converter_run();
    // In this order: the close in finish_case writes out what the files hold.
    const std::string fault = finish_case(data, size, c);
    return fault + outcome_faults();
}

std::string fuzz_session_variables() { return converter_variables_snapshot(); }

namespace {

run_trace traced_conversion(const uint8_t* data, size_t size, bool at_once) {
    run_trace trace;
    ply_case c;
    if (std::string fault = prepare_case(data, size, &c); !fault.empty()) {
        trace.fault = fault;
        return trace;
    }
    converter.at_once = at_once;
    screen_clear();
    converter_run();
    trace.fault = finish_case(data, size, c);
    trace.fault += outcome_faults();
    const scratch_names& n = names();
    const std::string* files[] = {&n.wrl, &n.iv, &n.stl, &n.temp1, &n.temp2, &n.obj, &n.x3d, &n.ply_output};
    for (int i = 0; i < 8; ++i)
        if (!read_file(*files[i], &trace.files[i])) trace.files[i] = "absent";
    trace.folder = joined(scratch_files());
    trace.screen_cells.assign(reinterpret_cast<const char*>(screen.cells), 2u * screen.columns * screen.rows);
    trace.screen_cells += value_bytes(screen.cursor_column) + value_bytes(screen.cursor_row);
    trace.variables = fuzz_session_variables();
    trace.reports = std::to_string(reports) + " " + last_box;
    return trace;
}


// Position, end flag and print column of channels 12 to 15.
std::string channel_states() {
    std::string out;
    for (int32_t channel = 12; channel <= 15; ++channel) {
        const int32_t slot = channel_slot_of(channel);
        const handle_slot* s = slot < 0 ? nullptr : handle_slot_at(slot);
        out += s == nullptr ? std::string("closed")
                            : std::to_string(s->position) + (s->end_flag ? "e" : "-") + std::to_string(s->print_column);
        out += ' ';
    }
    return out;
}

run_trace traced_records(const uint8_t* body, size_t size, int64_t vertex_count, int64_t face_count, bool at_once) {
    run_trace trace;
    ply_case c;
    if (std::string fault = prepare_case(body, size, &c); !fault.empty()) {
        trace.fault = fault;
        return trace;
    }
    converter_state& s = converter;
    s.at_once = at_once;
    const scratch_names& n = names();
    auto text = [](const std::string& bytes) {
        return string_from_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    };
    // The channels as the converter has them when the body is read: the
    // text files begun, the STL file's header and count written. The texts
    // made here are released as a statement's would be.
    const int32_t mark = string_temporaries_height();
    channel_open(text(n.ply), mode_binary, 0, 0, 12, 0, false);
    channel_open(text(n.temp1), mode_output, 3, 0, 13, 0, false);
    channel_open(text(n.temp2), mode_output, 3, 0, 14, 0, false);
    channel_open(text(n.stl), mode_binary, 0, 0, 15, 0, false);
    channel_print(13, text("point ["), false, false, true);
    channel_print(14, text("point ["), false, false, true);
    uint8_t stl_start[84] = {};
    byte_region region;
    channel_put(15, 1, byte_region_make(stl_start, 84, &region), true);
    release_statement_temporaries(mark);
    if (error_is_pending()) {
        trace.fault = "the channels could not be opened; ";
        return trace;
    }
    s.read_position = 1;
    s.stl_position = 85;
    ply_layout_classic(&s.layout, static_cast<uint64_t>(vertex_count), static_cast<uint64_t>(face_count));
    s.vertex_count = vertex_count;
    s.face_total = face_count;
    s.face_count = static_cast<int32_t>(face_count);
    s.vertex_start = 1;
    s.face_start = 1 + 12 * static_cast<double>(vertex_count);
    s.ply_length = static_cast<int64_t>(size);
    s.facets_written = 0;
    s.body_fault.clear();

    ply_read_vertices();
    trace.variables = fuzz_session_variables() + channel_states();
    ply_read_faces();
    trace.variables += fuzz_session_variables() + channel_states();
    trace.fault = finish_case(body, size, c);
    const std::string* files[] = {&n.wrl, &n.iv, &n.stl, &n.temp1, &n.temp2, &n.obj, &n.x3d, &n.ply_output};
    for (int i = 0; i < 8; ++i)
        if (!read_file(*files[i], &trace.files[i])) trace.files[i] = "absent";
    trace.reports = std::to_string(reports) + " " + last_box;
    return trace;
}

// What differs between a run at once and one statement by statement.
std::string trace_differences(const run_trace& fast, const run_trace& stepwise) {
    std::string fault;
    if (!fast.fault.empty()) fault += "run at once: " + fast.fault;
    if (!stepwise.fault.empty()) fault += "run statement by statement: " + stepwise.fault;
    const char* file_names[] = {"VRML", "Inventor", "STL", "first temporary", "second temporary", "OBJ", "X3D", "PLY"};
    for (int i = 0; i < 8; ++i)
        if (fast.files[i] != stepwise.files[i]) fault += std::string("the ") + file_names[i] + " file differs; ";
    if (fast.folder != stepwise.folder) fault += "the files in the folder differ: " + fast.folder + "/ " + stepwise.folder + "; ";
    if (fast.screen_cells != stepwise.screen_cells) fault += "the screen differs; ";
    if (fast.variables != stepwise.variables) fault += "the variables differ; ";
    if (fast.reports != stepwise.reports)
        fault += "the error reports differ: " + fast.reports + " / " + stepwise.reports + "; ";
    return fault;
}

} // namespace

std::string fuzz_session_compare_at_once(const uint8_t* data, size_t size) {
    return trace_differences(traced_conversion(data, size, true), traced_conversion(data, size, false));
}

std::string fuzz_session_compare_records(const uint8_t* body, size_t size, int64_t vertex_count, int64_t face_count) {
    return trace_differences(traced_records(body, size, vertex_count, face_count, true),
                             traced_records(body, size, vertex_count, face_count, false));
}

std::string fuzz_session_read_header(const uint8_t* data, size_t size) {
    ply_case c;
    if (std::string fault = prepare_case(data, size, &c); !fault.empty()) return fault;
    converter_state& s = converter;
    string_assign(&s.input_name, string_from_bytes(names().ply.data(), static_cast<int32_t>(names().ply.size())));
    channel_open(&s.input_name, mode_binary, 0, 0, 12, 0, false);
    s.read_position = 1;
    s.header_line_number = 1;
    ply_read_header();
    const int32_t end = s.header_end;
    const double position = s.read_position;
    std::string fault = finish_case(data, size, c);
    if (reports != 0) fault += "the header phase raised a runtime error: " + last_box + "; ";
    if (end == header_reading) fault += "the header phase returned while still reading; ";
    if (!(position >= 1 && position <= static_cast<double>(size) + 1 && position == static_cast<int64_t>(position)))
        fault += "the header phase ended at position " + std::to_string(position) + " of a " +
                 std::to_string(size) + "-byte file; ";
    return fault;
}
