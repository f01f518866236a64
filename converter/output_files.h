// The three output files of a conversion. Each is written under a new
// temporary name beside the file it is to replace, and put in place, in one
// step, only when the conversion has completed without an error: a refused,
// failed or interrupted run leaves existing outputs exactly as they were and
// no part of new ones, and of two runs with the same output names each
// leaves whole files (the last to finish wins).
//
// An output name that is a symbolic link is followed to the file it names:
// that file is replaced, and its temporary made beside it. A name that
// reaches a device that can be positioned (/dev/null) is written in place,
// as a file opened there would be, and never renamed over. One that cannot
// be positioned (a FIFO, a socket, a terminal) is refused before anything
// is written: the outputs are written at positions, the STL file's facet
// count last.
//
// The three are put in place as one step that no ending signal splits:
// after a signal none is, and once all three are the run's status is
// settled at 0 (process_end_settle), whatever signal comes.
//
// The temporary names are those of temporary_files.h: removed at every way
// out of the process unless put in place first.
//
// Thread safety: program thread only.
#pragma once

#include <cstdint>

#include "runtime/strings/byte_string.h"

struct output_writer;

// Forgets the outputs of an earlier conversion. Before the first open.
void outputs_begin();

// Opens a writer's file on its channel, as its statement's open: a new
// temporary file beside the file the name reaches, or that file itself in
// place (see above); binary mode for a facet writer, output mode for a text
// writer. An existing regular file this process may not write is refused as
// an open for writing is (70, Permission denied); one that cannot be
// positioned with 75 (Path/File access error), the cause naming it. Errors
// otherwise as channel_open's.
void output_open(const output_writer& writer);

// Closes a writer's channel without writing out what it still holds and
// removes its temporary file: a chosen output the conversion turns out to
// have nothing for (the STL file of a point cloud). It is then left out of
// the outputs (output_writers_leave_out_facets). A file written in place
// (a device) keeps what reached it.
void output_discard(const output_writer& writer);

// Closes the channels of the writers that are closed as they are put in
// place (the STL file's) and puts the chosen writers' outputs in place, in
// the order of the writers' table, unless an end of the program has been
// ordered. On a failure raises its error (as
// temporary_put_in_place) and stops there.
void outputs_put_in_place();

// How many of the chosen outputs were put in place (or written in place).
int32_t outputs_in_place();

// Closes the PLY file's and the writers' channels without writing out what
// they still hold and
// removes every temporary file of the conversion that is still there:
// nothing more of it reaches the disk.
void outputs_discard();

// True when both names reach the same existing file (same device and inode,
// links followed). The names are mapped as the file channels map them (a
// backslash separates folders too).
bool converter_same_file(byte_string* a, byte_string* b);
