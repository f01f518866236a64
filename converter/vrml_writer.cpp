// The VRML 2.0 world: one Shape whose IndexedFaceSet holds the points and
// faces the records print on channel 13, between the fixed lines here; of a
// point cloud, a PointSet of the points (and their colours), which draws
// them unlit in the material's emissive colour where they have none.
#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "converter/text_lines.h"
#include "runtime/program/statement.h"

namespace {

constexpr int32_t channel = 13;

void print_line(const char* line) { text_print_line(channel, line); }

// 162-180: the header, the shape's appearance and the start of the point
// list.
void write_head() {
    const statement_runner run;
    run(162, [] { print_line("#VRML V2.0 utf8 "); });
    run(163, [] { text_print_banner(channel, converter.vrml_banner.str()); });
    run(164, [] { print_line(" "); });
    run(165, [] { print_line("Group {"); });
    run(166, [] { print_line("   children ["); });
    run(167, [] { print_line("      Shape {"); });
    run(168, [] { print_line("       appearance"); });
    run(169, [] { print_line("       Appearance {"); });
    run(170, [] { print_line("          material"); });
    run(171, [] { print_line("          Material {"); });
    if (converter.point_cloud) {
        run(450, [] { print_line("            emissiveColor 0.6 0.6 0.5"); });
    } else {
        run(172, [] { print_line("            diffuseColor 0.6 0.6 0.5"); });
        run(173, [] { print_line("            specularColor 0.8 0.8 0.9"); });
    }
    run(174, [] { print_line("          }"); });
    run(175, [] { print_line("       }"); });
    run(176, [] { print_line("       geometry"); });
    if (converter.point_cloud) {
        run(451, [] { print_line("       PointSet {"); });
    } else {
        run(177, [] { print_line("       IndexedFaceSet {"); });
    }
    run(178, [] { print_line("          coord"); });
    run(179, [] { print_line("          Coordinate {"); });
    run(180, [] { print_line("             point    ["); });
}

// 210-212: the point list's last point and end. A point set draws every
// point: it has no last point of its own.
void write_vertices_end() {
    const statement_runner run;
    if (!converter.point_cloud) run(210, [] { print_line("0 0 0"); });
    run(211, [] { print_line("]"); });
    run(212, [] { print_line("}"); });
}

// 410-415 and 416-421: the face set's color and normal fields around their
// lists. Colours given per face are taken in the order of the faces.
void write_list_start(output_list list) {
    const statement_runner run;
    if (list == output_list_normals) {
        run(416, [] { print_line("          normal"); });
        run(417, [] { print_line("          Normal {"); });
        run(418, [] { print_line("             vector   ["); });
        return;
    }
    run(410, [] { print_line("          color"); });
    run(411, [] { print_line("          Color {"); });
    run(412, [] { print_line("             color    ["); });
}

void write_list_end(output_list list) {
    const statement_runner run;
    if (list == output_list_normals) {
        run(419, [] { print_line("]"); });
        run(420, [] { print_line("}"); });
        run(421, [] { print_line("normalPerVertex TRUE"); });
        return;
    }
    run(413, [] { print_line("]"); });
    run(414, [] { print_line("}"); });
    // A point set's colours are its points'.
    if (converter.point_cloud) return;
    run(415, [list] { print_line(list == output_list_face_colours ? "colorPerVertex FALSE" : "colorPerVertex TRUE"); });
}

// 214-216: the face set's other fields and the start of the faces.
void write_faces_start() {
    if (converter.point_cloud) return;
    const statement_runner run;
    run(214, [] { print_line("solid FALSE"); });
    run(215, [] { print_line("creaseAngle 0.5"); });
    run(216, [] { print_line("coordIndex ["); });
}

// 294-298: the ends of the face list (a point set has none), the face set,
// the shape and the group.
void write_body_end() {
    const statement_runner run;
    if (!converter.point_cloud) run(294, [] { print_line("]"); });
    run(295, [] { print_line("  }"); });
    run(296, [] { print_line(" }"); });
    run(297, [] { print_line("]"); });
    run(298, [] { print_line("  }"); });
}

} // namespace

const output_writer vrml_writer = {
    .name = "wrl",
    .extension = ".wrl",
    .by_default = true,
    .channel = channel,
    .takes = output_takes_text_lines,
    .lines_clean = false,
    .open_line = 94,
    .close_line = 305,
    .vertex_line_line = 206,
    .corner_line = 237,
    .face_end_line = 243,
    .file_name = [] { return &converter.vrml_name; },
    .file_name_line = 87,
    .write_start = nullptr,
    .write_head = write_head,
    .write_vertices_end = write_vertices_end,
    .write_faces_start = write_faces_start,
    .write_body_end = write_body_end,
    .write_list_start = write_list_start,
    .write_list_end = write_list_end,
    .list_entry_line = 433,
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
