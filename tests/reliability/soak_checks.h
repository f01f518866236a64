// Checks of what one batch run left, against what the mesh's bytes call for
// (soak_mesh.h): exit status, rows, the runtime error on standard error, the
// files in the folder, the point and index lists of the .wrl and .iv files,
// and the STL file byte for byte (a NaN matching any NaN).
#pragma once

#include <string>
#include <vector>

#include "batch_runner.h"
#include "child_run.h"
#include "soak_mesh.h"

// The faults found in a run of "plyconv --batch in.ply out" in the folder;
// empty when the run did what it must.
std::vector<std::string> soak_check(const soak_expectation& expected, const child_result& run,
                                    const temp_folder& folder);
