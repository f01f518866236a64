// The outputs under temporary names, put in place at the end of a
// conversion or discarded.
#include "converter/output_files.h"

#include <algorithm>
#include <string>

#include "converter/converter.h"
#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_layer.h"
#include "runtime/files/path_causes.h"
#include "runtime/files/temporary_files.h"

namespace {

struct output_file {
    std::string written; // the name it is written under
    std::string target;  // the file it replaces (links followed)
    bool in_place = false; // written under its own name: a device
    bool put = false;      // put in place
};

// By the writer's place in the table.
output_file outputs[output_writers_most];

std::string os_name(const byte_string* name) { return handle_os_name(name->bytes, name->length); }

output_file& output_of(const output_writer& writer) { return outputs[output_writers_place(writer)]; }

// The folder part of a name, with its slash ("" for the current folder).
std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// An output that cannot be positioned: the files are written at positions
// (the STL file's facet count last, over bytes 81 to 84), and what reaches
// a pipe or a terminal could not be taken back if the run then failed.
// Refused before any byte is written, naming the output and why.
void refuse_unpositionable(const output_writer& writer, const char* what) {
    const byte_string* name = writer.file_name();
    std::string cause(reinterpret_cast<const char*>(name->bytes), static_cast<size_t>(std::max(name->length, 0)));
    cause += std::string(" is ") + what + ", which cannot be positioned: the outputs are written at positions, " +
             "the STL file's facet count last, at byte 81";
    raise_error_because(error_path_file_access_error, cause);
}

} // namespace

void outputs_begin() {
    for (output_file& output : outputs) output = output_file{};
}

void output_open(const output_writer& writer) {
    if (error_is_pending()) return;
    output_file& output = output_of(writer);
    output = output_file{};
    byte_string* name = writer.file_name();
    const bool binary = writer.takes == output_takes_facets || writer.takes == output_takes_records;
    const int32_t mode = binary ? mode_binary : mode_output;
    const int32_t channel = writer.channel;

    std::string target;
    if (handle_status status = handle_link_target(os_name(name), &target); status != handle_ok) {
        channel_raise_open_error(status, os_name(name), path_writing);
        return;
    }
    handle_name_info info;
    const bool exists = handle_look_up(target, true, &info) == handle_ok;
    if (exists && info.kind != handle_kind_regular) {
        // A FIFO or a socket is refused without an open, which would wait
        // for a reader.
        if (info.stream) {
            refuse_unpositionable(writer, "a FIFO or a socket");
            return;
        }
        // A device (or a folder, which the open refuses): written in place
        // as any open there would, when it can be positioned.
        channel_open(name, mode, binary ? 0 : 3, 0, channel, 0, false);
        if (error_is_pending()) return;
        if (!channel_positionable(channel)) {
            channel_close_discarding(channel);
            refuse_unpositionable(writer, "a device");
            return;
        }
        output.in_place = true;
        return;
    }
    if (exists && !info.writable) {
        // A file its owner keeps from being written.
        raise_error_because(error_permission_denied, path_cause(handle_access_refused, os_name(name), path_writing));
        return;
    }
    output.target = target;
    channel_show_next_open_as(os_name(name)); // reports name the output, not its temporary file
    channel_open_temporary(folder_of(target) + "plyconv-XXXXXX-" + writer.name + ".tmp", mode, channel,
                           &output.written);
}

void output_discard(const output_writer& writer) {
    if (error_is_pending()) return;
    channel_close_discarding(writer.channel);
    output_file& output = output_of(writer);
    if (!output.written.empty() && temporary_listed(output.written)) temporary_remove(output.written);
    output = output_file{};
}

void outputs_put_in_place() {
    if (error_is_pending()) return;
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i)
        if (output_chosen.chosen[i]->close_line == 0) channel_close(output_chosen.chosen[i]->channel);
    if (error_is_pending()) return;
    // All together, one step that no ending signal splits. Under the hold
    // this thread takes none of the signals that end the program and an end
    // at once waits until the step is done. The renames are made only when
    // no end has been ordered before (by a signal, taken on any thread, or
    // the exit sequence): such a run puts nothing in place. Once all are in
    // place the run has converted, and its status 0 is settled: a signal
    // taken meanwhile by another thread, or after the hold (this thread's,
    // held back until then), still ends the program, but says nothing else
    // about the files.
    process_end_hold();
    // Relaxed: set by a signal handler or the exit sequence and polled; one
    // set just after this look is one that comes during the step.
    const bool end_ordered = run_state.stop_program.load(std::memory_order_relaxed) != 0;
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        output_file& output = output_of(*output_chosen.chosen[i]);
        if (end_ordered || error_is_pending()) break;
        if (output.in_place) {
            output.put = true;
            continue;
        }
        temporary_put_in_place(output.written, output.target);
        output.put = !error_is_pending();
    }
    if (outputs_in_place() == output_chosen.chosen_count) process_end_settle(converter_exit_converted);
    process_end_release();
}

int32_t outputs_in_place() {
    int32_t count = 0;
    for (const output_file& output : outputs) count += output.put ? 1 : 0;
    return count;
}

void outputs_discard() {
    if (error_is_pending()) return;
    channel_close_discarding(ply_input_channel);
    for (const output_writer* writer : output_writers()) channel_close_discarding(writer->channel);
    for (const output_file& output : outputs)
        if (!output.written.empty() && temporary_listed(output.written)) temporary_remove(output.written);
}

bool converter_same_file(byte_string* a, byte_string* b) {
    handle_name_info first, second;
    if (handle_look_up(os_name(a), true, &first) != handle_ok || handle_look_up(os_name(b), true, &second) != handle_ok)
        return false;
    return first.id == second.id;
}
