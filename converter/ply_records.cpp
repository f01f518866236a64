// The PLY body: the vertex records, then the lists of colours and normals
// (each a pass over the records of its element), then the face records,
// each where the header's layout puts it. Every record becomes one text
// line on every text writer; every face of three or more corners becomes
// its STL facets.
//
// Before the body is read, the elements in front of the vertex and face
// records are skipped by their declared sizes, and the file must be long
// enough for every vertex record and for the smallest face records the
// header promises. A face whose index list runs past the end of the file, or
// whose corner names no vertex, stops the conversion with a row that says so,
// and so does a file that no longer holds every record once they are read
// (cut by another program meanwhile).
#include <algorithm>
#include <string>

#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/output_writer.h"
#include "converter/phases.h"
#include "converter/record_extras_steps.h"
#include "converter/record_face_steps.h"
#include "converter/record_io_channels.h"
#include "converter/record_io_held.h"
#include "converter/record_pieces.h"
#include "converter/record_runs.h"
#include "converter/record_vertex_steps.h"
#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "runtime/program/statement.h"
#include "runtime/strings/number_text.h"

namespace {

// Whether the records may be taken with their bytes in memory: the
// statements are then run without one channel operation each.
bool records_in_memory() {
    // Relaxed: an event set meanwhile is seen at the next statement end.
    return converter.at_once && run_state.event_pending.load(std::memory_order_relaxed) == 0 && !error_is_pending();
}

void count_records_done(int64_t records) {
    // Relaxed: only a progress display reads it.
    converter_progress.records_done.fetch_add(records, std::memory_order_relaxed);
}

// Records in memory, up to `most`, until a statement end meets an event or
// the body faults. Everything the statements call that can be is put inline
// here: the statements are many and small.
template <class Record>
[[gnu::flatten]] int64_t take_records_held(int64_t most, Record& record) {
    converter_state& s = converter;
    int64_t taken = 0;
    record_io_held io;
    while (taken < most) {
        record(io);
        ++taken;
        if (io.saw_event() || !s.body_fault.empty()) break;
    }
    return taken;
}

// Runs `record` for up to `most` records: in memory while nothing waits,
// else one through the channels. Returns the records done (at least one),
// stopping early when a statement end met an event or the body faulted.
template <class Record>
int64_t take_records(int64_t most, Record&& record) {
    converter_state& s = converter;
    int64_t taken = 0;
    if (records_in_memory()) {
        taken = take_records_held(record_batch_most(most), record);
    } else {
        record_io_channels io;
        record(io);
        taken = 1;
    }
    count_records_done(taken);
    return s.body_fault.empty() ? taken : most;
}

// The smallest record of an element: its scalars and the count of each list.
int64_t smallest_record(const ply_element& element) {
    int64_t bytes = 0;
    for (const ply_property& property : element.properties)
        bytes += ply_type_size(property.is_list ? property.count_type : property.type);
    return bytes;
}

// The position after all records of an element that starts at position, or
// -1 when the file ends inside them. An element of lists is walked record by
// record, its list counts read.
long double element_end(const ply_element& element, long double position) {
    converter_state& s = converter;
    const long double length = static_cast<long double>(s.ply_length);
    if (!element.has_list) {
        const long double end = position + static_cast<long double>(element.count) * element.record_bytes;
        return end > length + 1 ? -1 : end;
    }
    if (position + static_cast<long double>(element.count) * smallest_record(element) > length + 1) return -1;
    const int32_t properties = static_cast<int32_t>(element.properties.size());
    const record_io_channels io;
    for (uint64_t r = 0; r < element.count; ++r) {
        // A list count read past the file's end is 0: the record then ends
        // past it, and the walk stops there.
        position = record_skip_properties(io, element, 0, properties, static_cast<double>(position));
        if (error_is_pending() || position > length + 1) return -1;
    }
    return position;
}

std::string too_large(const ply_element& element) {
    return "Element " + element.name + " count is too large for the file: " + std::to_string(element.count);
}

} // namespace

bool ply_map_body() {
    converter_state& s = converter;
    const ply_layout& layout = s.layout;
    s.ply_length = channel_length(ply_input_channel);
    if (s.ply_length < 0) {
        s.body_fault = "The PLY file's length cannot be told";
        return false;
    }
    long double position = s.read_position;
    bool vertex_found = false, face_found = false;
    for (int32_t e = 0; e < static_cast<int32_t>(layout.elements.size()) && !(vertex_found && face_found); ++e) {
        const ply_element& element = layout.elements[e];
        if (e == layout.vertex_element) {
            s.vertex_start = static_cast<double>(position);
            vertex_found = true;
        } else if (e == layout.face_element) {
            s.face_start = static_cast<double>(position);
            face_found = true;
            // The face records are read in turn; only the smallest they can
            // be is known before.
            if (position + static_cast<long double>(element.count) * smallest_record(element) >
                static_cast<long double>(s.ply_length) + 1) {
                s.body_fault = too_large(element);
                return false;
            }
            if (!vertex_found) {
                // Faces before vertices: walked to find where the vertices start.
                position = element_end(element, position);
                if (position < 0) {
                    s.body_fault = too_large(element);
                    return false;
                }
            }
            continue;
        }
        const long double end = element_end(element, position);
        if (end < 0) {
            s.body_fault = too_large(element);
            return false;
        }
        position = end;
    }
    s.extras = record_extras_find(layout);
    // Relaxed: only a progress display reads it.
    converter_progress.records_promised.store(s.vertex_count + s.face_total + record_extras_records(layout, s.extras),
                                              std::memory_order_relaxed);
    return true;
}

void ply_read_vertices() {
    converter_state& s = converter;
    const statement_runner run;
    run(193, [&] { s.read_position = s.vertex_start; });
    run(194, [&] { s.first_vertex_position = s.read_position; });
    counted_loop_up_taking(run, 196, s.vertex_counter, static_cast<long double>(s.vertex_count),
                           [&](int64_t passes_left) {
                               return take_records(passes_left, [](auto& io) { record_vertex_steps(io); });
                           });
}

void ply_read_extra_lists() {
    converter_state& s = converter;
    const statement_runner run;
    for (int32_t i = 0; i < s.extras.count; ++i) {
        const record_extra_fields& list = s.extras.lists[i];
        const bool vertices = list.element == s.layout.vertex_element;
        s.extra_list = list.list;
        output_writers_run_list(&output_writer::write_list_start, list.list);
        run(436, [&] { s.read_position = vertices ? s.vertex_start : s.face_start; });
        counted_loop_up_taking(run, 437, s.extra_counter,
                               static_cast<long double>(vertices ? s.vertex_count : s.face_total),
                               [&](int64_t passes_left) {
                                   return take_records(passes_left, [&](auto& io) { record_extra_steps(io, list); });
                               });
        output_writers_run_list(&output_writer::write_list_end, list.list);
    }
}

void ply_read_faces() {
    converter_state& s = converter;
    const statement_runner run;
    run(227, [&] { s.read_position = s.face_start; });
    s.face_number = 0;
    counted_loop_up_taking(run, 228, s.face_counter, static_cast<long double>(s.face_total),
                           [&](int64_t passes_left) {
                               return take_records(passes_left, [&](auto& io) {
                                   s.face_number += 1;
                                   record_face_steps(io);
                               });
                           });
}

void ply_check_body_end() {
    // The face records ended at the byte before the read position: a file
    // that ends before it holds less than the header promises.
    converter_state& s = converter;
    s.body_ended_early = extended(s.read_position) - 1 > static_cast<long double>(s.ply_length);
    if (s.body_ended_early) {
        s.body_fault = "File ends inside the face records";
        return;
    }
    // The file as it is now. A read past a file's end gives zeros, as a
    // file shorter than its header promises gives them; so a file cut while
    // its records were read (by another program) would convert, its records
    // past the cut read as zeros, into meshes that have lost their faces.
    // The records read all lie before the last byte of the vertices or of
    // the faces, whichever comes later: a file that no longer reaches that
    // byte was cut meanwhile. A file that has grown meanwhile still holds
    // every record where it was.
    const long double vertex_end =
        extended(s.vertex_start) - 1 + static_cast<long double>(s.vertex_count) * ply_vertices(s.layout).record_bytes;
    const long double body_end = std::max(vertex_end, extended(s.read_position) - 1);
    const int64_t length_now = channel_length_now(ply_input_channel);
    if (length_now < 0) {
        s.body_fault = "The PLY file's length cannot be told";
    } else if (static_cast<long double>(length_now) < body_end) {
        s.body_fault = "PLY file cut while it was read: " +
                       std::string(reinterpret_cast<const char*>(s.input_name.bytes),
                                   static_cast<size_t>(std::max(s.input_name.length, 0))) +
                       " now ends at byte " + std::to_string(length_now);
    }
}
