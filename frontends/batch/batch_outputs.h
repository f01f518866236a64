// What the names of a batch command mean for the files: every name checked
// and every OUTBASE made the base the converter is given, before anything is
// converted.
//
// - INPUT and OUTBASE may hold any byte but NUL (which a command line
//   cannot hold), up to the system's limit for a path (PATH_MAX, the
//   outputs' extensions included): the converter takes batch mode's answers
//   whole (line_input_take_answers_whole), not through the line editor's
//   rules for typed keys, which keep the console's 255 bytes and no comma.
// - "-" (standard input) may be the INPUT of one pair only.
// - OUTBASE, with the spaces around it dropped as the converter drops them:
//   - empty: refused (the outputs would be hidden files);
//   - ending in / (or \), or naming a folder that exists: the outputs go
//     into that folder under INPUT's own name, its last part without
//     ".ply" (scans/a.ply with out/ gives out/a); a folder that does not
//     exist is refused, and so is a stream ("-", a pipe, /dev/fd/N, a
//     character device), which has no name;
//   - ending in ".ply" (any case): refused, since pairs are INPUT OUTBASE
//     and this one names a second input;
//   - ending in ".wrl", ".iv" or ".stl" (any case): that extension dropped.
// - -o DIR: DIR must be a folder that exists; every INPUT goes into it as
//   into an OUTBASE that names a folder.
// - Two pairs with the same OUTBASE (as the converter trims it), whether
//   given or made in a folder, are refused: the run that ended last would
//   leave its files over the other's.
// Names in a complaint are shown as text (batch_text_cause).
#pragma once

#include <string>

#include "frontends/batch/batch_arguments.h"

// Makes the request's OUTBASEs the bases to convert into. False with the
// first name that is wrong put into complaint (one line, without
// "plyconv: " and without a line end).
bool batch_outputs_resolve(batch_request* request, std::string* complaint);
