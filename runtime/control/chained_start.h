// Chained start: a program started by another one takes over saved state from
// a chain file named at the end of its command line. The command line then
// ends with a fixed tag and the file's 12-byte name:
//
//     ... (unique-tag:=/@*$+-)chainNNN.tmp
//
// The file holds a format word, the directory to make current, tagged display
// records and the entries of the program's shared block, each behind a flag
// word 1 and a 64-bit size word (all little-endian). The restore applies what
// the text screen supports (text mode 0 at 80x25: the cells of page 0 and the
// palette) and only consumes the bytes of every other display record.
//
// Thread safety: program thread only, before the program's first statement.
#pragma once

#include <cstdint>

// One entry of the shared block: where its bytes go and how many there are.
struct chained_start_entry {
    void* address;
    int32_t size;
};

// Longest saved directory path taken; a longer one refuses the chained start.
inline constexpr int32_t chained_start_path_limit = 4095;

// On a command line that ends with the tag and a chain file name: reads the
// file, restores the display state and, in order, as many entries as the
// file flags, deletes the file, changes to the saved directory (a failure is
// ignored) and removes the tag, the name and the space before them from
// command_line_text. Does nothing on any other command line.
//
// Failures: a file that cannot be opened leaves its runtime error pending
// (reported at the program's first statement end); nothing is then restored,
// but the directory change is tried and the command line is shortened. A
// path longer than chained_start_path_limit, or a display record whose size
// cannot be known (a page of a mode other than text), stops the restore
// there: no entry is restored; the file is still deleted and the command
// line shortened, and with a refused path the directory stays as it is.
void chained_start_restore(const chained_start_entry* entries, int32_t count);
