// The log of a batch command (--log FILE): one JSON line per input
// (batch_report_json), added to FILE as each file ends.
//
// Several processes may write to one log: each line goes in a single write
// to a descriptor opened for appending, so that lines of processes that
// write at the same time never mix on a local file system. Within one
// command the processes of the files hand their lines to the first process,
// which alone writes them (batch_many.h).
#pragma once

#include <string>

// Opens the log for adding lines: "-" is standard output (descriptor 1);
// any other name a file, created (mode 0666 less the umask) when it does
// not exist, added to when it does. Returns the descriptor, or -1 with the
// complaint (one line, without "plyconv: ").
int batch_log_open(const std::string& name, std::string* complaint);

// Writes a whole line (ending with its line end) in one write where the
// system takes it whole, going on with the rest where it does not.
void batch_log_write(int fd, const std::string& line);
