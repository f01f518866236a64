// The one line that batch mode's -q prints for a file that did not convert,
// made from what its run printed and its exit status.
#pragma once

#include <string>

#include "frontends/batch/batch_arguments.h"

// "plyconv: INPUT: " and the cause, without a line end; empty for status 0.
// The cause is:
// - the run's own reports on standard error ("runtime error 53 at line 93:
//   File not found"), their "plyconv: " dropped, joined by "; ";
// - for status 3, "CAN NOT PROCESS FILE" and the rows that say why (the
//   rows printed after the answers and the echo of the names), joined by "; ";
// - else "ended by signal N" for a status of 128 + N, or "ended with status N".
std::string batch_summary_line(const batch_pair& pair, int status, const std::string& out, const std::string& err);
