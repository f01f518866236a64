// The record lines of the writers that make their own, and the facets of a
// writer of facet lines, printed on their channels.
#include "converter/record_own_lines.h"

#include "converter/converter_state.h"
#include "runtime/files/channels.h"
#include "runtime/strings/byte_string.h"

namespace {

// A negative length means the writer made no text, so nothing is printed; otherwise the first
// length bytes go on the writer's channel, with a line end only where end_line asks for one.
void print_own(const output_writer& writer, int32_t length, const char* text, bool end_line) {
    if (length < 0) return;
    channel_print(writer.channel, string_from_bytes(text, length), false, false, end_line);
}

} // namespace

void record_print_own_vertex_line(const output_writer& writer) {
    // A writer with put_vertex set puts its own records; only writers without it make text here.
    if (writer.put_vertex != nullptr) return writer.put_vertex();
    char text[output_line_text_most];
    print_own(writer, writer.vertex_text(text), text, true);
}

void record_print_own_corner(const output_writer& writer, int32_t index) {
    if (writer.put_vertex != nullptr) return writer.put_corner(index);
    char text[output_line_text_most];
    // A corner is printed with no line end, so a face's corners stay on one line until the face
    // end closes it.
    print_own(writer, writer.corner_text(index, text), text, false);
}

void record_print_own_face_end(const output_writer& writer) {
    if (writer.put_vertex != nullptr) return writer.put_face_end();
    char text[output_line_text_most];
    print_own(writer, writer.face_end_text(text), text, true);
}

void record_print_own_extra_line(const output_writer& writer) {
    if (writer.put_vertex != nullptr) return writer.put_list_entry(converter.extra_list);
    char text[output_line_text_most];
    print_own(writer, writer.list_entry_text(converter.extra_list, text), text, true);
}

void record_print_facet() {
    // output_chosen.facets must be set before this is called.
    const output_writer& writer = *output_chosen.facets;
    char text[output_facet_text_most];
    const int32_t length = writer.facet_text(converter.facet_values, text);
    // The length is not checked here, and no line end is added: any line breaks come from the
    // writer's own text.
    channel_print(writer.channel, string_from_bytes(text, length), false, false, false);
}
