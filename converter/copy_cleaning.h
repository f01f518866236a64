// The cleaning of the VRML and Inventor texts, line by line: the spaces at
// both ends left out, every run of spaces inside made one, and a run in
// front of a comma left out whole. And the pass of a text whose lines are
// printed clean already, through the same kind of filter.
#pragma once

#include <cstdint>

struct copy_cleaning {
    int32_t length = 0;    // of the cleaned line
    int32_t retrimmed = 0; // after the space scan and the retrim: what the remeasure gives
    bool cut = false;      // either scan cut a character
};

// Cleans length bytes at from into to (room for length bytes; the two do
// not overlap). Uses the processor's byte shuffles where it has them.
copy_cleaning copy_clean_line(const uint8_t* from, int32_t length, uint8_t* to);

// The same where the caller has 16 more bytes readable after from + length
// and 16 more writable after to + length: nothing is copied aside first.
copy_cleaning copy_clean_line_padded(const uint8_t* from, int32_t length, uint8_t* to);

// The same, byte run by byte run, on any processor.
copy_cleaning copy_clean_line_portable(const uint8_t* from, int32_t length, uint8_t* to);

// Cleans the lines of text into out, each ended by 13 10, as the text
// channels' line filter (handle_line_filter): a line ends at 13 or 10, and
// 13 10 or 10 13 together are one line end. Only complete lines are cleaned
// unless last, when the text ends the file; *taken gets the bytes of the
// lines cleaned, their ends included. out has room for twice length and 32
// bytes more. Returns the bytes written to out.
int32_t copy_clean_text(const uint8_t* text, int32_t length, bool last, uint8_t* out, int32_t* taken);

// The line filter of a text whose every line is printed clean already, each
// ended by 13 10 (a writer's lines_clean): the complete lines (all of the
// text when last) copied to out as they are, *taken their bytes, as
// copy_clean_text takes and writes such a text, without looking into the
// lines. Its channel so writes its file as a cleaned text's channel does:
// the same hand-overs, and a failed write reported by the same statement.
// out has room for length bytes.
int32_t copy_pass_text(const uint8_t* text, int32_t length, bool last, uint8_t* out, int32_t* taken);
