// Text on channels: printed items and line ends, lines read back, the
// end-of-file test.
#include <cstring>
#include <string>

#include "runtime/errors/errors.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_transfers.h"

namespace {

constexpr int64_t zone_width = 14;

// Results of read_byte besides a byte value 0..255.
constexpr int32_t byte_end = -1;    // end of file, or byte 26 on an input channel
constexpr int32_t byte_failed = -2; // a runtime error has been raised

// Reads one byte at the slot's position. On an input channel byte 26 ends
// the file: the position stays on it and end_flag is set, so every further
// read ends there too.
int32_t read_byte(int32_t slot, bool input_mode) {
    uint8_t byte = 0;
    int32_t done = 0;
    const handle_status status = handle_read(slot, handle_current_position, &byte, 1, &done);
    if (status == handle_short_read) return byte_end; // end_flag set by the short read
    if (status != handle_ok) {
        channel_raise_transfer_error(status, slot, path_reading);
        return byte_failed;
    }
    if (input_mode && byte == 26) {
        handle_seek(slot, handle_position(slot) - 1);
        handle_slot_at(slot)->end_flag = true;
        return byte_end;
    }
    return byte;
}

void step_back(int32_t slot) { handle_seek(slot, handle_position(slot) - 1); }

// After a byte has been read, one more byte is read and stepped back over:
// the position stays, and end_flag tells whether the file ends here.
void look_ahead(int32_t slot, bool input_mode) {
    if (read_byte(slot, input_mode) >= 0) step_back(slot);
}

// After terminator t (13 or 10) on an input channel: 13 10 and 10 13 are one
// line end; any other next byte starts the next line and is read again.
void finish_line_end(int32_t slot, int32_t t) {
    const int32_t c = read_byte(slot, true);
    if (c < 0) return;
    if ((t == 10 && c == 13) || (t == 13 && c == 10)) {
        look_ahead(slot, true);
        return;
    }
    step_back(slot);
}

// Takes the line's bytes that are held in memory up to the next byte that
// may end the line, as reading them one by one would: the position moves
// over them and the end flag is cleared. True when it took any.
bool take_held_run(int32_t channel, bool input_mode, std::string* line) {
    const channel_held_bytes held = channel_held_input(channel, input_mode ? mode_input : mode_binary);
    if (held.count == 0) return false;
    int32_t run = 0;
    if (input_mode) {
        run = channel_input_line_end(held.bytes, held.count);
    } else {
        const void* found = std::memchr(held.bytes, 10, static_cast<size_t>(held.count));
        run = found == nullptr ? held.count : static_cast<int32_t>(static_cast<const uint8_t*>(found) - held.bytes);
    }
    if (run == 0) return false;
    line->append(reinterpret_cast<const char*>(held.bytes), static_cast<size_t>(run));
    channel_take_held(channel, channel_here, run);
    return true;
}

void assign_line(byte_string* target, const std::string& line) {
    byte_string* value = string_new(static_cast<int32_t>(line.size()), true);
    if (!line.empty()) std::memcpy(value->bytes, line.data(), line.size());
    string_assign(target, value);
}

} // namespace

int64_t channel_column_after(int64_t column, const uint8_t* bytes, int32_t length) {
    // Only the bytes after the last 13 count, each but byte 10 one column.
    int32_t from = length;
    while (from > 0 && bytes[from - 1] != 13) --from;
    if (from > 0) column = 1;
    for (int32_t i = from; i < length; ++i) column += bytes[i] != 10;
    return column;
}

void channel_print(int32_t channel, byte_string* text, bool trailing_space, bool next_zone, bool end_line) {
    if (error_is_pending() || channel < 0) return;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) {
        raise_error(error_bad_file_name_or_number);
        return;
    }
    handle_slot* s = handle_slot_at(slot);
    if (s->mode != mode_output) {
        raise_error(error_bad_file_mode);
        return;
    }
    if (!s->can_write) {
        raise_error(error_path_file_access_error);
        return;
    }

    const int32_t length = text == nullptr ? 0 : text->length;
    if (handle_status status = handle_write(slot, handle_current_position, length > 0 ? text->bytes : nullptr, length);
        status != handle_ok) {
        channel_raise_transfer_error(status, slot, path_writing);
        return;
    }
    if (length > 0) s->print_column = channel_column_after(s->print_column, text->bytes, length);

    // Spaces after the item: one after a number, then up to the next zone
    // start; a zone move always gives at least one space.
    int32_t spaces = 0;
    if (trailing_space) {
        ++spaces;
        ++s->print_column;
    }
    if (next_zone) {
        ++spaces;
        ++s->print_column;
        const int64_t into_zone = (s->print_column - 1) % zone_width;
        if (into_zone != 0) {
            spaces += static_cast<int32_t>(zone_width - into_zone);
            s->print_column += zone_width - into_zone;
        }
    }
    static const char blanks[] = "                "; // at most 1 + 1 + 13 spaces
    static_assert(sizeof(blanks) - 1 >= 2 + zone_width - 1);
    if (spaces != 0) {
        if (handle_status status = handle_write(slot, handle_current_position, blanks, spaces); status != handle_ok) {
            channel_raise_transfer_error(status, slot, path_writing);
            return;
        }
    }
    if (end_line) {
        static const uint8_t line_end[2] = {13, 10};
        if (handle_status status = handle_write(slot, handle_current_position, line_end, 2); status != handle_ok) {
            channel_raise_transfer_error(status, slot, path_writing);
            return;
        }
        handle_slot_at(slot)->print_column = 1;
    }
}

void channel_read_line(int32_t channel, byte_string* target) {
    if (error_is_pending()) return;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) {
        raise_error(error_bad_file_name_or_number);
        return;
    }
    const handle_slot* s = handle_slot_at(slot);
    if (!s->can_read) {
        raise_error(error_path_file_access_error);
        return;
    }
    if (s->mode != mode_input && s->mode != mode_binary) {
        raise_error(error_bad_file_mode);
        return;
    }
    const bool input_mode = s->mode == mode_input;

    // The line is collected in one buffer kept from call to call (program
    // thread only), so that a line costs no allocation.
    static std::string line;
    if (line.capacity() > (1 << 16)) std::string().swap(line); // a long line's room is not kept
    line.clear();
    bool any_byte = false;
    for (;;) {
        if (take_held_run(channel, input_mode, &line)) any_byte = true;
        const int32_t byte = read_byte(slot, input_mode);
        if (byte == byte_failed) return; // the bytes collected are dropped
        if (byte == byte_end) {
            if (any_byte) break;
            string_assign(target, string_from_text(""));
            raise_error(error_input_past_end_of_file);
            return;
        }
        any_byte = true;
        if (input_mode && (byte == 13 || byte == 10)) {
            finish_line_end(slot, byte);
            break;
        }
        if (!input_mode && byte == 10) {
            // Binary channel: a line ends at byte 10, one 13 before it is
            // dropped; a lone 13 and byte 26 are line content.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            look_ahead(slot, false);
            break;
        }
        line.push_back(static_cast<char>(byte));
    }
    assign_line(target, line);
}

int32_t channel_at_end(int32_t channel) {
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) {
        raise_error(error_bad_file_name_or_number);
        return 0;
    }
    const handle_slot* s = handle_slot_at(slot);
    if (s->mode == mode_input) {
        int64_t size = 0;
        if (handle_status status = handle_size(slot, &size); status != handle_ok) {
            channel_raise_transfer_error(status, slot, path_reading);
            return 0;
        }
        if (s->position >= size) return -1;
    }
    return s->end_flag ? -1 : 0;
}
