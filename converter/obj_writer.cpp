// The Wavefront OBJ file on channel 18 (--formats obj): a "v x y z" line per
// vertex, a "vn" line per vertex normal where the file has normals, and an
// "f" line per face with its corners' 1-based indices, polygons whole (with
// normals, each corner "i//i"). Coordinates and normals are written as the
// shortest text that reads back as the same float32. The writer makes its
// own record lines.
//
// Where the vertices have colours, each "v" line carries its vertex's
// colour after the coordinates ("v x y z r g b", each component 0..1, as the
// colour lists take it), as MeshLab and Blender read it. The "v" lines are
// written in the vertex pass, before the pass over the colours, so the
// colour of each vertex is read from its record as its line is made (the
// record is the one just read, at record_position). The colours of faces
// have no place in OBJ and are left out, and so are the colours of a vertex
// element with a list property, whose values have no fixed offsets.
#include <charconv>
#include <cstring>

#include "converter/converter_state.h"
#include "converter/float_text.h"
#include "converter/output_writer.h"
#include "converter/record_extras.h"
#include "converter/text_lines.h"
#include "runtime/files/channels.h"
#include "runtime/program/statement.h"
#include "runtime/strings/number_text.h"

namespace {

constexpr int32_t channel = 18;

byte_string obj_name; // OUTBASE.obj

void print_line(const char* line) { text_print_line(channel, line); }

// 477: the comment that opens the file.
void write_head() {
    const statement_runner run;
    run(477, [] { print_line("# Wavefront OBJ written by plyconv"); });
}

// The lists: the normals need no lines around them; the colours have none.
void write_list_part(output_list) {}

// Whether the conversion writes the normals (the faces then name them).
bool with_normals() {
    const record_extras& extras = converter.extras;
    for (int32_t i = 0; i < extras.count; ++i)
        if (extras.lists[i].list == output_list_normals) return true;
    return false;
}

int32_t put_float(char* text, int32_t n, float value) {
    return static_cast<int32_t>(std::to_chars(text + n, text + output_line_text_most, value).ptr - text);
}

// The word, a space and the three values (their text shared with the X3D
// lines, float_text.h).
int32_t put_three(char* text, int32_t n, const char* word, float x, float y, float z) {
    const size_t length = std::strlen(word);
    std::memcpy(text + n, word, length);
    n += static_cast<int32_t>(length);
    text[n++] = ' ';
    return n + float_text_three(x, y, z, text + n);
}

// The list of the vertices' colours where their values lie at fixed
// offsets in the records, or nullptr.
const record_extra_fields* vertex_colours() {
    const record_extras& extras = converter.extras;
    for (int32_t i = 0; i < extras.count; ++i)
        if (extras.lists[i].list == output_list_vertex_colours && extras.lists[i].offset[0] >= 0)
            return &extras.lists[i];
    return nullptr;
}

int32_t vertex_text(char* text) {
    const converter_state& s = converter;
    int32_t n = put_three(text, 0, "v", s.vertex_x, s.vertex_y, s.vertex_z);
    const record_extra_fields* colours = vertex_colours();
    if (colours == nullptr) return n;
    double colour[3];
    for (int32_t w = 0; w < 3; ++w) {
        uint8_t bytes[8] = {};
        byte_region region;
        channel_get(ply_input_channel, round_to_integer(s.record_position + colours->offset[w]),
                    byte_region_make(bytes, ply_type_size(colours->type[w]), &region), true);
        colour[colours->value[w]] = record_extra_value(*colours, w, bytes);
    }
    for (const double value : colour) {
        text[n++] = ' ';
        n = put_float(text, n, static_cast<float>(value));
    }
    return n;
}

int32_t corner_text(int32_t index, char* text) {
    int32_t n = 0;
    if (converter.corner_counter == 1) text[n++] = 'f';
    text[n++] = ' ';
    char number[16];
    const int32_t length =
        static_cast<int32_t>(std::to_chars(number, number + sizeof number, int64_t{index} + 1).ptr - number);
    std::memcpy(text + n, number, static_cast<size_t>(length));
    n += length;
    if (with_normals()) {
        text[n++] = '/';
        text[n++] = '/';
        std::memcpy(text + n, number, static_cast<size_t>(length));
        n += length;
    }
    return n;
}

int32_t face_end_text(char*) { return 0; }

int32_t list_entry_text(output_list list, char* text) {
    if (list != output_list_normals) return -1;
    const double* v = converter.extra_value;
    return put_three(text, 0, "vn", static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

} // namespace

const output_writer obj_writer = {
    .name = "obj",
    .extension = ".obj",
    .by_default = false,
    .channel = channel,
    .takes = output_takes_text_lines,
    .lines_clean = true,
    .open_line = 470,
    .close_line = 471,
    .vertex_line_line = 473,
    .corner_line = 474,
    .face_end_line = 475,
    .file_name = [] { return &obj_name; },
    .file_name_line = 472,
    .write_start = nullptr,
    .write_head = write_head,
    .write_vertices_end = nullptr,
    .write_faces_start = nullptr,
    .write_body_end = nullptr,
    .write_list_start = write_list_part,
    .write_list_end = write_list_part,
    .list_entry_line = 476,
    .facet_line = 0,
    .facet_text = nullptr,
    .vertex_text = vertex_text,
    .corner_text = corner_text,
    .face_end_text = face_end_text,
    .list_entry_text = list_entry_text,
    .put_vertex = nullptr,
    .put_corner = nullptr,
    .put_face_end = nullptr,
    .put_list_entry = nullptr,
    .record_reads_ply = [](int32_t list) { return list < 0 && vertex_colours() != nullptr; },
    .face_bytes_at = nullptr,
};
