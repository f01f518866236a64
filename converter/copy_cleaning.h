// The copy's whole cleaning of one line, as trim, space scan, retrim and
// comma scan leave it: the spaces at both ends left out, every run of spaces
// inside made one, and a run in front of a comma left out whole.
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
