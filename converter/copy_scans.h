// The two cleaning scans of the copy, over converter.current_text (the
// trimmed line) and converter.line_length (its length):
// - the space scan goes right to left and drops the right-hand space of
//   every pair of spaces, so that every run of spaces ends as one;
// - the comma scan goes right to left and drops the space in front of every
//   comma (a run of spaces in front of a comma goes whole).
// Each is a counted loop of numbered statements over converter.scan_index;
// a cut makes converter.header_text the line without the character and the
// next statement takes it as current_text.
#pragma once

#include <cstdint>

#include "runtime/program/statement.h"

// The statement lines of one scan: the loop head, the pair test, the cut
// and the take.
struct copy_scan_lines {
    int32_t scan, test, cut, take;
};

// Which scan: the pair it looks for and which of its two characters a cut
// drops.
enum copy_scan_kind : int32_t {
    copy_scan_spaces, // "  ", the right-hand space goes
    copy_scan_commas, // " ,", the space goes
};

// Runs one scan, statement by statement. (Whole lines are cleaned at once
// by copy_lines_at_once where nothing can see their statements.)
void copy_scan(const statement_runner& run, const copy_scan_lines& lines, copy_scan_kind kind);
