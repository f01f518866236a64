// The outputs under temporary names, put in place at the end of a
// conversion or discarded.
#include "converter/output_files.h"

#include <string>

#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channels.h"
#include "runtime/files/temporary_files.h"

namespace {

struct output_file {
    std::string written; // the name it is written under
    std::string target;  // the file it replaces (links followed)
    bool in_place = false; // written under its own name: not a regular file
    bool put = false;      // put in place
};

// By the writer's place in output_writers.
output_file outputs[output_writers_count];

std::string os_name(const byte_string* name) { return handle_os_name(name->bytes, name->length); }

output_file& output_of(const output_writer& writer) {
    int32_t place = 0;
    while (output_writers[place] != &writer) ++place;
    return outputs[place];
}

// The folder part of a name, with its slash ("" for the current folder).
std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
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
    const bool binary = writer.takes == output_takes_facets;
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
        // A device, a FIFO (or a folder, which the open refuses): written
        // in place as any open there would.
        output.in_place = true;
        channel_open(name, mode, binary ? 0 : 3, 0, channel, 0, false);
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

void outputs_put_in_place() {
    if (error_is_pending()) return;
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i)
        if (output_chosen.chosen[i]->close_line == 0) channel_close(output_chosen.chosen[i]->channel);
    if (error_is_pending()) return;
    // All together: an end at once waits until all are in place.
    process_end_hold();
    for (int32_t i = 0; i < output_chosen.chosen_count; ++i) {
        output_file& output = output_of(*output_chosen.chosen[i]);
        if (error_is_pending()) break;
        if (output.in_place) {
            output.put = true;
            continue;
        }
        temporary_put_in_place(output.written, output.target);
        output.put = !error_is_pending();
    }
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
    for (const output_writer* writer : output_writers) channel_close_discarding(writer->channel);
    for (const output_file& output : outputs)
        if (!output.written.empty() && temporary_listed(output.written)) temporary_remove(output.written);
}

bool converter_same_file(byte_string* a, byte_string* b) {
    handle_name_info first, second;
    if (handle_look_up(os_name(a), true, &first) != handle_ok || handle_look_up(os_name(b), true, &second) != handle_ok)
        return false;
    return first.id == second.id;
}
