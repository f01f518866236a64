// The fixed lines of the VRML and Inventor texts, printed on a text
// writer's channel with their line end.
#pragma once

#include <cstdint>

#include "runtime/files/channels.h"
#include "runtime/strings/byte_string.h"

// A fixed line of text on a channel, ended.
inline void text_print_line(int32_t channel, const char* line) {
    channel_print(channel, string_from_text(line), false, false, true);
}

// The banner line: "# " and the banner's 80 bytes, ended.
inline void text_print_banner(int32_t channel, byte_string* banner) {
    channel_print(channel, string_from_text("# "), false, false, false);
    channel_print(channel, banner, false, false, true);
}
