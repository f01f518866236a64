// The X3D 3.3 scene in its XML encoding on channel 19 (--formats x3d).
//
// An XML element takes its fields as attributes of its start tag, so the
// face set's coordIndex stands before its Coordinate child: the points,
// which come first, are written as a Coordinate with a DEF name inside a
// Switch that shows nothing (whichChoice -1), the colours and normals after
// them as nodes named the same way, and the face set that follows takes
// them with USE. A point cloud is a PointSet whose Coordinate (and Color)
// are written in place. Every number is the shortest text that reads back as
// the same float32; the writer makes its own record lines.
#include <charconv>
#include <cstring>

#include "converter/converter_state.h"
#include "converter/float_text.h"
#include "converter/output_writer.h"
#include "converter/text_lines.h"
#include "runtime/program/statement.h"

namespace {

constexpr int32_t channel = 19;

byte_string x3d_name; // OUTBASE.x3d

void print_line(const char* line) { text_print_line(channel, line); }

// The lists the conversion writes.
bool has_list(output_list list) {
    const record_extras& extras = converter.extras;
    for (int32_t i = 0; i < extras.count; ++i)
        if (extras.lists[i].list == list) return true;
    return false;
}

bool has_colours() { return has_list(output_list_vertex_colours) || has_list(output_list_face_colours); }

// 480-486: the document, the scene, and the start of the points.
void write_head() {
    const statement_runner run;
    run(480, [] { print_line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); });
    run(481, [] { print_line("<X3D profile=\"Interchange\" version=\"3.3\">"); });
    run(482, [] { print_line("<Scene>"); });
    if (converter.point_cloud) {
        run(483, [] { print_line("<Shape>"); });
        run(484, [] { print_line("<Appearance><Material emissiveColor=\"0.6 0.6 0.5\"/></Appearance>"); });
        run(485, [] { print_line("<PointSet>"); });
        run(486, [] { print_line("<Coordinate point=\""); });
        return;
    }
    run(487, [] { print_line("<Switch whichChoice=\"-1\">"); });
    run(488, [] { print_line("<Shape><PointSet><Coordinate DEF=\"points\" point=\""); });
}

// 489-490: the end of the points (and, but for a point cloud, of the
// shape that holds them out of sight).
void write_vertices_end() {
    const statement_runner run;
    run(489, [] { print_line("\"/>"); });
    if (!converter.point_cloud) run(490, [] { print_line("</PointSet></Shape>"); });
}

// 491-494: a list's node (in the hidden part, in a face set of its own, for
// the visible one to take).
void write_list_start(output_list list) {
    const statement_runner run;
    if (converter.point_cloud) {
        run(491, [] { print_line("<Color color=\""); });
        return;
    }
    run(492, [list] {
        print_line(list == output_list_normals ? "<Shape><IndexedFaceSet><Normal DEF=\"normals\" vector=\""
                                               : "<Shape><IndexedFaceSet><Color DEF=\"colours\" color=\"");
    });
}

void write_list_end(output_list) {
    const statement_runner run;
    run(493, [] { print_line("\"/>"); });
    if (!converter.point_cloud) run(494, [] { print_line("</IndexedFaceSet></Shape>"); });
}

// 495-497: the end of the hidden part and the visible face set's start.
void write_faces_start() {
    if (converter.point_cloud) return;
    const statement_runner run;
    run(495, [] { print_line("</Switch>"); });
    run(496, [] {
        print_line("<Shape><Appearance><Material diffuseColor=\"0.6 0.6 0.5\" specularColor=\"0.8 0.8 0.9\"/>"
                   "</Appearance>");
    });
    run(497, [] {
        print_line(has_list(output_list_face_colours)
                       ? "<IndexedFaceSet solid=\"false\" creaseAngle=\"0.5\" colorPerVertex=\"false\" coordIndex=\""
                       : "<IndexedFaceSet solid=\"false\" creaseAngle=\"0.5\" coordIndex=\"");
    });
}

// 498-505: the face set's nodes taken by name, and the ends.
void write_body_end() {
    const statement_runner run;
    if (converter.point_cloud) {
        run(498, [] { print_line("</PointSet></Shape>"); });
    } else {
        run(499, [] { print_line("\">"); });
        run(500, [] { print_line("<Coordinate USE=\"points\"/>"); });
        if (has_colours()) run(501, [] { print_line("<Color USE=\"colours\"/>"); });
        if (has_list(output_list_normals)) run(502, [] { print_line("<Normal USE=\"normals\"/>"); });
        run(503, [] { print_line("</IndexedFaceSet></Shape>"); });
    }
    run(504, [] { print_line("</Scene>"); });
    run(505, [] { print_line("</X3D>"); });
}

// The three values and a comma (their text shared with the OBJ lines,
// float_text.h).
int32_t put_three(char* text, float x, float y, float z) {
    int32_t n = float_text_three(x, y, z, text);
    text[n++] = ',';
    return n;
}

int32_t vertex_text(char* text) {
    const converter_state& s = converter;
    return put_three(text, s.vertex_x, s.vertex_y, s.vertex_z);
}

int32_t corner_text(int32_t index, char* text) {
    int32_t n = 0;
    if (converter.corner_counter != 1) text[n++] = ' ';
    return static_cast<int32_t>(std::to_chars(text + n, text + output_line_text_most, index).ptr - text);
}

// " -1" after the corners; a face of no corners has "-1" alone, its line
// starting with no space.
int32_t face_end_text(char* text) {
    if (converter.corner_total == 0) {
        std::memcpy(text, "-1", 2);
        return 2;
    }
    std::memcpy(text, " -1", 3);
    return 3;
}

int32_t list_entry_text(output_list, char* text) {
    const double* v = converter.extra_value;
    return put_three(text, static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

} // namespace

const output_writer x3d_writer = {
    .name = "x3d",
    .extension = ".x3d",
    .by_default = false,
    .channel = channel,
    .takes = output_takes_text_lines,
    .lines_clean = true,
    .open_line = 506,
    .close_line = 507,
    .vertex_line_line = 508,
    .corner_line = 509,
    .face_end_line = 510,
    .file_name = [] { return &x3d_name; },
    .file_name_line = 511,
    .write_start = nullptr,
    .write_head = write_head,
    .write_vertices_end = write_vertices_end,
    .write_faces_start = write_faces_start,
    .write_body_end = write_body_end,
    .write_list_start = write_list_start,
    .write_list_end = write_list_end,
    .list_entry_line = 512,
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
    .record_reads_ply = nullptr,
    .face_bytes_at = nullptr,
};
