// Batch mode from the command line: one pair converted in this process, as
// it always was, or several pairs each converted by a process of its own,
// one after the other or N at once (-j N).
//
// Each file's run is a child process forked from this one before anything
// else is started here: the child converts its pair exactly as a lone
// `plyconv --batch INPUT.ply OUTBASE` does and ends with that run's status.
// This process starts no thread, so a fork leaves a child as whole as a new
// program, without loading the program again.
//
// Output: with one process at a time and without -q, the runs write straight
// to standard output and standard error, one after the other. Otherwise each
// run's output is collected and printed when the run has ended, in the order
// of the pairs: a file's rows are never mixed with another's. With -q only
// the files that fail are reported, one line each on standard error
// (batch_summary.h).
//
// Exit status: the worst of the files' statuses, which is the highest (0
// converted, 2 a runtime error, 3 cannot be processed, 71 no process could
// be started for a file, 128 + N ended by signal N). A failing file never
// stops the others. Interrupted (SIGINT, SIGTERM, SIGHUP), no further file
// is started; the files under way end as their runs decide, and the status
// is at least 128 + the signal's number.
#pragma once

// Runs batch mode on the arguments that follow --batch. A lone pair without
// options is converted in this process and never returns here. Otherwise
// returns the exit status: batch_bad_usage after printing what is wrong with
// the arguments on standard error (the caller adds the usage text).
int batch_many_main(int count, char** arguments);
