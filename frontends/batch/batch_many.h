// Batch mode from the command line: one file converted in this process
// (whatever the options: no process of its own to start and wait for), or
// several files each converted by a process of its own, one after the other
// or N at once (-j N).
//
// Each file's run is a child process forked from this one before anything
// else is started here: the child converts its pair exactly as a lone
// `plyconv --batch INPUT.ply OUTBASE` does and ends with that run's status.
// This process starts no thread, so a fork leaves a child as whole as a new
// program, without loading the program again.
//
// Output: with one process at a time and without -q, the runs write straight
// to standard output and standard error, one after the other, each showing
// its place ([3/200]) on a terminal. Otherwise each run's output is
// collected and printed when the run has ended, in the order of the pairs:
// a file's line (or rows, -v) is never mixed with another's, and on a
// terminal standard error counts the files ended. With -q only the files
// that fail are reported, one line each on standard error (batch.h), as
// they are without -q.
//
// The log (--log): each run hands its JSON line to this process through a
// pipe, and this process alone writes the lines, each as its run ends (a
// run that ended without one, cut short by a signal or never started, gets
// one made from its status).
//
// Standard input: a child reads the standard input this process was given
// (it is inherited, and this process never reads it), so the one pair whose
// INPUT is "-" reads it whole, whichever process converts it.
//
// Exit status: the worst of the files' statuses, which is the highest (0
// converted, 2 a runtime error, 3 cannot be processed, 71 no process could
// be started for a file, 128 + N ended by signal N); 73 when the log cannot
// be opened, before anything is converted. A failing file never
// stops the others. Interrupted (SIGINT, SIGTERM, SIGHUP), no further file
// is started; the files under way end as their runs decide, and the status
// is at least 128 + the signal's number.
#pragma once

#include "frontends/batch/batch_arguments.h"

// Converts the files of a request whose names are checked and whose
// OUTBASEs are resolved (batch_outputs_resolve). A lone file is converted in
// this process and never returns here; otherwise returns the exit status.
int batch_many_run(const batch_request& request);
