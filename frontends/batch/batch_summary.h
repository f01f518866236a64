// The one line on standard error of a file that did not convert, where no
// report of a runtime error has said why: made from the rows its run printed
// and its exit status.
#pragma once

#include <string>

#include "frontends/batch/batch_arguments.h"

// The cause, as bytes; empty for status 0:
// - for status 3, "CAN NOT PROCESS FILE" and the rows that say why (the
//   rows printed after the answers and the echo of the names), joined by "; ";
// - else "ended by signal N" for a status of 128 + N, or "ended with status N".
std::string batch_summary_cause(const batch_pair& pair, int status, const std::string& rows);

// "plyconv: INPUT: " and the cause, without a line end; empty for status 0.
// Both shown as text: bytes outside printable ASCII as \xNN, the cause cut
// at 200 bytes (batch_text.h).
std::string batch_summary_line(const batch_pair& pair, int status, const std::string& rows);

// The row the converter prints for a file whose first line is not "ply".
extern const char batch_summary_not_ply_row[];
