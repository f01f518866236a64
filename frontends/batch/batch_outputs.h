// What the names of a batch command mean for the files: every name checked
// and every OUTBASE made the base the converter is given, before anything is
// converted.
//
// - INPUT and OUTBASE must be names the console's line editor takes as they
//   are (at most 255 bytes, no comma, no double quote first, no control
//   character), as the converter reads them as typed answers.
// - "-" (standard input) may be the INPUT of one pair only.
// - OUTBASE, with the spaces around it dropped as the converter drops them:
//   - empty: refused (the outputs would be hidden files);
//   - ending in / (or \), or naming a folder that exists: the outputs go
//     into that folder under INPUT's own name, its last part without
//     ".ply" (scans/a.ply with out/ gives out/a); a folder that does not
//     exist is refused, and so is "-", which has no name;
//   - ending in ".ply" (any case): refused, since pairs are INPUT OUTBASE
//     and this one names a second input;
//   - ending in ".wrl", ".iv" or ".stl" (any case): that extension dropped.
// - -o DIR: DIR must be a folder that exists; every INPUT goes into it as
//   into an OUTBASE that names a folder.
// - Two INPUTs that a folder would give the same OUTBASE are refused.
#pragma once

#include <string>

#include "frontends/batch/batch_arguments.h"

// Makes the request's OUTBASEs the bases to convert into. False with the
// first name that is wrong put into complaint (one line, without
// "plyconv: " and without a line end).
bool batch_outputs_resolve(batch_request* request, std::string* complaint);
