// A format defined here alone, for the test that a new output is one file
// and one row: the points and faces as the text writers take them, framed
// by lines of its own, written to OUTBASE.pts on a channel of its own. It
// adds itself to the table when the program starts; plyconv built with this
// file (tests_plyconv_with_points) takes it through --formats like any
// other format.
#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "converter/text_lines.h"
#include "runtime/program/statement.h"

namespace {

constexpr int32_t channel = 16;

byte_string points_name; // OUTBASE.pts

void print_line(const char* line) { text_print_line(channel, line); }

void write_head() {
    const statement_runner run;
    run(901, [] { print_line("POINTS"); });
}

void write_vertices_end() {
    const statement_runner run;
    run(902, [] { print_line("END POINTS"); });
}

void write_faces_start() {
    const statement_runner run;
    run(903, [] { print_line("FACES"); });
}

void write_body_end() {
    const statement_runner run;
    run(904, [] { print_line("END FACES"); });
}

const output_writer points_writer = {
    .name = "pts",
    .extension = ".pts",
    .by_default = false,
    .channel = channel,
    .takes = output_takes_text_lines,
    .lines_clean = false,
    .open_line = 905,
    .close_line = 906,
    .vertex_line_line = 907,
    .corner_line = 908,
    .face_end_line = 909,
    .file_name = [] { return &points_name; },
    .file_name_line = 910,
    .write_start = nullptr,
    .write_head = write_head,
    .write_vertices_end = write_vertices_end,
    .write_faces_start = write_faces_start,
    .write_body_end = write_body_end,
    .write_list_start = nullptr,
    .write_list_end = nullptr,
    .list_entry_line = 0,
    .facet_line = 0,
    .facet_text = nullptr,
    .vertex_text = nullptr,
    .corner_text = nullptr,
    .face_end_text = nullptr,
    .list_entry_text = nullptr,
    .put_vertex = nullptr,
    .put_corner = nullptr,
    .put_face_end = nullptr,
    .put_list_entry = nullptr,
    .record_reads_ply = nullptr,
    .face_bytes_at = nullptr,
};

const bool added = output_writers_add(&points_writer);

} // namespace
