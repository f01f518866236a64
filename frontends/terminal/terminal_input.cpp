// Decoding raw terminal input into keys.
#include "frontends/terminal/terminal_input.h"

#include <cstring>

#include "frontends/terminal/terminal_key_table.h"
#include "runtime/console/keyboard.h"

namespace {

constexpr uint8_t escape = 27;

terminal_key key_of_byte(uint8_t byte) {
    terminal_key key;
    key.character = true;
    key.code = byte;
    switch (byte) {
    case 13:
    case 9:
    case escape:
        return key;
    case 8:
    case 127:
        key.code = 8; // Backspace
        return key;
    case 3:
        key.character = false;
        key.code = key_code_ctrl_break;
        key.ctrl = true;
        return key;
    default:
        break;
    }
    if (byte < 32) key.ctrl = true;
    return key;
}

// The modifier parameter of xterm's sequences: 1 + (1 Shift, 2 Alt, 4
// Ctrl, 8 Meta, which counts as Alt).
void apply_modifiers(terminal_key& key, int32_t parameter) {
    if (parameter < 2) return;
    const int32_t bits = parameter - 1;
    key.shift = (bits & 1) != 0;
    key.alt = (bits & 2) != 0 || (bits & 8) != 0;
    key.ctrl = (bits & 4) != 0;
}

enum class scan_result { complete, incomplete, malformed };

struct sequence {
    uint8_t introducer = 0;
    uint8_t final = 0;
    int32_t parameters[2] = {0, 0}; // the first two; 0 when absent
    int32_t parameter_count = 0;
    int32_t length = 0; // bytes from the Escape to the final byte, both included
};

// Reads the sequence that starts with Escape at bytes[0] and an introducer
// at bytes[1].
scan_result scan_sequence(const uint8_t* bytes, int32_t count, sequence& s) {
    s.introducer = bytes[1];
    int32_t i = 2;
    if (s.introducer == 'O') {
        // SS3: one final byte, which may carry a modifier digit before it
        // on some terminals (ESC O 5 P); the digit is taken as the modifier.
        if (i < count && bytes[i] >= '1' && bytes[i] <= '9') {
            s.parameters[1] = bytes[i] - '0';
            s.parameter_count = 2;
            ++i;
        }
        if (i >= count) return scan_result::incomplete;
        s.final = bytes[i];
        s.length = i + 1;
        return s.final >= 0x40 && s.final <= 0x7E ? scan_result::complete : scan_result::malformed;
    }
    // CSI. The Linux console sends F1-F5 as ESC [ [ A-E.
    if (i < count && bytes[i] == '[') {
        if (i + 1 >= count) return scan_result::incomplete;
        s.introducer = 'L';
        s.final = bytes[i + 1];
        s.length = i + 2;
        return scan_result::complete;
    }
    int32_t value = 0;
    bool in_number = false;
    for (; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (value < 100000) value = value * 10 + (b - '0');
            in_number = true;
        } else if (b == ';') {
            if (s.parameter_count < 2) s.parameters[s.parameter_count] = value;
            ++s.parameter_count;
            value = 0;
            in_number = false;
        } else if (b >= 0x20 && b <= 0x3F) {
            // Other parameter and intermediate bytes (private markers):
            // kept out of the numbers.
        } else if (b >= 0x40 && b <= 0x7E) {
            if (in_number || s.parameter_count > 0) {
                if (s.parameter_count < 2) s.parameters[s.parameter_count] = value;
                ++s.parameter_count;
            }
            s.final = b;
            s.length = i + 1;
            return scan_result::complete;
        } else {
            s.length = i; // a control byte cuts the sequence short
            return scan_result::malformed;
        }
    }
    return scan_result::incomplete;
}

void add_sequence_key(const sequence& s, std::vector<terminal_key>& keys) {
    if (s.introducer == '[' && s.final == 'Z') { // Shift+Tab
        terminal_key key = key_of_byte(9);
        key.shift = true;
        keys.push_back(key);
        return;
    }
    const int32_t number = s.final == '~' ? s.parameters[0] : 0;
    const int32_t code = terminal_key_table_find(s.introducer, s.final, number);
    if (code == 0) return; // a key we have no code for, or a report we did not ask for
    terminal_key key;
    key.code = code;
    if (s.parameter_count >= 2) apply_modifiers(key, s.parameters[1]);
    keys.push_back(key);
}

} // namespace

void terminal_input_decode(terminal_input& input, const uint8_t* bytes, int32_t count, std::vector<terminal_key>& keys) {
    std::vector<uint8_t> all(input.pending, input.pending + input.length);
    all.insert(all.end(), bytes, bytes + count);
    input.length = 0;
    const int32_t n = static_cast<int32_t>(all.size());
    int32_t i = 0;
    while (i < n) {
        if (all[i] != escape) {
            keys.push_back(key_of_byte(all[i]));
            ++i;
            continue;
        }
        if (i + 1 >= n) break; // a lone Escape so far: wait for what follows
        const uint8_t next = all[i + 1];
        if (next == '[' || next == 'O') {
            sequence s;
            const scan_result result = scan_sequence(&all[i], n - i, s);
            if (result == scan_result::incomplete) break;
            if (result == scan_result::complete) add_sequence_key(s, keys);
            i += s.length;
            continue;
        }
        if (next == escape) {
            // Escape twice: the first is the Escape key; the second starts
            // over.
            keys.push_back(key_of_byte(escape));
            ++i;
            continue;
        }
        terminal_key key = key_of_byte(next);
        key.alt = true;
        keys.push_back(key);
        i += 2;
    }
    const int32_t rest = n - i;
    if (rest > 0 && rest <= terminal_input_pending_max) {
        std::memcpy(input.pending, &all[i], static_cast<size_t>(rest));
        input.length = rest;
    }
}

bool terminal_input_waiting(const terminal_input& input) { return input.length > 0; }

void terminal_input_flush(terminal_input& input, std::vector<terminal_key>& keys) {
    if (input.length == 1) {
        keys.push_back(key_of_byte(escape));
    } else if (input.length == 2) {
        terminal_key key = key_of_byte(input.pending[1]);
        key.alt = true;
        keys.push_back(key);
    }
    input.length = 0;
}
