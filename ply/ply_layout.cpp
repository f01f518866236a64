// The declared body layout: header lines into elements and properties, and
// the fields the converter reads found by name.
#include "ply/ply_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Pairs one spelling a header may use with the scalar type it names.
struct type_name {
    const char* word;
    ply_type type;
};

// Searched in order by ply_type_named; both spellings of a type map to the same value, so "uchar"
// and "uint8" both give ply_uint8.
constexpr type_name type_names[] = {
    {"char", ply_int8},     {"uchar", ply_uint8},     {"short", ply_int16},  {"ushort", ply_uint16},
    {"int", ply_int32},     {"uint", ply_uint32},     {"float", ply_float32}, {"double", ply_float64},
    {"int8", ply_int8},     {"uint8", ply_uint8},     {"int16", ply_int16},  {"uint16", ply_uint16},
    {"int32", ply_int32},   {"uint32", ply_uint32},   {"float32", ply_float32}, {"float64", ply_float64},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }


// Only the first fault is kept; later calls leave it as it is, so the row the layout reports names
// the earliest problem in the header.
void set_fault(ply_layout* layout, std::string row) {
    if (layout->fault.empty()) layout->fault = std::move(row);
}

// The text of a line from its word `first` to the end of its last word,
// blanks inside kept as they stand.
std::string text_from_word(std::string_view line, const std::vector<std::string_view>& words, size_t first) {
    // Requires a non-empty words whose views point into line, as ply_words_of gives them. For
    // "element v 1  0" with first = 2 the result is "1  0", with the inner blanks kept.
    const std::string_view& last = words.back();
    const size_t start = static_cast<size_t>(words[first].data() - line.data());
    const size_t end = static_cast<size_t>(last.data() - line.data()) + last.size();
    return std::string(line.substr(start, end - start));
}

// "element NAME COUNT": the count as a whole number of records, one word. A
// missing count is 0 (the element is then not found); a count that is
// negative, not a whole number, not a number at all or more than one word
// is a fault.
void take_element(ply_layout* layout, std::string_view line, const std::vector<std::string_view>& words,
                  int64_t line_number) {
    if (words.size() < 2) {
        set_fault(layout, "Header line " + std::to_string(line_number) + ": element without a name");
        return;
    }
    // Checked before the push, so the layout never holds more than ply_most_elements elements.
    if (static_cast<int32_t>(layout->elements.size()) >= ply_most_elements) {
        set_fault(layout, "Header declares more than " + std::to_string(ply_most_elements) + " elements");
        return;
    }
    ply_element element;
    element.name = std::string(words[1]);
    if (words.size() >= 3) {
        // Everything after the name is the count's text: "1 0" is no count
        // of one (its second word would be left unread), but no number.
        const std::string text = text_from_word(line, words, 2);
        const std::string what = "Element " + element.name + " count ";
        char* end = nullptr;
        // strtold must use the whole text. The character filter below also turns away forms
        // strtold would accept, such as "0x10" or "inf", so "1e3" gives 1000 while "2.5" is
        // refused as not whole.
        const long double value = std::strtold(text.c_str(), &end);
        const bool decimal = text.find_first_not_of("0123456789+-.eE") == std::string::npos;
        if (words.size() > 3 || !decimal || end == text.c_str() || *end != '\0' || std::isnan(value)) {
            set_fault(layout, what + "is not a number: " + text);
        } else if (value < 0) {
            set_fault(layout, what + "is negative: " + text);
        } else if (value != std::floor(value)) {
            set_fault(layout, what + "is not a whole number: " + text);
        } else if (value >= 9223372036854775808.0L) {
            set_fault(layout, what + "is too large for the file: " + text);
        } else {
            element.count = static_cast<uint64_t>(value);
        }
    }
    // The element is kept even after a fault in its count, with its count left at 0.
    layout->elements.push_back(std::move(element));
}

// "property TYPE NAME" or "property list COUNT_TYPE ITEM_TYPE NAME".
void take_property(ply_layout* layout, const std::vector<std::string_view>& words, int64_t line_number) {
    const std::string where = "Header line " + std::to_string(line_number) + ": ";
    if (layout->elements.empty()) {
        set_fault(layout, where + "property before any element");
        return;
    }
    // Properties of all elements are summed on each call, so the limit holds for the header as a
    // whole, not per element.
    int32_t properties = 0;
    for (const ply_element& element : layout->elements) properties += static_cast<int32_t>(element.properties.size());
    if (properties >= ply_most_properties) {
        set_fault(layout, "Header declares more than " + std::to_string(ply_most_properties) + " properties");
        return;
    }
    ply_property property;
    // A list line has exactly five words: property, list, count type, item type, name.
    if (words.size() >= 2 && words[1] == "list") {
        if (words.size() != 5) {
            set_fault(layout, where + "list property needs a count type, an item type and a name");
            return;
        }
        property.is_list = true;
        property.count_type = ply_type_named(words[2]);
        property.type = ply_type_named(words[3]);
        property.name = std::string(words[4]);
        if (property.count_type == ply_type_none) {
            set_fault(layout, where + "unknown type " + std::string(words[2]));
            return;
        }
        // A list count must be a whole number, so float count types are refused here.
        if (property.count_type == ply_float32 || property.count_type == ply_float64) {
            set_fault(layout, where + "list count type " + std::string(words[2]) + " is not a whole-number type");
            return;
        }
    } else {
        if (words.size() != 3) {
            set_fault(layout, where + "property needs a type and a name");
            return;
        }
        property.type = ply_type_named(words[1]);
        property.name = std::string(words[2]);
    }
    // For a list this checks the item type, word 3; for a scalar, its type in word 1.
    if (property.type == ply_type_none) {
        set_fault(layout, where + "unknown type " + std::string(words[property.is_list ? 3 : 1]));
        return;
    }
    layout->elements.back().properties.push_back(std::move(property));
}

// Index of the first property with that name, or -1 when there is none.
int32_t find_property(const ply_element& element, const char* name) {
    for (size_t i = 0; i < element.properties.size(); ++i)
        if (element.properties[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// A name declared twice is a fault and gives -1, so no field is then looked up in either element.
int32_t find_element(ply_layout* layout, const char* name) {
    int32_t found = -1;
    for (size_t i = 0; i < layout->elements.size(); ++i) {
        if (layout->elements[i].name != name) continue;
        if (found >= 0) {
            set_fault(layout, std::string("Header declares element ") + name + " twice");
            return -1;
        }
        found = static_cast<int32_t>(i);
    }
    return found;
}

// Runs after ply_layout_finish has set record_bytes, so an element without properties sets its own
// 12 bytes here. A list is refused because the offsets below need every record to have one size.
void find_vertex_fields(ply_layout* layout) {
    ply_element& vertices = layout->elements[layout->vertex_element];
    if (vertices.properties.empty()) {
        for (const char* name : {"x", "y", "z"}) vertices.properties.push_back({name, false, ply_float32, ply_type_none});
        vertices.record_bytes = 12;
    }
    if (vertices.has_list) {
        for (const ply_property& property : vertices.properties)
            if (property.is_list) {
                set_fault(layout, "Vertex element has list property " + property.name + ": vertices must have one size");
                return;
            }
    }
    static const char* const names[3] = {"x", "y", "z"};
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t at = find_property(vertices, names[k]);
        if (at < 0) {
            set_fault(layout, std::string("Vertex element has no property ") + names[k]);
            return;
        }
        int32_t offset = 0;
        // An offset is the sum of the sizes declared before the property. With uchar r, float z,
        // float y, float x, z lies at 1, y at 5 and x at 9.
        for (int32_t i = 0; i < at; ++i) offset += ply_type_size(vertices.properties[i].type);
        layout->vertex.offset[k] = offset;
        layout->vertex.type[k] = vertices.properties[at].type;
    }
    layout->vertex.stride = vertices.record_bytes;
    ply_vertex_fields& f = layout->vertex;
    // Spans the coordinates in any order. For the offsets above, first is 1 and end is 13, so
    // coordinates_bytes is 12.
    int32_t first = f.offset[0], end = f.offset[0] + ply_type_size(f.type[0]);
    for (int32_t k = 1; k < 3; ++k) {
        first = std::min(first, f.offset[k]);
        end = std::max(end, f.offset[k] + ply_type_size(f.type[k]));
    }
    f.coordinates_first = first;
    f.coordinates_bytes = end - first;
}

void find_index_list(ply_layout* layout) {
    ply_element& faces = layout->elements[layout->face_element];
    if (faces.properties.empty()) {
        faces.properties.push_back({"vertex_indices", true, ply_int32, ply_uint8});
        faces.has_list = true;
        faces.record_bytes = 0;
    }
    // vertex_indices is tried first, and vertex_index only when it is absent.
    int32_t at = find_property(faces, "vertex_indices");
    if (at < 0) at = find_property(faces, "vertex_index");
    if (at < 0 || !faces.properties[at].is_list) {
        set_fault(layout, "Face element has no vertex_indices list");
        return;
    }
    const ply_type item = faces.properties[at].type;
    // Indices must be whole numbers, so float item types are a fault.
    if (item == ply_float32 || item == ply_float64) {
        set_fault(layout, "Face element's vertex indices are not whole numbers");
        return;
    }
    layout->index_list = at;
}

} // namespace

ply_type ply_type_named(std::string_view word) {
    for (const type_name& entry : type_names)
        if (word == entry.word) return entry.type;
    return ply_type_none;
}

// Resets every field, the fault and finished included, by assigning a default layout.
void ply_layout_start(ply_layout* layout) { *layout = ply_layout{}; }

void ply_layout_take_line(ply_layout* layout, std::string_view line, int64_t line_number) {
    const std::vector<std::string_view> words = ply_words_of(line);
    // Blank lines have no words and are passed over like comments.
    if (words.empty() || words[0] == "comment" || words[0] == "obj_info") return;
    if (words[0] == "element") return take_element(layout, line, words, line_number);
    if (words[0] == "property") return take_property(layout, words, line_number);
    // substr stops at the line's end, so a line shorter than 40 characters is shown whole.
    std::string shown(line.substr(0, 40));
    set_fault(layout, "Header line " + std::to_string(line_number) + " not understood: " + shown);
}

void ply_layout_finish(ply_layout* layout) {
    // Set even when a fault is found, so finished alone does not mean the layout is usable.
    layout->finished = true;
    for (ply_element& element : layout->elements) {
        element.record_bytes = 0;
        element.has_list = false;
        for (const ply_property& property : element.properties) {
            if (property.is_list) element.has_list = true;
            else element.record_bytes += ply_type_size(property.type);
        }
        // Any list makes the record size vary, so it is recorded as 0. Float, float, list gives 0
        // with has_list true.
        if (element.has_list) element.record_bytes = 0;
    }
    // Both lookups run before the fault check, so a duplicate of either name is recorded. A fault
    // from any earlier header line also stops the field search.
    layout->vertex_element = find_element(layout, "vertex");
    layout->face_element = find_element(layout, "face");
    if (!layout->fault.empty()) return;
    if (layout->vertex_element >= 0) find_vertex_fields(layout);
    // The face fields are searched only when the vertex step recorded no fault.
    if (layout->face_element >= 0 && layout->fault.empty()) find_index_list(layout);
}

void ply_layout_classic(ply_layout* layout, uint64_t vertices, uint64_t faces) {
    ply_layout_start(layout);
    // The elements are given no properties, so ply_layout_finish fills in the classic ones.
    layout->elements.push_back({"vertex", vertices, {}, 0, false});
    layout->elements.push_back({"face", faces, {}, 0, false});
    ply_layout_finish(layout);
}

// Runs of spaces and tabs give no empty words, so "  a\t b " gives "a" and "b".
std::vector<std::string_view> ply_words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}
