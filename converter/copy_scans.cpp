// The copy's cleaning scans, statement by statement.
#include "converter/copy_scans.h"

#include <cstring>

#include "converter/converter_state.h"
#include "converter/counted_loop.h"
#include "runtime/errors/errors.h"
#include "runtime/strings/number_text.h"

namespace {

// The bytes of the line being cleaned that string_mid(start, length) would
// give: their 0-based offset and count. Worked out here rather than by
// making the substring, because the scans ask this for every character of
// every line.
struct mid_window {
    int64_t offset = 0;
    int64_t count = 0;
};

mid_window window_of_mid(const byte_string& s, int64_t start, int64_t length) {
    // string_mid with a length: bytes asked for before position 1 shorten
    // the window; nothing is left when it starts past the end; it is cut at
    // the end.
    if (start <= 0) {
        length = length + start - 1;
        start = 1;
    }
    if (length <= 0 || start > s.length) return {};
    if (start + length > s.length) length = s.length - start + 1;
    return {start - 1, length};
}

const char* pair_of(copy_scan_kind kind) { return kind == copy_scan_spaces ? "  " : " ,"; }

// Whether the two characters of the line being cleaned at the scan index are
// the pair given (a pair beyond the line's end never is).
bool pair_at_scan_index(const char* pair) {
    converter_state& s = converter;
    const mid_window w =
        window_of_mid(s.current_text, static_cast<int32_t>(round_to_integer(s.scan_index)), 2);
    return w.count == 2 && s.current_text.bytes[w.offset] == static_cast<uint8_t>(pair[0]) &&
           s.current_text.bytes[w.offset + 1] == static_cast<uint8_t>(pair[1]);
}

// The line being cleaned without its character at a 1-based position: the
// characters before it and the characters after it, as the two substrings
// from 1 (position - 1 long) and from position + 1 (the line's length long)
// joined.
byte_string* line_without(int64_t position) {
    converter_state& s = converter;
    const int32_t at = static_cast<int32_t>(position);
    const mid_window left = window_of_mid(s.current_text, 1, at - 1);
    const mid_window right = window_of_mid(s.current_text, at + 1, s.current_text.length);
    byte_string* line = string_new(static_cast<int32_t>(left.count + right.count), true);
    if (left.count > 0) std::memcpy(line->bytes, s.current_text.bytes + left.offset, static_cast<size_t>(left.count));
    if (right.count > 0)
        std::memcpy(line->bytes + left.count, s.current_text.bytes + right.offset, static_cast<size_t>(right.count));
    return line;
}

} // namespace

void copy_scan(const statement_runner& run, const copy_scan_lines& n, copy_scan_kind kind) {
    converter_state& s = converter;
    const char* pair = pair_of(kind);
    // The space scan drops the pair's second character, the comma scan its first.
    const int64_t dropped = kind == copy_scan_spaces ? 1 : 0;
    counted_loop_down(run, n.scan, s.scan_index, extended(s.line_length) - 1, [&] {
        if (run(n.test, [&] { return pair_at_scan_index(pair); })) {
            run(n.cut, [&] { string_assign(&s.header_text, line_without(round_to_integer(s.scan_index) + dropped)); });
            run(n.take, [&] { string_assign(&s.current_text, &s.header_text); });
        }
    });
}
