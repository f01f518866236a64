// The line on standard error of a file that did not convert.
#include "frontends/batch/batch_summary.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "frontends/batch/batch.h"
#include "frontends/batch/batch_text.h"

namespace {

const char report_prefix[] = "plyconv: ";
// The second question's row, as batch mode prints it (trailing spaces
// dropped); its answer follows.
const char second_question[] = " Enter name of ouput 3D file (Do not put extension)";
const std::string cannot_process = "CAN NOT PROCESS FILE";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += "; ";
        text += part;
    }
    return text;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The base as the converter takes it: spaces around it dropped.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows that say why a file cannot be processed. After the second
// question come its answer (one row, more when a long answer wrapped) and an
// empty row; then the echo of the names (when the input was opened), which
// ends with the STL file's name, perhaps wrapped over rows; then the rows of
// the cause, and CAN NOT PROCESS FILE with the rows after it.
std::vector<std::string> cause_rows(const std::vector<std::string>& rows, const std::string& stl_name) {
    size_t at = 0;
    while (at < rows.size() && rows[at] != second_question) ++at;
    while (at < rows.size() && !rows[at].empty()) ++at; // the question and its answer
    while (at < rows.size() && rows[at].empty()) ++at;
    std::vector<std::string> after(rows.begin() + static_cast<std::ptrdiff_t>(at), rows.end());
    for (size_t i = 0; i < after.size(); ++i) {
        // The echo's last row ends with the STL name, or with the part of it
        // that wrapped onto that row.
        if (ends_with(after[i], stl_name) || (!after[i].empty() && ends_with(stl_name, after[i]))) {
            after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(i + 1));
            break;
        }
    }
    // CAN NOT PROCESS FILE, and what follows it (that nothing was written),
    // the line says already.
    after.erase(std::find(after.begin(), after.end(), cannot_process), after.end());
    return after;
}

} // namespace

const char batch_summary_not_ply_row[] = "Header does not have 'ply' as 1st line";

std::string batch_summary_cause(const batch_pair& pair, int status, const std::string& rows) {
    if (status == batch_converted) return std::string();
    if (status == batch_cannot_process) {
        const std::string why = joined(cause_rows(lines_of(rows), trimmed(pair.output_base) + ".stl"));
        return cannot_process + (why.empty() ? "" : ": " + why);
    }
    if (status > 128) return "ended by signal " + std::to_string(status - 128);
    return "ended with status " + std::to_string(status);
}

std::string batch_summary_line(const batch_pair& pair, int status, const std::string& rows) {
    if (status == batch_converted) return std::string();
    return report_prefix + batch_text_shown(pair.input) + ": " + batch_text_cause(batch_summary_cause(pair, status, rows));
}
