// The binary STL file on channel 15: the 80 banner bytes, the facet count
// first written and the facet count at the end. The facets themselves are
// written with the face records (record_facet_steps.h): 50 bytes each (normal,
// three corners, attribute word 0), their corners read again from the PLY
// file by position, so that no vertex stays in memory; the arithmetic of
// their normals is in facet_math.h.
//
// Its file is written at positions and closed as it is put in place.
#include <bit>

#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "converter/output_writer.h"
#include "converter/phases.h"
#include "runtime/files/channels.h"
#include "runtime/program/statement.h"
#include "runtime/strings/number_text.h"

// The STL format is little-endian: its floats and counts are put from the
// variables' bytes as they lie in memory, which is right only on a
// little-endian host. (The PLY file's values are decoded byte by byte.)
static_assert(std::endian::native == std::endian::little, "the STL writer needs a little-endian host");

namespace {

constexpr int32_t channel = 15;

// 108-109: the 80 banner bytes.
void write_header() {
    converter_state& s = converter;
    const statement_runner run;
    run(108, [&] {
        byte_region region;
        channel_put(channel, round_to_integer(s.stl_position), byte_region_make(s.stl_banner.storage, 80, &region), true);
    });
    run(109, [&] { s.stl_position = extended(s.stl_position) + 80; });
}

// 225-226: the face count as the facet count, after the last vertex.
void write_count() {
    converter_state& s = converter;
    const statement_runner run;
    run(225, [&] {
        byte_region region;
        channel_put(channel, round_to_integer(s.stl_position), byte_region_make(&s.face_count, 4, &region), true);
    });
    run(226, [&] { s.stl_position = extended(s.stl_position) + 4; });
}

// 395: the number of facets written, as the facet count.
void write_facet_total() {
    converter_state& s = converter;
    const statement_runner run;
    // The count first written was the face count; a polygon gives more than
    // one facet and a face of fewer than three corners none.
    run(395, [&] {
        uint32_t facets = static_cast<uint32_t>(s.facets_written);
        byte_region region;
        channel_put(channel, 81, byte_region_make(&facets, 4, &region), true);
    });
}

} // namespace

const output_writer stl_writer = {
    .name = "stl",
    .extension = ".stl",
    .by_default = true,
    .channel = channel,
    .takes = output_takes_facets,
    .lines_clean = false,
    .open_line = 96,
    .close_line = 0,
    .vertex_line_line = 0,
    .corner_line = 0,
    .face_end_line = 0,
    .file_name = [] { return &converter.stl_name; },
    .file_name_line = 89,
    .write_start = write_header,
    .write_head = nullptr,
    .write_vertices_end = write_count,
    .write_faces_start = nullptr,
    .write_body_end = write_facet_total,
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
