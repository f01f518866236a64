// The lists of colours and normals: found in the layout.
#include "converter/record_extras.h"

#include <algorithm>
#include <cmath>

#include "converter/converter_state.h"

bool record_extras_kept = true;

namespace {

int32_t find_scalar(const ply_element& element, const char* name) {
    for (size_t i = 0; i < element.properties.size(); ++i)
        if (element.properties[i].name == name) return element.properties[i].is_list ? -1 : static_cast<int32_t>(i);
    return -1;
}

// The list of the three named scalars of an element, or false when it lacks
// one of them.
bool find_list(const ply_layout& layout, int32_t element_index, const char* const names[3], output_list list,
               record_extra_fields* fields) {
    const ply_element& element = layout.elements[element_index];
    int32_t property[3];
    for (int32_t k = 0; k < 3; ++k)
        if ((property[k] = find_scalar(element, names[k])) < 0) return false;
    record_extra_fields f;
    f.list = list;
    f.element = element_index;
    // In the order the properties stand in a record.
    int32_t order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int32_t a, int32_t b) { return property[a] < property[b]; });
    for (int32_t w = 0; w < 3; ++w) {
        f.value[w] = order[w];
        f.property[w] = property[order[w]];
        f.type[w] = element.properties[f.property[w]].type;
    }
    if (!element.has_list) {
        for (int32_t w = 0; w < 3; ++w) {
            int32_t offset = 0;
            for (int32_t i = 0; i < f.property[w]; ++i) offset += ply_type_size(element.properties[i].type);
            f.offset[w] = offset;
        }
        f.first = f.offset[0];
        f.bytes = f.offset[2] + ply_type_size(f.type[2]) - f.first;
        f.stride = element.record_bytes;
    }
    *fields = f;
    return true;
}

} // namespace

record_extras record_extras_find(const ply_layout& layout) {
    record_extras extras;
    if (!record_extras_kept || output_chosen.text_count == 0 || layout.vertex_element < 0) return extras;
    // A point cloud's points take their colours; they have no faces and
    // its point set no normals.
    const bool point_cloud = converter.point_cloud;
    if (!point_cloud && layout.face_element < 0) return extras;
    // Every text writer takes the lines of a list, or none does.
    for (int32_t k = 0; k < output_chosen.text_count; ++k) {
        const output_writer* writer = output_chosen.text[k];
        if (writer->write_list_start == nullptr || writer->write_list_end == nullptr || writer->list_entry_line == 0)
            return extras;
    }
    static const char* const colours[3] = {"red", "green", "blue"};
    static const char* const normals[3] = {"nx", "ny", "nz"};
    record_extra_fields f;
    if (point_cloud) {
        if (find_list(layout, layout.vertex_element, colours, output_list_vertex_colours, &f))
            extras.lists[extras.count++] = f;
        return extras;
    }
    if (find_list(layout, layout.vertex_element, colours, output_list_vertex_colours, &f) ||
        find_list(layout, layout.face_element, colours, output_list_face_colours, &f))
        extras.lists[extras.count++] = f;
    if (find_list(layout, layout.vertex_element, normals, output_list_normals, &f)) extras.lists[extras.count++] = f;
    return extras;
}

int64_t record_extras_records(const ply_layout& layout, const record_extras& extras) {
    int64_t records = 0;
    for (int32_t i = 0; i < extras.count; ++i)
        records += static_cast<int64_t>(layout.elements[extras.lists[i].element].count);
    return records;
}
