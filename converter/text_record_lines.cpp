// The record lines of the VRML and Inventor texts, as printed by their
// statements and as bytes.
#include "converter/text_record_lines.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "converter/converter_state.h"
#include "converter/vertex_line.h"
#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "runtime/strings/float32_decimal.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/template_format.h"

namespace {

// Whether the vertex lines are those of the template: float32 coordinates
// in fields of four decimals. Otherwise each field is made from the
// coordinate's value (declared_fields).
bool coordinates_float32() {
    if (vertex_line_decimals != vertex_line_decimals_default) return false;
    const ply_type* type = converter.layout.vertex.type;
    return type[0] == ply_float32 && type[1] == ply_float32 && type[2] == ply_float32;
}

// A field too wide for its ten places is marked "%" by the template; the
// outputs show the number itself, which VRML and Inventor both read.
int32_t without_marks(char* text, int32_t length) {
    if (std::memchr(text, '%', static_cast<size_t>(length)) == nullptr) return length;
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] != '%') text[kept++] = text[i];
    return kept;
}

byte_string* without_marks(byte_string* text) {
    if (text->length == 0 || std::memchr(text->bytes, '%', static_cast<size_t>(text->length)) == nullptr) return text;
    byte_string* copy = string_new(text->length, true);
    std::memcpy(copy->bytes, text->bytes, static_cast<size_t>(text->length));
    return string_left(copy, without_marks(reinterpret_cast<char*>(copy->bytes), copy->length));
}

// The vertex line of float32 coordinates through the digit template.
byte_string* template_vertex_line() {
    converter_state& s = converter;
    byte_string* output = string_new(0, false);
    byte_string* template_text = string_new(0, false);
    string_assign(template_text, string_from_text(vertex_template));
    int32_t position = 0;
    for (float value : {s.vertex_x, s.vertex_y, s.vertex_z}) {
        if (error_is_pending()) break;
        position = format_float32_with_template(template_text, value, position, output);
    }
    string_release(template_text);
    return output;
}

// The fields of the coordinates as declared (not all float32, or decimals
// other than four), written to text: each from its double value, one space apart and a comma after the
// last. Stops before the first value that is not finite; returns the length
// written and whether all three were.
bool declared_fields(char* text, int32_t* length) {
    const converter_state& s = converter;
    int32_t n = 0;
    for (int32_t k = 0; k < 3; ++k) {
        if (!std::isfinite(s.vertex_value[k])) {
            *length = n;
            return false;
        }
        n += vertex_line_decimals == vertex_line_decimals_default
                 ? float64_field_10_4(s.vertex_value[k], text + n)
                 : float64_field_10_n(s.vertex_value[k], vertex_line_decimals, text + n);
        text[n++] = k < 2 ? ' ' : ',';
    }
    *length = n;
    return true;
}

// The vertex line of coordinates as declared; a value that is not finite
// raises error 5 and ends the text there.
byte_string* declared_vertex_line() {
    char text[text_vertex_line_max];
    int32_t n = 0;
    if (!declared_fields(text, &n)) raise_error(error_illegal_function_call);
    byte_string* output = string_new(n, false);
    std::memcpy(output->bytes, text, static_cast<size_t>(n));
    return output;
}

} // namespace

int32_t text_vertex_line_text(char* text) {
    const converter_state& s = converter;
    int32_t n;
    if (coordinates_float32()) {
        if (!std::isfinite(s.vertex_x) || !std::isfinite(s.vertex_y) || !std::isfinite(s.vertex_z)) return -1;
        n = vertex_line_text(s.vertex_x, s.vertex_y, s.vertex_z, text);
    } else if (!declared_fields(text, &n)) {
        return -1;
    }
    return without_marks(text, n);
}

void text_print_vertex_line(int32_t channel) {
    byte_string* line = coordinates_float32() ? template_vertex_line() : declared_vertex_line();
    // A line with marks gives way to a copy without them.
    byte_string* output = without_marks(line);
    if (output != line) string_release(line);
    if (error_is_pending()) {
        // The text made so far is printed without a line end, the error set
        // aside during that print: the first error of the statement wins.
        const int32_t held = error_state.error_pending;
        error_state.error_pending = 0;
        channel_print(channel, output, false, false, false);
        error_state.error_pending = held;
    } else {
        channel_print(channel, output, false, false, true);
    }
    string_release(output);
}

void text_print_corner(int32_t channel, int32_t index) {
    channel_print(channel, number_text_int32(index), true, false, false);
    channel_print(channel, string_from_text(", "), false, false, false);
}

int32_t text_corner_item(int32_t index, char* out) {
    int32_t n = number_text_int32_to(index, out);
    out[n++] = ' ';
    out[n++] = ',';
    out[n++] = ' ';
    return n;
}

void text_print_face_end(int32_t channel) { channel_print(channel, string_from_text("-1,"), false, false, true); }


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

int32_t text_extra_line_text(char* text) {
    const converter_state& s = converter;
    int32_t n = value_text(s.extra_value[0], text);
    text[n++] = ' ';
    n += value_text(s.extra_value[1], text + n);
    text[n++] = ' ';
    n += value_text(s.extra_value[2], text + n);
    text[n++] = ',';
    return n;
}

void text_print_extra_line(int32_t channel) {
    char text[text_extra_line_max];
    const int32_t n = text_extra_line_text(text);
    channel_print(channel, string_from_bytes(text, n), false, false, true);
}
