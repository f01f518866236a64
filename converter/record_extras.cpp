// The lists of colours and normals: found in the layout, their values taken,
// their entry lines made.
#include "converter/record_extras.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "converter/converter_state.h"
#include "runtime/files/channels.h"
#include "runtime/strings/byte_string.h"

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

namespace {

// The field of a value without the blanks that pad it to its ten places,
// and without the mark of a field too wide for them: what the cleaning of
// the text leaves of it. text has 16 bytes of room at least.
int32_t trimmed_field(double value, char* text) {
    char field[float64_field_10_4_max + 16];
    // A value that is also a float32 (a float32 property's) gets the same
    // text from the quicker single-precision field.
    const bool fits_float = std::fabs(value) <= std::numeric_limits<float>::max();
    const float narrow = fits_float ? static_cast<float>(value) : 0.0f;
    const int32_t n = fits_float && static_cast<double>(narrow) == value ? float32_field_10_4(narrow, field)
                                                                         : float64_field_10_4(value, field);
    if (n == 15) {
        // A field that fits: up to nine blanks before its first character,
        // counted eight at a time; the 15 bytes or fewer after them moved
        // as sixteen.
        uint64_t word;
        std::memcpy(&word, field, 8);
        word ^= 0x2020202020202020u;
        const int32_t first = word != 0 ? __builtin_ctzll(word) / 8 : field[8] == ' ' ? 9 : 8;
        std::memcpy(text, field + first, 16);
        return n - first;
    }
    int32_t first = 0;
    while (first < n && (field[first] == ' ' || field[first] == '%')) ++first;
    std::memcpy(text, field + first, static_cast<size_t>(n - first));
    return n - first;
}

// The texts of the 256 values k / 255, made once: the colours of the common
// uchar components, whose text is then copied, not worked out.
struct colour_texts {
    double value[256];
    char text[256][8];
    int32_t length[256];
    colour_texts() {
        std::memset(text, 0, sizeof text);
        for (int32_t k = 0; k < 256; ++k) {
            value[k] = k / 255.0;
            char field[float64_field_10_4_max];
            length[k] = trimmed_field(value[k], field);
            std::memcpy(text[k], field, static_cast<size_t>(length[k]));
        }
    }
};

// The text of value (trimmed_field's), written to text with 16 bytes of
// room at least; returns its length.
int32_t value_text(double value, char* text) {
    static const colour_texts colours;
    if (value >= 0 && value <= 1) {
        const int32_t k = static_cast<int32_t>(value * 255 + 0.5);
        if (colours.value[k] == value) {
            std::memcpy(text, colours.text[k], 8);
            return colours.length[k];
        }
    }
    return trimmed_field(value, text);
}

} // namespace

int32_t record_extra_line_text(char* text) {
    const converter_state& s = converter;
    int32_t n = value_text(s.extra_value[0], text);
    text[n++] = ' ';
    n += value_text(s.extra_value[1], text + n);
    text[n++] = ' ';
    n += value_text(s.extra_value[2], text + n);
    text[n++] = ',';
    return n;
}

void record_print_extra_line(int32_t channel) {
    char text[record_extra_line_max];
    const int32_t n = record_extra_line_text(text);
    channel_print(channel, string_from_bytes(text, n), false, false, true);
}
