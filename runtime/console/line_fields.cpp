#include "runtime/console/line_fields.h"

namespace {

constexpr uint8_t quote = 34;
constexpr uint8_t comma = 44;

} // namespace

line_field_split line_fields_split(const uint8_t* text, int32_t length, int32_t target_count) {
    int32_t field = 1;
    int32_t pos = 0;
    for (;;) {
        if (pos < length && text[pos] == quote) {
            const int32_t open = pos + 1;
            int32_t close = open;
            while (close < length && text[close] != quote) ++close;
            // Never closed: the field is the rest of the text.
            if (close == length) return {true, field, open, length - open};
            pos = close + 1;
            if (pos == length) return {true, field, open, close - open};
            // Only a comma may follow the closing quote.
            if (text[pos] != comma) return {false, field, open, close - open};
        } else {
            int32_t end = pos;
            while (end < length && text[end] != comma) ++end;
            if (end == length) return {true, field, pos, length - pos};
            pos = end;
        }
        // text[pos] is a comma: it starts the next field, if there is a
        // target for it.
        if (field == target_count) return {false, field + 1, pos + 1, length - pos - 1};
        ++field;
        ++pos;
    }
}
