// Chained start: a program started by another one takes over saved state from
// a chain file named at the end of its command line. The command line then
// ends with a fixed tag and the file's 12-byte name:
//
//     ... (unique-tag:=/@*$+-)chainNNN.tmp
//
// The name is "chain", three letters or digits, and ".tmp": a file in the
// current directory, never a pattern and never a path. A command line that
// holds the tag in any other way is malformed and is refused before the
// program starts (chained_start_check); the restore leaves it alone. So is
// one whose name reaches a FIFO, a socket or a device in the current
// directory: such a file is never opened (a FIFO's open would wait for a
// writer).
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
#include <string>

// One entry of the shared block: where its bytes go and how many there are.
struct chained_start_entry {
    void* address;
    int32_t size;
};

// Longest saved directory path taken; a longer one refuses the chained start.
inline constexpr int32_t chained_start_path_limit = 4095;

// What a command-line text asks of the chained start.
enum chained_start_form : int32_t {
    chained_start_absent,    // no tag: an ordinary start
    chained_start_named,     // ends with the tag, at the start of an argument, and a chain file name
    chained_start_malformed, // holds the tag in any other way
};

// The form of a command-line text, and of the file its chain file name
// reaches in the current directory (looked up, not opened); for a malformed
// one, *why (when given) gets one line that says what is wrong with it.
chained_start_form chained_start_check(const std::string& command_line, std::string* why);

// On a command line of the named form: opens the chain file for reading
// only (a missing file is never created), reads it, restores the display state and, in order, as many entries as the
// file flags, deletes the file by its exact name, changes to the saved
// directory (a failure is ignored) and removes the tag, the name and the
// space before them from command_line_text. Does nothing on any other
// command line, a malformed one included.
//
// Failures: a file that cannot be opened (53 when it does not exist) leaves
// its runtime error pending (reported at the program's first statement end);
// nothing is then restored, deleted or changed to, but the command line is
// shortened. A
// path longer than chained_start_path_limit, or a display record whose size
// cannot be known (a page of a mode other than text), stops the restore
// there: no entry is restored; the file is still deleted and the command
// line shortened, and with a refused path the directory stays as it is.
void chained_start_restore(const chained_start_entry* entries, int32_t count);
