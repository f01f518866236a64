// The binary STL file on channel 15: the 80 banner bytes, the face count as
// the facet count, then one 50-byte facet per face (normal, three corners,
// attribute word 0). A facet's corners are read again from the PLY file by
// position, so that no vertex stays in memory.
#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/facet_math.h"
#include "converter/phases.h"
#include "runtime/control/errors.h"
#include "runtime/control/statement.h"
#include "runtime/files/channels.h"
#include "runtime/strings/number_text.h"

namespace {

// Reads 4 bytes at the lookup position into one coordinate.
void read_corner_value(float& coordinate) {
    byte_region region;
    channel_get(12, round_to_integer(converter.lookup_position), byte_region_make(&coordinate, 4, &region), true);
}

double vertex_position(double corner_vertex) {
    return facet_vertex_position(corner_vertex, converter.first_vertex_position);
}

} // namespace

void stl_write_header() {
    converter_state& s = converter;
    const statement_runner run;
    run(108, [&] {
        byte_region region;
        channel_put(15, round_to_integer(s.stl_position), byte_region_make(s.stl_banner.storage, 80, &region), true);
    });
    run(109, [&] { s.stl_position = extended(s.stl_position) + 80; });
}

void stl_write_count() {
    converter_state& s = converter;
    const statement_runner run;
    run(225, [&] {
        byte_region region;
        channel_put(15, round_to_integer(s.stl_position), byte_region_make(&s.face_count, 4, &region), true);
    });
    run(226, [&] { s.stl_position = extended(s.stl_position) + 4; });
}

void stl_write_facet() {
    converter_state& s = converter;
    float* const v = s.facet_values;
    const statement_runner run;
    run(247, [&] { s.lookup_position = vertex_position(s.corner_vertex_1); });
    run(248, [&] { read_corner_value(s.vertex_x); });
    run(249, [&] { s.lookup_position = extended(s.lookup_position) + 4; });
    run(250, [&] { read_corner_value(s.vertex_y); });
    run(251, [&] { s.lookup_position = extended(s.lookup_position) + 4; });
    run(252, [&] { read_corner_value(s.vertex_z); });
    run(253, [&] { v[4] = s.vertex_x; });
    run(254, [&] { v[5] = s.vertex_y; });
    run(255, [&] { v[6] = s.vertex_z; });

    run(257, [&] { s.lookup_position = vertex_position(s.corner_vertex_2); });
    run(258, [&] { read_corner_value(s.vertex_x); });
    run(259, [&] { s.lookup_position = extended(s.lookup_position) + 4; });
    run(260, [&] { read_corner_value(s.vertex_y); });
    run(261, [&] { s.lookup_position = extended(s.lookup_position) + 4; });
    run(262, [&] { read_corner_value(s.vertex_z); });
    run(263, [&] { v[7] = s.vertex_x; });
    run(264, [&] { v[8] = s.vertex_y; });
    run(265, [&] { v[9] = s.vertex_z; });

    run(267, [&] { s.lookup_position = vertex_position(s.corner_vertex_3); });
    run(268, [&] { read_corner_value(s.vertex_x); });
    run(269, [&] { s.lookup_position = extended(s.lookup_position) + 4; });
    run(270, [&] { read_corner_value(s.vertex_y); });
    run(271, [&] { s.lookup_position = extended(s.lookup_position) + 4; });
    run(272, [&] { read_corner_value(s.vertex_z); });
    run(273, [&] { v[10] = s.vertex_x; });
    run(274, [&] { v[11] = s.vertex_y; });
    run(275, [&] { v[12] = s.vertex_z; });

    run(278, [&] { facet_normal(v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]); });
    run(280, [&] { v[1] = s.normal_x; });
    run(281, [&] { v[2] = s.normal_y; });
    run(282, [&] { v[3] = s.normal_z; });

    counted_loop_up(run, 284, s.scan_index, 12, [&] {
        run(285, [&] { s.transfer_value = v[round_to_integer(s.scan_index)]; });
        run(286, [&] {
            byte_region region;
            channel_put(15, round_to_integer(s.stl_position), byte_region_make(&s.transfer_value, 4, &region), true);
        });
        run(287, [&] { s.stl_position = extended(s.stl_position) + 4; });
    });
    run(289, [&] {
        int16_t attribute = 0;
        byte_region region;
        channel_put(15, round_to_integer(s.stl_position), byte_region_make(&attribute, 2, &region), true);
        s.stl_position = extended(s.stl_position) + 2;
    });
}

void facet_normal(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
                  const float& z2, const float& x3, const float& y3, const float& z3) {
    if (error_is_pending()) return;
    converter_state& s = converter;
    const statement_runner run;
    // The differences are float32; the products and their difference are
    // formed in extended precision and rounded once, when stored.
    float d = 0, e = 0, f = 0, g = 0, h = 0, l = 0;
    run(376, [&] { d = facet_difference(x1, x3); });
    run(377, [&] { e = facet_difference(y1, y3); });
    run(378, [&] { f = facet_difference(z1, z3); });
    run(379, [&] { g = facet_difference(x2, x3); });
    run(380, [&] { h = facet_difference(y2, y3); });
    run(381, [&] { l = facet_difference(z2, z3); });
    run(382, [&] { s.normal_x = facet_cross_term(e, l, h, f); });
    run(383, [&] { s.normal_y = facet_cross_term(f, g, d, l); });
    run(384, [&] { s.normal_z = facet_cross_term(d, h, e, g); });
}
