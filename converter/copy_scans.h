// The two cleaning scans of the copy, over converter.current_text (the
// trimmed line) and converter.line_length (its length):
// - the space scan goes right to left and drops the right-hand space of
//   every pair of spaces, so that every run of spaces ends as one;
// - the comma scan goes right to left and drops the space in front of every
//   comma (a run of spaces in front of a comma goes whole).
// Each is a counted loop of numbered statements over converter.scan_index;
// a cut makes converter.header_text the line without the character and the
// next statement takes it as current_text.
//
// Between the statements of a scan nothing can be seen from outside but the
// scan's result: the statements raise no error and write no file. So when
// nothing is waiting to be seen at a statement end (no event, no pending
// error) the scan is done at once, with the same result in current_text,
// header_text and scan_index as the statements would leave; the statements
// run one by one otherwise, and for lines too long for an exact float32
// length.
#pragma once

#include <cstdint>

#include "runtime/control/statement.h"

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

// Runs one scan: at once when nothing can observe its steps, statement by
// statement otherwise.
void copy_scan(const statement_runner& run, const copy_scan_lines& lines, copy_scan_kind kind);

// The scan statement by statement, always.
void copy_scan_stepwise(const statement_runner& run, const copy_scan_lines& lines, copy_scan_kind kind);

// The scan at once; false (and nothing changed) when it may not be done so.
bool copy_scan_at_once(copy_scan_kind kind);

// What each whole scan makes of a line of length bytes: the result goes to
// `to` (length bytes of room, not overlapping) and its length is returned.
// The space scan leaves every run of spaces as one space; the comma scan
// drops every space in front of a comma (going from the right, a run of
// spaces in front of a comma goes whole).
int32_t copy_collapse_space_runs(const uint8_t* from, int32_t length, uint8_t* to);
int32_t copy_drop_spaces_before_commas(const uint8_t* from, int32_t length, uint8_t* to);
