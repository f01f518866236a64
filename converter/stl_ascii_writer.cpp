// The ASCII STL file on channel 17, written to OUTBASE.stl in place of the
// binary one (--formats stla): "solid", every facet as its lines (its
// normal, its three corners), "endsolid". The facets are those of the
// binary STL file, made by the same statements (record_facet_steps.h); each value
// is written as the shortest text that reads back as the same float32.
#include <charconv>
#include <cstring>

#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "runtime/files/channels.h"
#include "runtime/program/statement.h"

namespace {

constexpr int32_t channel = 17;

void print_text(const char* text) { channel_print(channel, string_from_text(text), false, false, false); }

// 462: the start of the solid.
void write_start() {
    const statement_runner run;
    run(462, [] { print_text("solid plyconv\n"); });
}

// 463: the end of the solid, after the last facet.
void write_body_end() {
    const statement_runner run;
    run(463, [] { print_text("endsolid plyconv\n"); });
}

// A literal into text at n.
int32_t put(char* text, int32_t n, const char* literal) {
    const size_t length = std::strlen(literal);
    std::memcpy(text + n, literal, length);
    return n + static_cast<int32_t>(length);
}

// Three values, each after a space, the shortest text of its float32.
int32_t put_values(char* text, int32_t n, const float* values) {
    for (int32_t k = 0; k < 3; ++k) {
        text[n++] = ' ';
        n = static_cast<int32_t>(std::to_chars(text + n, text + output_facet_text_most, values[k]).ptr - text);
    }
    return n;
}

// One facet: its normal (values 1-3) and its corners (4-12).
int32_t facet_text(const float* values, char* text) {
    int32_t n = put(text, 0, "facet normal");
    n = put_values(text, n, values + 1);
    n = put(text, n, "\n outer loop\n");
    for (int32_t corner = 0; corner < 3; ++corner) {
        n = put(text, n, "  vertex");
        n = put_values(text, n, values + 4 + 3 * corner);
        text[n++] = '\n';
    }
    return put(text, n, " endloop\nendfacet\n");
}

} // namespace

const output_writer stl_ascii_writer = {
    .name = "stla",
    .extension = ".stl",
    .by_default = false,
    .channel = channel,
    .takes = output_takes_facet_lines,
    .lines_clean = false,
    .open_line = 460,
    .close_line = 461,
    .vertex_line_line = 0,
    .corner_line = 0,
    .face_end_line = 0,
    // The STL file's name, made for the binary format.
    .file_name = [] { return &converter.stl_name; },
    .file_name_line = 0,
    .write_start = write_start,
    .write_head = nullptr,
    .write_vertices_end = nullptr,
    .write_faces_start = nullptr,
    .write_body_end = write_body_end,
    .write_list_start = nullptr,
    .write_list_end = nullptr,
    .list_entry_line = 0,
    .facet_line = 464,
    .facet_text = facet_text,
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
