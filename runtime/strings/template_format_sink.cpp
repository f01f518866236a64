// Hands the bytes of one formatting call to the caller's output variable.
//
// The output changes exactly as if each byte were concatenated to it and the
// result assigned back; collecting the bytes first makes that one
// concatenation per call (per buffer-full for very wide fields) instead of
// one per byte.
#include <cstring>

#include "runtime/strings/template_format.h"

void template_sink_flush(template_sink* sink) {
    if (sink->used == 0) return;
    // The piece is a read-only temporary over the buffer; the concatenation
    // copies it (or, when the output is empty, the assignment does), so the
    // buffer may be reused at once.
    byte_string* piece = string_from_bytes(sink->buffer, sink->used);
    string_assign(sink->output, string_concat(sink->output, piece));
    sink->used = 0;
}

void template_sink_put_run(template_sink* sink, uint8_t byte, int64_t count) {
    const int64_t room = static_cast<int64_t>(sizeof sink->buffer);
    while (count > 0) {
        if (sink->used == room) template_sink_flush(sink);
        const int64_t free = room - sink->used;
        const int64_t n = count < free ? count : free;
        std::memset(sink->buffer + sink->used, byte, static_cast<size_t>(n));
        sink->used += static_cast<int32_t>(n);
        count -= n;
    }
}

void template_sink_put_bytes(template_sink* sink, const void* bytes, int32_t n) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    const int32_t room = static_cast<int32_t>(sizeof sink->buffer);
    while (n > 0) {
        if (sink->used == room) template_sink_flush(sink);
        const int32_t free = room - sink->used;
        const int32_t step = n < free ? n : free;
        std::memcpy(sink->buffer + sink->used, from, static_cast<size_t>(step));
        sink->used += step;
        from += step;
        n -= step;
    }
}
