// The PLY header: read one byte at a time up to the line "end_header",
// checking the first two lines ("ply", then the binary little-endian format
// word at its fixed column) and handing every later line to the declared
// layout (ply_layout.h): elements, their counts and properties, comments. At
// the end marker the layout is finished and the vertex and face counts are
// taken from it.
//
// A header line is the run of bytes before a line feed (a carriage return
// stays in the line), trimmed of spaces at both ends before it is examined.
// When the file ends before an "end_header" line the phase stops there with
// the counts found so far; the count check then ends the run.
#include "converter/console_rows.h"
#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/output_writer.h"
#include "converter/phases.h"
#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "runtime/program/statement.h"
#include "runtime/strings/number_text.h"

namespace {

// Where line 2 holds its format word (1-based, length in bytes).
constexpr int32_t format_word_column = 8, format_word_length = 20;

// The most vertices a face's int32 corner index can name.
constexpr uint64_t most_vertices = uint64_t{1} << 31;

byte_string* text(const char* literal) { return string_from_text(literal); }

void ply_take_counts_so_far() {
    // The file ended inside the header: only the counts it declared so far.
    converter_state& s = converter;
    for (const ply_element& element : s.layout.elements) {
        if (element.name == "vertex") s.vertex_count = static_cast<int64_t>(element.count);
        if (element.name == "face") s.face_total = static_cast<int64_t>(element.count);
    }
}

} // namespace

void ply_read_header() {
    converter_state& s = converter;
    const statement_runner run;
    ply_layout_start(&s.layout);
    for (;;) {
        run(111, [&] {
            byte_region region;
            channel_get(ply_input_channel, round_to_integer(s.read_position),
                        byte_region_make(s.byte_buffer.storage, 1, &region), true);
            // A read past the end yields a zero byte, and a header that has
            // not ended by then never will. A read that fails (the input
            // could not be opened, say) would fail again at every following
            // byte: the error is reported once and the header phase stops.
            if (error_is_pending())
                s.header_end = header_unreadable;
            else if (channel_at_end(ply_input_channel) != 0)
                s.header_end = s.read_position == 1 ? header_file_empty : header_without_end_marker;
            if (s.header_end == header_without_end_marker) ply_take_counts_so_far();
        });
        if (s.header_end != header_reading) return;
        run(112, [&] { s.read_position = extended(s.read_position) + 1; });
        run(113, [&] { string_assign(&s.current_text, s.byte_buffer.str()); });
        run(114, [&] { s.byte_code = static_cast<float>(string_first_code(&s.current_text)); });
        if (run(115, [&] { return s.byte_code != 10; })) {
            run(151, [&] { string_assign(&s.header_text, string_concat(&s.header_text, &s.current_text)); });
            if (s.header_text.length > header_longest_line) {
                s.header_end = header_line_too_long;
                return;
            }
            continue;
        }
        // A carriage return before the line feed ends the line with it.
        run(116, [&] {
            byte_string* line = &s.header_text;
            if (line->length > 0 && line->bytes[line->length - 1] == 13) line = string_left(line, line->length - 1);
            string_assign(&s.header_text, string_trim_left(string_trim_right(line)));
        });
        if (run(117, [&] { return string_equal(&s.header_text, text("end_header")) != 0; })) {
            s.header_end = header_end_marker;
            run(152, [] { ply_take_counts(); });
            return;
        }

        if (run(118, [&] { return s.header_line_number == 1; })) {
            if (run(119, [&] { return string_not_equal(&s.header_text, text("ply")) != 0; })) {
                run(120, [] { converter_print_row("Can not read this type of file"); });
                run(121, [] { converter_print_row("Header does not have 'ply' as 1st line"); });
            }
        }

        if (run(124, [&] { return s.header_line_number == 2; })) {
            run(125, [&] {
                string_assign(&s.token_a, string_mid(&s.header_text, format_word_column, format_word_length, true));
            });
            if (run(126, [&] { return string_not_equal(&s.token_a, text("binary_little_endian")) != 0; })) {
                run(127, [] { converter_print_row("This program only reads little endian binary 'ply' files"); });
                run(128, [] { converter_print_row("This file is of type:"); });
                run(129, [&] { converter_print_row({converter_without_bell_bytes(&s.header_text)}); });
                s.header_end = header_wrong_format;
                return;
            }
        }

        // Every line after the format line declares the body: elements,
        // their properties, comments.
        if (run(133, [&] { return s.header_line_number > 2; })) {
            run(134, [&] {
                ply_layout_take_line(&s.layout,
                                     std::string_view(reinterpret_cast<const char*>(s.header_text.bytes),
                                                      static_cast<size_t>(s.header_text.length)),
                                     static_cast<int64_t>(s.header_line_number));
            });
        }

        run(148, [&] { string_assign(&s.header_text, text("")); });
        run(149, [&] { s.header_line_number = extended(s.header_line_number) + 1; });
    }
}


void ply_take_counts() {
    converter_state& s = converter;
    ply_layout_finish(&s.layout);
    if (!s.layout.fault.empty()) return;
    if (s.layout.vertex_element >= 0) {
        const uint64_t count = ply_vertices(s.layout).count;
        if (count > most_vertices) {
            s.layout.fault = "Element vertex count is too large: " + std::to_string(count) + " (at most " +
                             std::to_string(most_vertices) + ")";
            return;
        }
        s.vertex_count = static_cast<int64_t>(count);
    }
    if (s.layout.face_element >= 0) {
        const uint64_t count = ply_face(s.layout).count;
        s.face_total = static_cast<int64_t>(count);
        // The low 32 bits: the count the STL file is first given.
        s.face_count = static_cast<int32_t>(static_cast<uint32_t>(count));
    }
}

void ply_print_header_fault() {
    if (!converter.layout.fault.empty()) {
        // The row may quote bytes of the file.
        const std::string& row = converter.layout.fault;
        converter_print_row({converter_without_bell_bytes(string_from_bytes(row.data(), static_cast<int32_t>(row.size())))});
    }
    switch (converter.header_end) {
    case header_file_empty:
        converter_print_row("The PLY file is empty");
        break;
    case header_without_end_marker:
        converter_print_row("Header has no 'end_header' line before the end of the file");
        break;
    case header_line_too_long:
        converter_print_row("Header line longer than 65536 bytes");
        break;
    case header_unreadable:
        converter_print_row("The PLY file could not be read");
        break;
    default:
        break;
    }
}
