// The template engine (literal text, field markers, reuse of the template
// from its start) and its single-precision front end.
#include "runtime/strings/template_format.h"

#include <cmath>

#include "runtime/errors/errors.h"
#include "runtime/strings/float32_decimal.h"

namespace {

// Puts the pending value into a scanned numeric field.
using field_writer = void (*)(const template_field& field, const void* value, template_sink* sink);


// Returns result after handing the collected bytes to the output.
int32_t finish(template_sink* sink, int32_t result) {
    template_sink_flush(sink);
    return result;
}

int32_t run_template(byte_string* t, int32_t start, byte_string* output, field_writer write, const void* value) {
    if (error_is_pending()) return 0;
    const int32_t length = t != nullptr ? t->length : 0;
    if (length <= 0) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    // A position is only ever one this engine returned; any other would read
    // outside the template.
    if (start < 0 || start >= length) {
        raise_error(error_illegal_function_call);
        return 0;
    }

    template_sink sink;
    sink.output = output;
    bool pending = true;  // the value has not been put into a field yet
    bool wrapped = false; // the scan went past the end back to the start
    int32_t p = start;
    for (;;) {
        template_field field;
        const int32_t end = template_scan_field(t, p, &field);
        if (end >= 0) {
            if (!pending) return finish(&sink, p);
            write(field, value, &sink);
            pending = false;
            p = end;
            if (p == length) return finish(&sink, 0);
            continue;
        }
        if (template_string_field_at(t, p)) {
            if (!pending) return finish(&sink, p);
            finish(&sink, 0);
            raise_error(error_type_mismatch);
            return 0;
        }
        // Literal text; "_" takes the byte after it literally (a final "_"
        // is itself literal).
        if (t->bytes[p] == '_' && p + 1 < length) ++p;
        template_sink_put(&sink, t->bytes[p]);
        ++p;
        if (p == length) {
            p = 0;
            if (!pending) return finish(&sink, 0);
            // Started at 0, or already round once: the template has no
            // numeric field, and going round again would never end.
            if (start == 0 || wrapped) {
                finish(&sink, 0);
                raise_error(error_illegal_function_call);
                return 0;
            }
            wrapped = true;
        }
    }
}

void write_record(const template_field& field, const void* value, template_sink* sink) {
    template_format_field(field, *static_cast<const digit_record*>(value), sink);
}

// The converter's field: 10 integer places, a point, 4 fraction places and
// nothing else.
bool is_field_10_4(const template_field& f) {
    return f.integer_places == 10 && f.fraction_places == 4 && f.point && !f.thousands && !f.dollar &&
           !f.asterisk_fill && !f.leading_plus && !f.trailing_plus && !f.trailing_minus &&
           f.exponent_digits == 0;
}

void write_float32(const template_field& field, const void* value, template_sink* sink) {
    const float v = *static_cast<const float*>(value);
    if (is_field_10_4(field)) {
        char text[float32_field_10_4_max];
        template_sink_put_bytes(sink, text, float32_field_10_4(v, text));
        return;
    }
    digit_record record;
    float32_digit_record(v, &record);
    template_format_field(field, record, sink);
}

} // namespace

int32_t format_with_template(byte_string* template_text, int32_t position, byte_string* output,
                             const digit_record& record) {
    return run_template(template_text, position, output, write_record, &record);
}

int32_t format_float32_with_template(byte_string* template_text, float value, int32_t position,
                                     byte_string* output) {
    if (error_is_pending()) return 0;
    if (!std::isfinite(value)) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    return run_template(template_text, position, output, write_float32, &value);
}
