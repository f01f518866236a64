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

// The copy's whole cleaning of one line, as trim, space scan, retrim and
// comma scan leave it: the spaces at both ends left out, every run of spaces
// inside made one, and a run in front of a comma left out whole. from and to
// do not overlap; to has room for length bytes.
struct copy_cleaning {
    int32_t length = 0;    // of the cleaned line
    int32_t retrimmed = 0; // after the space scan and the retrim: what the remeasure gives
    bool cut = false;      // either scan cut a character
};
copy_cleaning copy_clean_line(const uint8_t* from, int32_t length, uint8_t* to);
