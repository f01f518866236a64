// What one file's run in batch mode came to, and the two forms it is
// reported in: a line for people, a JSON object for programs (--log).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct batch_report {
    std::string input;                // INPUT, as given
    std::vector<std::string> outputs; // the files put in place, in the order written; none unless converted
    int status = 0;                   // the run's exit status (batch.h)
    std::string cause;                // why it did not convert, as bytes; empty when it did
    int64_t vertices = 0;             // records the header declares
    int64_t faces = 0;
    bool point_cloud = false;         // converted as a point cloud: vertices, no faces, no STL
    int64_t facets = 0;               // STL facets written (the faces fanned into triangles)
    int64_t bytes_read = 0;           // the input's length once its records were reached, else the header bytes read
    double seconds = 0;               // from the run's start to its end
};

// "knot.ply: 1536 vertices, 3072 faces -> knot.wrl knot.iv knot.stl (0.02 s)",
// without a line end, for a file that converted; for a point cloud
// "scan.ply: 3 vertices, a point cloud (no faces, no STL) -> scan.wrl scan.iv (0.00 s)". Names are shown as
// batch_text_shown shows them (any byte outside printable ASCII as \xNN).
std::string batch_report_line(const batch_report& report);

// The words of the statuses in the log: "converted", "cannot process",
// "runtime error", "not started", "usage", "signal", or "status N".
std::string batch_report_status_word(int status);

// One JSON object, without a line end: {"input": ..., "outputs": [...],
// "status": word, "exit_status": N, "cause": text or null, "vertices": N,
// "faces": N, "facets": N, "bytes_read": N, "seconds": S}. Names are
// batch_text_json strings; the cause is batch_text_cause's text.
std::string batch_report_json(const batch_report& report);
