// Whole lines of the copy taken at once. Each line of the copy runs a dozen
// numbered statements (read, take, trim, measure, the two scans, write, end
// test); between them nothing can be seen from outside as long as no event
// or error waits, the line and the bytes after its end are held in memory
// for channel 13 and the cleaned line fits the room channel 12 holds in
// memory: then no statement can fail or be told apart from the next. Such
// lines are copied here in one go, and the converter's variables are left
// as the statements of the last one leave them.
#pragma once

#include <cstdint>

// Copies as many lines from channel 13 to channel 12 as can be taken at once
// (none, possibly). The end test of each line taken finds the copy going on:
// the byte after the line is held, so the file does not end there.
void copy_lines_at_once();
