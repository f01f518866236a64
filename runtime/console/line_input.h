// The line editor with which the program asks its questions.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/strings/byte_string.h"

enum line_target_type : int32_t {
    line_target_string = 1, // a variable-length or fixed byte_string
};

struct line_input_target {
    void* variable;   // byte_string* for a string target
    int32_t type;     // line_target_type
};

// Reads one typed line into the n targets; with line_end 1 ends the screen
// row afterwards. Returns early when stop_program is set.
void read_typed_line(const line_input_target* targets, int32_t n, int32_t line_end);

// Front-end hook for runs without a keyboard (batch): when set,
// read_typed_line takes the next answer from it instead of waiting for keys,
// echoes it and assigns it as if typed. Returns false when no answer is left
// (the target is then assigned "").
using line_input_source = bool (*)(std::string& answer);
void line_input_set_source(line_input_source source);
