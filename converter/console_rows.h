// The converter's rows on the text screen: messages and the two questions.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "runtime/strings/byte_string.h"

// One printed row: each item made to fit and printed, then the row ended.
// The whole print is skipped while a runtime error is pending. The items are
// released by the statement's end, not here.
void converter_print_row(std::initializer_list<byte_string*> items);
void converter_print_row(byte_string* const* items, int32_t count);

// A row of one literal text.
void converter_print_row(const char* text);

// An empty row.
void converter_print_empty_row();

// A question: "? " on the current row, then one typed line into answer,
// which ends the row. Parks the program thread when it is to stop.
void converter_ask(byte_string* answer);

// Text of the file as a row shows it. Printing byte 7 pauses the program
// for 250 ms and leaves no mark, so a row of such bytes would hold the
// program for minutes without showing anything: they are left out.
byte_string* converter_without_bell_bytes(byte_string* text);
