// The line and the JSON object of one file's run.
#include "frontends/batch/batch_report.h"

#include <cstdio>

#include "frontends/batch/batch.h"
#include "frontends/batch/batch_text.h"

namespace {

// Negative durations are printed as 0; the format picks the precision, so 0.0234 gives "0.02" in
// the line and "0.023" in the JSON.
std::string seconds_text(double seconds, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, seconds < 0 ? 0.0 : seconds);
    return text;
}

// Only a count of exactly 1 takes the singular: 1 gives "1 vertex", while 0 and 2 give "0
// vertices" and "2 vertices".
std::string count_of(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string batch_report_line(const batch_report& report) {
    // For a point cloud a fixed phrase takes the place of the face count.
    std::string line = batch_text_shown(report.input) + ": " + count_of(report.vertices, "vertex", "vertices") +
                       (report.point_cloud ? std::string(", a point cloud (no faces, no STL)")
                                           : ", " + count_of(report.faces, "face", "faces")) +
                       " ->";
    // Each output is preceded by a space, so with no outputs the arrow is followed directly by the
    // time.
    for (const std::string& output : report.outputs) line += " " + batch_text_shown(output);
    return line + " (" + seconds_text(report.seconds, "%.2f") + " s)";
}

std::string batch_report_status_word(int status) {
    switch (status) {
    case batch_converted:
        return "converted";
    case batch_cannot_process:
        return "cannot process";
    case batch_runtime_error:
        return "runtime error";
    case batch_cannot_start:
        return "not started";
    case batch_bad_usage:
        return "usage";
    default:
        // Any status above 128 reads "signal", since a run ended by signal N exits with 128 + N;
        // 128 itself falls to "status 128".
        return status > 128 ? "signal" : "status " + std::to_string(status);
    }
}

std::string batch_report_json(const batch_report& report) {
    std::string json = "{\"input\": " + batch_text_json(report.input) + ", \"outputs\": [";
    for (size_t i = 0; i < report.outputs.size(); ++i)
        json += (i == 0 ? "" : ", ") + batch_text_json(report.outputs[i]);
    // An empty cause becomes JSON null; otherwise it passes through batch_text_cause before being
    // quoted.
    json += "], \"status\": " + batch_text_json(batch_report_status_word(report.status)) +
            ", \"exit_status\": " + std::to_string(report.status) + ", \"cause\": " +
            (report.cause.empty() ? std::string("null") : batch_text_json(batch_text_cause(report.cause))) +
            ", \"vertices\": " + std::to_string(report.vertices) + ", \"faces\": " + std::to_string(report.faces) +
            ", \"point_cloud\": " + (report.point_cloud ? "true" : "false") + ", \"facets\": " + std::to_string(report.facets) + ", \"bytes_read\": " +
            std::to_string(report.bytes_read) + ", \"seconds\": " + seconds_text(report.seconds, "%.3f") + "}";
    return json;
}
