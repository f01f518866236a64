// The PLY body: vertex records of three float32 coordinates (12 bytes), then
// face records of a corner count byte and that many int32 vertex indices.
// Every record becomes one text line in both temporary files; every face
// also becomes one STL facet.
//
// Before the body is read, the file must hold all vertex records and at
// least one byte per face record: a header that promises more is refused.
// A body that still ends inside the face records reads zeros from there on,
// and the end of the run says so.
#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/facet_math.h"
#include "converter/records_at_once.h"
#include "converter/phases.h"
#include "converter/vertex_line.h"
#include "runtime/control/errors.h"
#include "runtime/control/statement.h"
#include "runtime/files/channels.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/template_format.h"

namespace {

// Beyond this many bytes no file can hold the records: the check needs no
// read (and the position stays far inside the 64-bit range).
constexpr long double most_body_bytes = 4611686018427387904.0L; // 2^62

// Reads 4 bytes at the read position into transfer_value.
void read_value() {
    converter_state& s = converter;
    byte_region region;
    channel_get(12, round_to_integer(s.read_position), byte_region_make(&s.transfer_value, 4, &region), true);
}

// Whether the byte at a 1-based position of the PLY file exists.
bool byte_exists(long double position) {
    converter_state& s = converter;
    byte_region region;
    channel_get(12, round_to_integer(position), byte_region_make(&s.probe_byte, 1, &region), true);
    return !error_is_pending() && channel_at_end(12) == 0;
}

// The vertex line of the last vertex, printed on one channel. When the
// formatting stops with a runtime error (a coordinate that is not a finite
// number), the text made so far is printed without a line end, the error set
// aside during that print.
void print_vertex_line(int32_t channel) {
    converter_state& s = converter;
    byte_string* output = string_new(0, false);
    byte_string* template_text = string_new(0, false);
    string_assign(template_text, string_from_text(vertex_template));
    int32_t position = 0;
    for (float value : {s.vertex_x, s.vertex_y, s.vertex_z}) {
        if (error_is_pending()) break;
        position = format_float32_with_template(template_text, value, position, output);
    }
    if (error_is_pending()) {
        const int32_t held = error_state.error_pending;
        error_state.error_pending = 0;
        channel_print(channel, output, false, false, false);
        // The first error of the statement wins over one of this print.
        error_state.error_pending = held;
    } else {
        channel_print(channel, output, false, false, true);
    }
    string_release(output);
    string_release(template_text);
}

// One corner of the current face on one channel: the index as a number item
// (its text and one space), then ", ".
void print_corner(int32_t channel) {
    channel_print(channel, number_text_int32(converter.corner_index), true, false, false);
    channel_print(channel, string_from_text(", "), false, false, false);
}

void count_records_done(int64_t records) {
    // Relaxed: only a progress display reads it.
    converter_progress.records_done.fetch_add(records, std::memory_order_relaxed);
}

} // namespace

bool ply_records_fit() {
    converter_state& s = converter;
    const long double vertices = static_cast<long double>(counted_loop_passes(s.vertex_count));
    const long double faces = static_cast<long double>(counted_loop_passes(s.face_count));
    const long double needed = vertices * vertex_record_bytes + faces;
    if (needed > most_body_bytes) return false;
    // Relaxed: only a progress display reads it.
    converter_progress.records_promised.store(static_cast<int64_t>(vertices + faces), std::memory_order_relaxed);
    if (needed == 0) return true;
    return byte_exists(extended(s.read_position) + needed - 1);
}

void ply_read_vertices() {
    converter_state& s = converter;
    const statement_runner run;
    run(194, [&] { s.first_vertex_position = s.read_position; });
    counted_loop_up_taking(run, 196, s.vertex_counter, s.vertex_count, [&](int64_t passes_left) {
        if (const int64_t taken = vertex_records_at_once(passes_left); taken > 0) {
            count_records_done(taken);
            return taken;
        }
        // The next record needs its statements, one by one.
        run(197, [] { read_value(); });
        run(198, [&] { s.vertex_x = s.transfer_value; });
        run(199, [&] { s.read_position = extended(s.read_position) + 4; });
        run(200, [] { read_value(); });
        run(201, [&] { s.vertex_y = s.transfer_value; });
        run(202, [&] { s.read_position = extended(s.read_position) + 4; });
        run(203, [] { read_value(); });
        run(204, [&] { s.vertex_z = s.transfer_value; });
        run(205, [&] { s.read_position = extended(s.read_position) + 4; });
        run(206, [] { print_vertex_line(13); });
        run(207, [] { print_vertex_line(14); });
        count_records_done(1);
        return int64_t{1};
    });
}

void ply_read_faces() {
    converter_state& s = converter;
    const statement_runner run;
    counted_loop_up_taking(run, 228, s.face_counter, s.face_count, [&](int64_t passes_left) {
        if (const int64_t taken = face_records_at_once(passes_left); taken > 0) {
            count_records_done(taken);
            return taken;
        }
        // The next record needs its statements, one by one.
        run(229, [&] {
            byte_region region;
            channel_get(12, round_to_integer(s.read_position), byte_region_make(s.byte_buffer.storage, 1, &region),
                        true);
        });
        run(230, [&] { s.read_position = extended(s.read_position) + 1; });
        run(231, [&] { string_assign(&s.count_text, s.byte_buffer.str()); });
        run(232, [&] { s.corner_count = static_cast<float>(string_first_code(&s.count_text)); });
        counted_loop_up(run, 234, s.corner_counter, s.corner_count, [&] {
            run(235, [&] {
                byte_region region;
                channel_get(12, round_to_integer(s.read_position), byte_region_make(&s.corner_index, 4, &region),
                            true);
            });
            run(236, [&] { s.read_position = extended(s.read_position) + 4; });
            run(237, [] { print_corner(13); });
            run(238, [] { print_corner(14); });
            run(239, [&] { if (s.corner_counter == 1) s.corner_vertex_1 = facet_corner_vertex(s.corner_index); });
            run(240, [&] { if (s.corner_counter == 2) s.corner_vertex_2 = facet_corner_vertex(s.corner_index); });
            run(241, [&] { if (s.corner_counter == 3) s.corner_vertex_3 = facet_corner_vertex(s.corner_index); });
        });
        run(243, [] { channel_print(13, string_from_text("-1,"), false, false, true); });
        run(244, [] { channel_print(14, string_from_text("-1,"), false, false, true); });
        stl_write_facet();
        count_records_done(1);
        return int64_t{1};
    });
}

void ply_check_body_end() {
    // The face records ended at the byte before the read position; the
    // vertex records were checked to fit before the body was read.
    converter_state& s = converter;
    s.body_ended_early = !byte_exists(extended(s.read_position) - 1);
}
