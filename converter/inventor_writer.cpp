// The Inventor 2.0 ascii scene: a Separator with its coordinates and one
// IndexedFaceSet, the points and faces the records print on channel 14
// between the fixed lines here; of a point cloud, a PointSet of the points,
// drawn in their base colours (a material per point where they have
// colours), since points have no normals to light.
#include "converter/converter_state.h"
#include "converter/output_writer.h"
#include "converter/text_lines.h"
#include "runtime/program/statement.h"

namespace {

constexpr int32_t channel = 14;

void print_line(const char* line) { text_print_line(channel, line); }

// 184-192: the header, the light model, the shape hints and the start of
// the point list.
void write_head() {
    const statement_runner run;
    run(184, [] { print_line("#Inventor V2.0 ascii "); });
    run(185, [] { text_print_banner(channel, converter.inventor_banner.str()); });
    run(186, [] { print_line(" "); });
    run(187, [] { print_line("Separator {"); });
    if (converter.point_cloud) {
        run(452, [] { print_line("   LightModel { model BASE_COLOR }"); });
    } else {
        run(189, [] { print_line("   LightModel { model PHONG }"); });
        run(190, [] { print_line("   ShapeHints { creaseAngle 0.5 }"); });
    }
    run(191, [] { print_line("   Coordinate3 {"); });
    run(192, [] { print_line("     point    ["); });
}

// 218-220: the point list's last point and end.
void write_vertices_end() {
    const statement_runner run;
    if (!converter.point_cloud) run(218, [] { print_line("0 0 0"); });
    run(219, [] { print_line("]"); });
    run(220, [] { print_line("}"); });
}

// 422-426 and 427-431: the nodes of the colours (the diffuse colours of a
// material) and of the normals around their lists, each with its binding;
// they stand before the face set, which takes them by the corners' indices
// (or, for colours of the faces, one after the other).
void write_list_start(output_list list) {
    const statement_runner run;
    if (list == output_list_normals) {
        run(427, [] { print_line("   Normal {"); });
        run(428, [] { print_line("     vector   ["); });
        return;
    }
    run(422, [] { print_line("   Material {"); });
    run(423, [] { print_line("     diffuseColor   ["); });
}

void write_list_end(output_list list) {
    const statement_runner run;
    if (list == output_list_normals) {
        run(429, [] { print_line("]"); });
        run(430, [] { print_line("}"); });
        run(431, [] { print_line("   NormalBinding { value PER_VERTEX_INDEXED }"); });
        return;
    }
    run(424, [] { print_line("]"); });
    run(425, [] { print_line("}"); });
    if (converter.point_cloud) {
        run(453, [] { print_line("   MaterialBinding { value PER_VERTEX }"); });
        return;
    }
    run(426, [list] {
        print_line(list == output_list_face_colours ? "   MaterialBinding { value PER_FACE }"
                                                    : "   MaterialBinding { value PER_VERTEX_INDEXED }");
    });
}

// 222-223: the face set and the start of its faces; of a point cloud, the
// point set (454).
void write_faces_start() {
    const statement_runner run;
    if (converter.point_cloud) {
        run(454, [] { print_line("  PointSet {"); });
        return;
    }
    run(222, [] { print_line("  IndexedFaceSet {"); });
    run(223, [] { print_line("  coordIndex ["); });
}

// 300-302: the ends of the face list (a point set has none), the face set
// and the separator.
void write_body_end() {
    const statement_runner run;
    if (!converter.point_cloud) run(300, [] { print_line("]"); });
    run(301, [] { print_line("}"); });
    run(302, [] { print_line("  }"); });
}

} // namespace

const output_writer inventor_writer = {
    .name = "iv",
    .extension = ".iv",
    .by_default = true,
    .channel = channel,
    .takes = output_takes_text_lines,
    .lines_clean = false,
    .open_line = 95,
    .close_line = 306,
    .vertex_line_line = 207,
    .corner_line = 238,
    .face_end_line = 244,
    .file_name = [] { return &converter.inventor_name; },
    .file_name_line = 88,
    .write_start = nullptr,
    .write_head = write_head,
    .write_vertices_end = write_vertices_end,
    .write_faces_start = write_faces_start,
    .write_body_end = write_body_end,
    .write_list_start = write_list_start,
    .write_list_end = write_list_end,
    .list_entry_line = 434,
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
