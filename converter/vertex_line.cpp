// The vertex line without the template engine: the template's three fields
// and its literal bytes in the order the engine puts them out.
#include "converter/vertex_line.h"

int32_t vertex_line_decimals = vertex_line_decimals_default;

int32_t vertex_line_text(float x, float y, float z, char* text) {
    int32_t n = float32_field_10_4(x, text);
    text[n++] = ' ';
    n += float32_field_10_4(y, text + n);
    text[n++] = ' ';
    n += float32_field_10_4(z, text + n);
    text[n++] = ',';
    return n;
}
