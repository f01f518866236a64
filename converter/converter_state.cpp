// The converter's one record and the layout of its shared block.
#include "converter/converter_state.h"

#include <cassert>

converter_state converter;
converter_progress_counts converter_progress;

void converter_shared_block(chained_start_entry entries[converter_shared_block_count]) {
    converter_state& s = converter;
    int32_t n = 0;
    auto add = [&](void* address, int32_t size) { entries[n++] = {address, size}; };

    add(&s.spare_01, 2);
    add(&s.scan_index, 8);
    add(&s.header_line_number, 8);
    add(&s.spare_04, 8);
    add(&s.corner_vertex_1, 8);
    add(&s.corner_vertex_2, 8);
    add(&s.corner_vertex_3, 8);
    add(&s.spare_08, 4);
    add(&s.spare_09, 4);
    add(&s.spare_10, 2);
    add(&s.spare_11, 4);
    add(&s.lookup_position, 8);
    add(&s.read_position, 8);
    add(&s.spare_14, 8);
    add(&s.first_vertex_position, 8);
    add(&s.stl_position, 8);
    add(&s.spare_17, 8);
    add(&s.spare_18, 8);
    add(&s.face_count, 4);
    add(s.byte_buffer.storage, 1);
    add(s.copy_line.storage, 80);
    add(s.spare_22.storage, 80);
    add(s.vrml_banner.storage, 80);
    add(s.inventor_banner.storage, 80);
    add(s.stl_banner.storage, 80);
    add(&s.vertex_x, 4);
    add(&s.vertex_y, 4);
    add(&s.vertex_z, 4);
    for (float& spare : s.spare_29_34) add(&spare, 4);
    add(&s.transfer_value, 4);
    add(&s.spare_36, 4);
    add(&s.corner_index, 4);
    add(&s.spare_38, 4);
    add(&s.normal_x, 4);
    add(&s.normal_y, 4);
    add(&s.normal_z, 4);
    add(&s.spare_42, 2);
    add(s.spare_43.storage, 80);
    assert(n == converter_shared_block_count);
}
