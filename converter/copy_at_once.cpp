// The copy's lines in one go: read from the block channel 13 holds, cleaned
// in one pass each, written into the room channel 12 holds.
#include "converter/copy_at_once.h"

#include <cstring>

#include "converter/converter_state.h"
#include "converter/copy_cleaning.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/channels.h"

namespace {

// The variables the statements of the last line taken leave. The bytes lie
// in what the channels hold (the line read in channel 13's block, the
// cleaned lines in channel 12's buffer): nothing in one go writes those out
// or reads a new block, so they stay until the strings take them at the end.
struct line_results {
    const uint8_t* read = nullptr; // copy_text: the line as read
    int32_t read_length = 0;
    const uint8_t* cleaned = nullptr; // current_text
    int32_t cleaned_length = 0;
    const uint8_t* last_cut = nullptr; // header_text: the last line any scan cut, cleaned
    int32_t last_cut_length = 0;
    float length = 0; // line_length: the length after the retrim
};

void leave_variables(const line_results& r) {
    converter_state& s = converter;
    string_assign(&s.copy_text, string_from_bytes(r.read, r.read_length));
    string_assign(&s.current_text, string_from_bytes(r.cleaned, r.cleaned_length));
    // A cut leaves header_text and current_text the same: after a comma cut
    // both are the cleaned line, and after space cuts alone the line the
    // space scan left is already trimmed and has nothing for the comma scan.
    if (r.last_cut != nullptr) string_assign(&s.header_text, string_from_bytes(r.last_cut, r.last_cut_length));
    s.line_length = r.length;
    // The comma scan's loop variable: 0 after its passes from length - 1
    // down to 1, its first value when there was none.
    s.scan_index = r.length - 1 >= 1 ? 0.0 : static_cast<double>(r.length) - 1;
}

} // namespace

void copy_lines_at_once() {
    if (!converter.at_once || error_is_pending()) return;
    // What channel 13 holds of its file (up to the file's end) and the room
    // channel 12 holds; lines are taken from the one into the other while
    // both last, and both channels are moved on once at the end.
    const channel_held_bytes held = channel_held_input(13, mode_input);
    const channel_room room = channel_write_room(12, mode_output, channel_here);
    line_results results;
    int32_t read = 0;    // bytes of held taken
    int32_t written = 0; // bytes of room filled
    // Relaxed: an event set meanwhile is seen at the next statement end.
    while (run_state.event_pending.load(std::memory_order_relaxed) == 0) {
        const uint8_t* line = held.bytes + read;
        const int32_t left = held.count - read;
        const int32_t end = channel_input_line_end(line, left);
        // The line end and the two bytes a read looks at after the line must
        // be held; byte 26 ends the file, which the statements handle.
        if (end + 2 >= left || line[end] == 26) break;
        const bool pair = (line[end] == 13 && line[end + 1] == 10) || (line[end] == 10 && line[end + 1] == 13);
        const int32_t next_line = pair ? end + 2 : end + 1;
        if (line[next_line] == 26) break; // the look at the next byte would set the end flag
        // A line never grows when cleaned.
        if (end + 2 > room.count - written) break;

        uint8_t* const out = room.bytes + written;
        // With sixteen bytes to spare on both sides the line is cleaned where
        // it lies.
        const bool padded = end + 16 <= left && end + 16 <= room.count - written;
        const copy_cleaning c = padded ? copy_clean_line_padded(line, end, out) : copy_clean_line(line, end, out);
        out[c.length] = 13;
        out[c.length + 1] = 10;
        read += next_line;
        written += c.length + 2;

        results.read = line;
        results.read_length = end;
        results.cleaned = out;
        results.cleaned_length = c.length;
        if (c.cut) {
            results.last_cut = out;
            results.last_cut_length = c.length;
        }
        results.length = static_cast<float>(c.retrimmed);
    }
    if (read == 0) return;
    channel_wrote(12, channel_here, written);
    channel_take_held(13, channel_here, read);
    leave_variables(results);
}
