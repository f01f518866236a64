// The field scanner of digit templates: which bytes at a position make a
// numeric field, and which make a string field marker.
#include "runtime/strings/template_format.h"

namespace {

// Scanner states, in the order a field is read.
enum scan_state : int32_t {
    scan_nothing = 0,    // nothing read yet
    scan_after_plus = 1, // a leading "+"
    scan_integer = 2,    // integer places (or "**", "$$")
    scan_fraction = 3,   // after the point
    scan_exponent = 4,   // after the carets
};

bool run_of(const uint8_t* bytes, int32_t n, uint8_t byte) {
    for (int32_t i = 0; i < n; ++i)
        if (bytes[i] != byte) return false;
    return true;
}

} // namespace

int32_t template_scan_field(const byte_string* template_text, int32_t position, template_field* field) {
    *field = template_field{};
    const uint8_t* b = template_text->bytes;
    const int32_t length = template_text->length;
    int32_t state = scan_nothing;
    int32_t i = position;
    // The first rule that matches the byte at i applies; r counts the bytes
    // from i to the template's end.
    while (i < length) {
        const uint8_t c = b[i];
        const int32_t r = length - i;
        const bool before_point = state <= scan_integer;
        const bool opening = state <= scan_after_plus;

        // A trailing sign ends the field after itself.
        if (state >= scan_integer && (c == '+' || c == '-')) {
            if (c == '+') field->trailing_plus = true;
            else field->trailing_minus = true;
            ++i;
            break;
        }
        // Exponent marks: five carets before four.
        if ((state == scan_integer || state == scan_fraction) && c == '^') {
            if (r >= 5 && run_of(b + i, 5, '^')) {
                field->exponent_digits = 3;
                state = scan_exponent;
                i += 5;
                continue;
            }
            if (r >= 4 && run_of(b + i, 4, '^')) {
                field->exponent_digits = 2;
                state = scan_exponent;
                i += 4;
                continue;
            }
        }
        if (state == scan_fraction && c == '#') {
            ++field->fraction_places;
            ++i;
            continue;
        }
        if (state == scan_integer && c == ',') {
            field->thousands = true;
            ++field->integer_places;
            ++i;
            continue;
        }
        if (before_point && c == '#') {
            ++field->integer_places;
            state = scan_integer;
            ++i;
            continue;
        }
        if (before_point && c == '.') {
            field->point = true;
            state = scan_fraction;
            ++i;
            continue;
        }
        if (opening && c == '*' && r >= 3 && b[i + 1] == '*' && b[i + 2] == '$') {
            field->asterisk_fill = true;
            field->dollar = true;
            field->integer_places = 2;
            state = scan_integer;
            i += 3;
            continue;
        }
        if (opening && c == '*' && r >= 2 && b[i + 1] == '*') {
            field->asterisk_fill = true;
            field->integer_places = 2;
            state = scan_integer;
            i += 2;
            continue;
        }
        if (opening && c == '$' && r >= 2 && b[i + 1] == '$') {
            field->dollar = true;
            field->integer_places = 1;
            state = scan_integer;
            i += 2;
            continue;
        }
        if (state == scan_nothing && c == '+') {
            field->leading_plus = true;
            state = scan_after_plus;
            ++i;
            continue;
        }
        break; // any other byte ends the field before itself
    }
    const bool has_places = field->integer_places > 0 || field->fraction_places > 0;
    if (state >= scan_integer && has_places) return i;
    return -1;
}

bool template_string_field_at(const byte_string* template_text, int32_t position) {
    const uint8_t* b = template_text->bytes;
    const int32_t length = template_text->length;
    const uint8_t c = b[position];
    if (c == '!' || c == '&') return true;
    if (c != '\\') return false;
    int32_t i = position + 1;
    while (i < length && b[i] == ' ') ++i;
    // Without its closing partner a backslash is literal text.
    return i < length && b[i] == '\\';
}
