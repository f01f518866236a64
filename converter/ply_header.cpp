// The PLY header: read one byte at a time up to the line "end_header",
// checking the first two lines and taking the vertex and face counts from
// fixed columns of the element lines. Nothing else of the header is read;
// the body layout is fixed.
//
// A header line is the run of bytes before a line feed (a carriage return
// stays in the line), trimmed of spaces at both ends before it is examined.
// When the file ends before an "end_header" line the phase stops there with
// the counts found so far; the count check then ends the run.
#include "converter/console_rows.h"
#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/phases.h"
#include "runtime/control/errors.h"
#include "runtime/control/statement.h"
#include "runtime/files/channels.h"
#include "runtime/strings/number_text.h"

namespace {

// Columns of the trimmed lines (1-based, lengths in bytes).
constexpr int32_t format_word_column = 8, format_word_length = 20;
constexpr int32_t keyword_column = 1, keyword_length = 7;
constexpr int32_t vertex_name_column = 9, vertex_name_length = 6;
constexpr int32_t face_name_column = 9, face_name_length = 4;
constexpr int32_t vertex_count_column = 16;
constexpr int32_t face_count_column = 14;

byte_string* text(const char* literal) { return string_from_text(literal); }

// A line of the file as echoed on the screen. Printing byte 7 pauses the
// program for 250 ms and leaves no mark, so a line of such bytes would hold
// the program for minutes without showing anything: the echo leaves them out.
byte_string* without_bell_bytes(byte_string* line) {
    byte_string* echo = string_new(line->length, true);
    int32_t kept = 0;
    for (int32_t i = 0; i < line->length; ++i)
        if (line->bytes[i] != 7) echo->bytes[kept++] = line->bytes[i];
    return string_left(echo, kept);
}

} // namespace

void ply_read_header() {
    converter_state& s = converter;
    const statement_runner run;
    for (;;) {
        run(111, [&] {
            byte_region region;
            channel_get(12, round_to_integer(s.read_position), byte_region_make(s.byte_buffer.storage, 1, &region),
                        true);
            // A read past the end yields a zero byte, and a header that has
            // not ended by then never will. A read that fails (the input
            // could not be opened, say) would fail again at every following
            // byte: the error is reported once and the header phase stops.
            if (error_is_pending())
                s.header_end = header_unreadable;
            else if (channel_at_end(12) != 0)
                s.header_end = s.read_position == 1 ? header_file_empty : header_without_end_marker;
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
        run(116, [&] { string_assign(&s.header_text, string_trim_left(string_trim_right(&s.header_text))); });
        if (run(117, [&] { return string_equal(&s.header_text, text("end_header")) != 0; })) {
            s.header_end = header_end_marker;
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
                run(129, [&] { converter_print_row({without_bell_bytes(&s.header_text)}); });
                s.header_end = header_wrong_format;
                return;
            }
        }

        if (run(133, [&] { return s.header_text.length > 13 && s.header_line_number > 3; })) {
            run(134, [&] { string_assign(&s.token_a, string_mid(&s.header_text, keyword_column, keyword_length, true)); });
            run(135, [&] {
                string_assign(&s.token_b, string_mid(&s.header_text, vertex_name_column, vertex_name_length, true));
            });
            run(136, [&] {
                string_assign(&s.token_c, string_mid(&s.header_text, face_name_column, face_name_length, true));
            });
            if (run(137, [&] { return string_equal(&s.token_a, text("element")) != 0; })) {
                if (run(138, [&] { return string_equal(&s.token_b, text("vertex")) != 0; })) {
                    run(139, [&] {
                        string_assign(&s.token_c, string_mid(&s.header_text, vertex_count_column,
                                                             s.header_text.length - (vertex_count_column - 1), true));
                    });
                    // Rounded to the nearest float32 when stored.
                    run(140, [&] { s.vertex_count = static_cast<float>(text_to_number(&s.token_c)); });
                }
                // On a vertex line token_c now holds the count text, which
                // is never "face".
                if (run(142, [&] { return string_equal(&s.token_c, text("face")) != 0; })) {
                    run(143, [&] {
                        string_assign(&s.token_c, string_mid(&s.header_text, face_count_column,
                                                             s.header_text.length - (face_count_column - 1), true));
                    });
                    // The low 32 bits of the rounded count: from 2^31 up the
                    // count turns negative and no face is read.
                    run(144, [&] {
                        s.face_count = static_cast<int32_t>(
                            static_cast<uint32_t>(static_cast<uint64_t>(round_to_integer(text_to_number(&s.token_c)))));
                    });
                }
            }
        }

        run(148, [&] { string_assign(&s.header_text, text("")); });
        run(149, [&] { s.header_line_number = extended(s.header_line_number) + 1; });
    }
}

void ply_print_header_fault() {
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
