// The copy's lines in one go: read from the block channel 13 holds, trimmed
// and cleaned by the scans' whole results, written into the room channel 12
// holds.
#include "converter/copy_at_once.h"

#include <cstring>
#include <string>

#include "converter/converter_state.h"
#include "converter/copy_scans.h"
#include "runtime/control/errors.h"
#include "runtime/control/run_state.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_buffer.h"

namespace {

// A line held for channel 13 is never longer than the block it lies in.
constexpr int32_t longest_line = handle_block_bytes;

bool is_line_end(uint8_t byte) { return byte == 13 || byte == 10 || byte == 26; }

// The spaces at both ends of bytes[0 .. length) left out: the first byte
// kept and the count.
int32_t trimmed(const uint8_t* bytes, int32_t length, int32_t* first) {
    int32_t from = 0;
    while (from < length && bytes[from] == ' ') ++from;
    while (length > from && bytes[length - 1] == ' ') --length;
    *first = from;
    return length - from;
}

// The variables the statements of a line leave, kept as bytes while lines
// are taken and given to the converter's strings once at the end.
struct line_results {
    std::string read;     // copy_text: the line as read
    std::string cleaned;  // current_text
    std::string last_cut; // header_text: what the last cut of any line made
    bool cut = false;     // last_cut holds something of these lines
    float length = 0;     // line_length: the length after the retrim
};

void leave_variables(const line_results& r) {
    converter_state& s = converter;
    auto text = [](const std::string& bytes) {
        return string_from_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    };
    string_assign(&s.copy_text, text(r.read));
    string_assign(&s.current_text, text(r.cleaned));
    if (r.cut) string_assign(&s.header_text, text(r.last_cut));
    s.line_length = r.length;
    // The comma scan's loop variable: 0 after its passes from length - 1
    // down to 1, its first value when there was none.
    s.scan_index = r.length - 1 >= 1 ? 0.0 : static_cast<double>(r.length) - 1;
}

} // namespace

copy_at_once_outcome copy_lines_at_once() {
    if (!converter.at_once) return copy_at_once_goes_on;
    static line_results results; // program thread only; keeps its room from call to call
    uint8_t collapsed[longest_line];
    uint8_t cleaned[longest_line];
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

        // take, trim, measure; the space scan; retrim, remeasure; the comma scan.
        int32_t first = 0;
        const int32_t trimmed_length = trimmed(bytes, end, &first);
        const int32_t collapsed_length = copy_collapse_space_runs(bytes + first, trimmed_length, collapsed);
        int32_t refirst = 0;
        const int32_t retrimmed_length = trimmed(collapsed, collapsed_length, &refirst);
        const int32_t cleaned_length = copy_drop_spaces_before_commas(collapsed + refirst, retrimmed_length, cleaned);

        // The write: the line and its end, where the channel holds room.
        uint8_t* room = channel_write_room(12, mode_output, channel_here, cleaned_length + 2);
        if (room == nullptr) break;
        std::memcpy(room, cleaned, static_cast<size_t>(cleaned_length));
        room[cleaned_length] = 13;
        room[cleaned_length + 1] = 10;
        channel_wrote(12, channel_here, cleaned_length + 2);
        channel_take_held(13, channel_here, next_line);

        if (!taken) results.cut = false;
        taken = true;
        results.read.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end));
        results.cleaned.assign(reinterpret_cast<const char*>(cleaned), static_cast<size_t>(cleaned_length));
        if (cleaned_length < retrimmed_length) {
            results.last_cut = results.cleaned;
            results.cut = true;
        } else if (collapsed_length < trimmed_length) {
            // The space scan's last cut, before the retrim.
            results.last_cut.assign(reinterpret_cast<const char*>(collapsed), static_cast<size_t>(collapsed_length));
            results.cut = true;
        }
        results.length = static_cast<float>(retrimmed_length);

        // The end test: when the copy may end here, the statement decides.
        if (channel_at_end(13) != 0 || error_is_pending()) {
            outcome = copy_at_once_end_test_due;
            break;
        }
    }
    if (taken) leave_variables(results);
    return outcome;
}
