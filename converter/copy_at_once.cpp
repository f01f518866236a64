// The copy's lines in one go: read from the block channel 13 holds, trimmed
// and cleaned by the scans' whole results, written into the room channel 12
// holds.
#include "converter/copy_at_once.h"

#include <cstring>

#include "converter/converter_state.h"
#include "runtime/control/errors.h"
#include "runtime/control/run_state.h"
#include "runtime/files/channels.h"

namespace {

bool is_line_end(uint8_t byte) { return byte == 13 || byte == 10 || byte == 26; }

// The copy's whole cleaning of one line in one pass, as trim, space scan,
// retrim and comma scan leave it: the spaces at both ends left out, every
// run of spaces inside made one, and a run in front of a comma left out
// whole.
struct cleaning {
    int32_t length = 0;        // of the cleaned line
    int32_t retrimmed = 0;     // after the space scan and the retrim: what the remeasure gives
    bool cut = false;          // either scan cut a character
};

cleaning clean_line(const uint8_t* from, int32_t length, uint8_t* to) {
    cleaning c;
    int32_t i = 0;
    while (i < length && from[i] == ' ') ++i;
    int32_t spaces = 0; // the run of spaces before the byte at i
    for (; i < length; ++i) {
        const uint8_t byte = from[i];
        if (byte == ' ') {
            ++spaces;
            continue;
        }
        if (spaces > 0) {
            // A run inside the line: one space stays after the space scan,
            // and the comma scan takes that one too in front of a comma.
            if (spaces > 1 || byte == ',') c.cut = true;
            if (byte == ',') {
                ++c.retrimmed;
            } else {
                to[c.length++] = ' ';
            }
            spaces = 0;
        }
        to[c.length++] = byte;
    }
    c.retrimmed += c.length;
    return c;
}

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

copy_at_once_outcome copy_lines_at_once() {
    if (!converter.at_once) return copy_at_once_goes_on;
    line_results results;
    bool taken = false;
    copy_at_once_outcome outcome = copy_at_once_goes_on;
    for (;;) {
        // Relaxed: an event set meanwhile is seen at the next statement end.
        if (run_state.event_pending.load(std::memory_order_relaxed) != 0 || error_is_pending()) break;
        const channel_held_bytes held = channel_held_input(13, mode_input);
        const uint8_t* bytes = held.bytes;
        int32_t end = 0;
        while (end < held.count && !is_line_end(bytes[end])) ++end;
        // The line end and the two bytes a read looks at after the line must
        // be held; byte 26 ends the file, which the statements handle.
        if (end + 2 >= held.count || bytes[end] == 26) break;
        const bool pair = (bytes[end] == 13 && bytes[end + 1] == 10) || (bytes[end] == 10 && bytes[end + 1] == 13);
        const int32_t next_line = pair ? end + 2 : end + 1;
        if (bytes[next_line] == 26) break; // the look at the next byte would set the end flag

        // The write: the cleaned line and its end, where the channel holds
        // room (a line never grows when cleaned).
        uint8_t* room = channel_write_room(12, mode_output, channel_here, end + 2);
        if (room == nullptr) break;
        const cleaning c = clean_line(bytes, end, room);
        room[c.length] = 13;
        room[c.length + 1] = 10;
        channel_wrote(12, channel_here, c.length + 2);
        channel_take_held(13, channel_here, next_line);

        taken = true;
        results.read = bytes;
        results.read_length = end;
        results.cleaned = room;
        results.cleaned_length = c.length;
        if (c.cut) {
            results.last_cut = room;
            results.last_cut_length = c.length;
        }
        results.length = static_cast<float>(c.retrimmed);

        // The end test: when the copy may end here, the statement decides.
        if (channel_at_end(13) != 0 || error_is_pending()) {
            outcome = copy_at_once_end_test_due;
            break;
        }
    }
    if (taken) leave_variables(results);
    return outcome;
}
