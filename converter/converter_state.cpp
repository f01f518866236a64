// The converter's one record and the layout of its shared block.
#include "converter/converter_state.h"

#include <cassert>

converter_state converter;
converter_progress_counts converter_progress;

void converter_shared_block(chained_start_entry entries[converter_shared_block_count]) {
    converter_state& s = converter;
    int32_t n = 0;
    // Each add stores a field's address and its own byte size in the next entry, so the order of
    // the calls below is the block's order, and n counts the entries.
    auto add = [&](auto* field) { entries[n++] = {field, static_cast<int32_t>(sizeof *field)}; };

    add(&s.spare_01);
    add(&s.scan_index);
    add(&s.header_line_number);
    add(&s.spare_04);
    add(&s.corner_vertex_1);
    add(&s.corner_vertex_2);
    add(&s.corner_vertex_3);
    add(&s.spare_08);
    add(&s.spare_09);
    add(&s.spare_10);
    add(&s.spare_11);
    add(&s.lookup_position);
    add(&s.read_position);
    add(&s.spare_14);
    add(&s.first_vertex_position);
    add(&s.stl_position);
    add(&s.spare_17);
    add(&s.spare_18);
    add(&s.face_count);
    // A fixed string enters by its storage member, so the entry covers those bytes at that
    // storage's size.
    add(&s.byte_buffer.storage);
    add(&s.copy_line.storage);
    add(&s.spare_22.storage);
    add(&s.vrml_banner.storage);
    add(&s.inventor_banner.storage);
    add(&s.stl_banner.storage);
    add(&s.vertex_x);
    add(&s.vertex_y);
    add(&s.vertex_z);
    // The six spare floats are added one at a time as entries 29 to 34, so they count as six of
    // the 43.
    for (float& spare : s.spare_29_34) add(&spare);
    add(&s.transfer_value);
    add(&s.spare_36);
    add(&s.corner_index);
    add(&s.spare_38);
    add(&s.normal_x);
    add(&s.normal_y);
    add(&s.normal_z);
    add(&s.spare_42);
    add(&s.spare_43.storage);
    // Adding or removing a field here means changing converter_shared_block_count too, or this
    // assert fails in a build that keeps asserts.
    assert(n == converter_shared_block_count);
}

namespace {

template <class T>
void append_bytes(std::string& out, const T& value) {
    // The value's memory bytes go in as they are, without a separator, so each field's share of
    // the snapshot is fixed by its type's size.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

std::array<byte_string*, converter_string_count> converter_strings() {
    converter_state& s = converter;
    return {&s.input_name,   &s.output_base,  &s.vrml_name, &s.inventor_name, &s.stl_name,
            &s.current_text, &s.header_text, &s.token_a,   &s.count_text};
}

std::string converter_variables_snapshot() {
    converter_state& s = converter;
    std::string out;
    chained_start_entry entries[converter_shared_block_count];
    converter_shared_block(entries);
    for (const chained_start_entry& entry : entries) {
        // Each entry's raw bytes are followed by '|', and bytes inside an entry may themselves
        // equal '|', so the snapshot is compared whole, not split.
        out.append(static_cast<const char*>(entry.address), static_cast<size_t>(entry.size));
        out += '|';
    }
    for (const byte_string* text : converter_strings()) {
        // A string gives only its contents, not its length, followed by '|'.
        out.append(reinterpret_cast<const char*>(text->bytes), static_cast<size_t>(text->length));
        out += '|';
    }
    for (float value : {s.byte_code, s.vertex_counter, s.face_counter, s.corner_counter, s.corner_count,
                        s.extra_counter})
        append_bytes(out, value);
    for (int64_t value : {s.vertex_count, s.face_total, s.corner_total, s.facets_written, s.face_number, s.ply_length})
        append_bytes(out, value);
    for (double value : {s.vertex_start, s.face_start, s.record_position, s.list_position, s.fan_counter,
                         s.vertex_value[0], s.vertex_value[1], s.vertex_value[2], s.extra_value[0],
                         s.extra_value[1], s.extra_value[2]})
        append_bytes(out, value);
    append_bytes(out, s.value_bytes);
    append_bytes(out, s.facet_values);
    // body_fault is appended as text with its '|' separator, after the fixed-size values.
    out += s.body_fault + '|';
    append_bytes(out, s.header_end);
    append_bytes(out, s.body_ended_early);
    append_bytes(out, s.point_cloud);
    append_bytes(out, s.outcome);
    return out;
}
