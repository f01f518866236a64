// The line editor with which the program asks its questions.
//
// Program thread only. Keys come from key_read (keyboard.h); while waiting
// the editor releases the temporaries it made, polls stop_program every
// 10 ms, and keeps the display live (autodisplay 1).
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

// Bytes a typed line can hold; further keys are ignored, not even echoed.
inline constexpr int32_t line_input_max_bytes = 255;

// Reads one typed line into the n targets; with line_end 1 ends the screen
// row afterwards. Returns early when stop_program is set.
//
// The targets are cleared first (a variable-length string empty, a fixed
// string all spaces). Each typed byte is echoed with screen_print and the
// text is tested by the field rules (line_fields.h): a byte that makes it
// unacceptable (a comma with one target, say) is taken away again, and
// Backspace takes the last byte away; the screen is then redrawn from a
// copy taken at the start, in one step. On each pass the last field present
// is assigned to its target; a fixed string refuses a field longer than
// itself. Tab gives spaces up to the next multiple of 8 bytes; 7 sounds
// (a 250 ms pause); 10, 11, 12, 28-31 and the extended keys are ignored;
// every other byte, 27 included, is typed. Enter ends the line.
// Cursor shown during the call (cursor_visible 1). When autodisplay was 0
// the call ends by waiting for one more frame (autodisplay -1, which the
// frame builder sets back to 0). Errors 516 and 517 (critical) when the
// screen copies cannot be made. Does nothing while an error is pending.
void read_typed_line(const line_input_target* targets, int32_t n, int32_t line_end);

// Front-end hook for runs without a keyboard (batch): when set,
// read_typed_line takes the next answer from it instead of waiting for keys,
// echoes it and assigns it as if typed. Returns false when no answer is left
// (the target is then assigned "").
//
// "As if typed": the answer's bytes go through the editor's rules (a refused
// comma is dropped, quotes enclose, tab and Backspace edit, at most 255
// bytes, a 13 ends it), then what was accepted is printed byte by byte from
// the cursor, and with line_end 1 the row is ended. No key is waited for and
// autodisplay is not touched. nullptr (the default) goes back to the keyboard.
using line_input_source = bool (*)(std::string& answer);
void line_input_set_source(line_input_source source);

// Whether the answers of the source are taken whole instead: every byte of
// an answer (of any length, commas and control bytes included) assigned
// to the first target as it is, and printed from the cursor as the screen
// prints bytes. For a front end whose answers are names given by a shell,
// which the editor's rules for typed keys would change; the keyboard
// keeps those rules. Off by default.
void line_input_take_answers_whole(bool on);

// Whether a text reaches its target unchanged when it is typed as a whole
// line: at most line_input_max_bytes bytes, no comma (refused), no double
// quote at the start (read as the start of a quoted field) and no control
// code (each acts as an editing key or is ignored).
bool line_input_typed_unchanged(const std::string& text);

// Types text ahead for the next read_typed_line that reads the keyboard:
// its bytes are taken as typed keys, with their echo, and an Enter after
// them, before any key from the keyboard. Keys pressed meanwhile wait in the
// key queue for the line after. An empty text types nothing (and takes back
// what was typed ahead and not yet read). Set before the program thread
// starts (the thread's start publishes it); used by the program thread only
// after that.
void line_input_type_ahead(const std::string& text);
