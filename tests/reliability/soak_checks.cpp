/*
 * Judges one soak-test batch run against what was expected of it. soak_check compares the standard
 * output rows after the fourteenth. Then, depending on the expected outcome, it checks the exit
 * status, the standard error, the files left in the folder and the outputs. A converted mesh needs
 * a binary STL that matches the expected body and .wrl and .iv texts whose fixed lines, points and
 * faces check_text verifies line by line. A point cloud gives only the two texts, and a refused
 * file or a runtime error must leave nothing but in.ply. Each mismatch adds one message to the
 * returned list.
 */
#include "soak_checks.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

#include "ply_fixture.h"

namespace {

using faults = std::vector<std::string>;

// Keys are strings, compared with the decimal text of the number.
const char* const error_messages[][2] = {{"5", "Illegal function call"}, {"63", "Bad record number"}};

std::string error_text(int number) {
    for (const auto& m : error_messages)
        if (std::to_string(number) == m[0]) return m[1];
    // An unknown number yields "?", so the expected message cannot match and the mismatch is
    // reported.
    return "?";
}

// The lines of a text file whose every line ends with 13 10.
bool crlf_lines(const std::string& text, std::vector<std::string>* lines) {
    // Fails as soon as the remaining text has no "\r\n": "a\r\nb" and a line ending in a lone 10
    // are both refused, while empty text gives no lines and true.
    lines->clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) return false;
        lines->push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return true;
}

// A printed coordinate: its text must be the value to four decimals, as a
// plain number however wide.
bool coordinate_matches(const std::string& text, float value) {
    // Exactly four characters must follow the first '.': "12.5000" has size 7 with the dot at 2,
    // and 7 - 2 = 5 passes, while "12.50" fails.
    if (text.find('.') == std::string::npos || text.size() - text.find('.') != 5) return false;
    char* end = nullptr;
    const long double printed = std::strtold(text.c_str(), &end);
    // The whole text must be consumed and hold only digits, '-' and '.', which rules out
    // exponents, a '+', "inf" and "nan".
    if (end != text.c_str() + text.size() || text.find_first_not_of("-0123456789.") != std::string::npos) return false;
    const long double exact = value;
    // The tolerance is half a unit in the fourth decimal, plus a tiny relative term for the long
    // double rounding of large values.
    return std::fabs(printed - exact) <= 0.00005L + std::fabs(exact) * 1e-18L;
}

// One face line: "i, j, k, -1," (the indices, then -1).
bool parse_face_line(const std::string& line, std::vector<int32_t>* indices) {
    indices->clear();
    std::vector<long long> numbers;
    size_t start = 0;
    // Every item ends at a comma, so a line must end with ','; text after the last comma fails.
    while (start < line.size()) {
        const size_t comma = line.find(',', start);
        if (comma == std::string::npos) return false;
        std::string item = line.substr(start, comma - start);
        // After the first number, each item must start with a space: "1, 2, 3, -1," parses, but
        // "1,2," fails.
        if (!numbers.empty()) {
            if (item.empty() || item[0] != ' ') return false;
            item.erase(0, 1);
        }
        char* end = nullptr;
        numbers.push_back(std::strtoll(item.c_str(), &end, 10));
        if (item.empty() || end != item.c_str() + item.size()) return false;
        start = comma + 1;
    }
    // The last number must be -1, and it is dropped; a line of only "-1," gives no indices and
    // true.
    if (numbers.empty() || numbers.back() != -1) return false;
    numbers.pop_back();
    for (long long n : numbers) indices->push_back(static_cast<int32_t>(n));
    return true;
}

// The point list and the face list of a cleaned .wrl or .iv text, checked
// against the mesh. head: the lines up to "point ["; middle: the lines from
// "0 0 0" to "coordIndex ["; tail: the lines after the face list.
void check_text(const std::string& name, const std::string& text, const std::vector<std::string>& head_start,
                const std::vector<std::string>& middle, const std::vector<std::string>& tail,
                const soak_expectation& x, faults* found) {
    // Each failure pushes one message and returns, so a text reports only its first mismatch.
    std::vector<std::string> lines;
    if (!crlf_lines(text, &lines)) return found->push_back(name + ": a line does not end with 13 10");
    size_t i = 0;
    for (const std::string& want : head_start) {
        if (i >= lines.size() || lines[i] != want)
            return found->push_back(name + ": line " + std::to_string(i + 1) + " is not '" + want + "'");
        ++i;
    }
    while (i < lines.size() && lines[i] != "point [") ++i;
    // i++ steps past "point ["; if it was not found, i equals the size and the list is reported
    // missing.
    if (i++ == lines.size()) return found->push_back(name + ": no point list");
    // x.points is flat x, y, z triples.
    const size_t points = x.points.size() / 3;
    for (size_t p = 0; p < points; ++p, ++i) {
        if (i >= lines.size()) return found->push_back(name + ": the point list ends early");
        std::istringstream fields(lines[i]);
        std::string a, b, c;
        fields >> a >> b >> c;
        const bool comma = !c.empty() && c.back() == ',';
        if (comma) c.pop_back();
        // The line must be exactly three fields with single spaces and a comma right after the
        // third, such as "1.0000 -2.5000 0.0000,".
        if (!comma || lines[i] != a + " " + b + " " + c + "," || !coordinate_matches(a, x.points[3 * p]) ||
            !coordinate_matches(b, x.points[3 * p + 1]) || !coordinate_matches(c, x.points[3 * p + 2]))
            return found->push_back(name + ": point " + std::to_string(p) + " reads '" + lines[i] + "'");
    }
    // middle begins with the extra "0 0 0" point that follows the mesh's own points.
    for (const std::string& want : middle) {
        if (i >= lines.size() || lines[i] != want)
            return found->push_back(name + ": after the points, '" + (i < lines.size() ? lines[i] : "(end)") +
                                    "' instead of '" + want + "'");
        ++i;
    }
    std::vector<int32_t> indices;
    // Faces must appear in the expected order, with the same indices in the same order.
    for (size_t f = 0; f < x.faces.size(); ++f, ++i) {
        if (i >= lines.size() || !parse_face_line(lines[i], &indices) || indices != x.faces[f])
            return found->push_back(name + ": face " + std::to_string(f) + " reads '" +
                                    (i < lines.size() ? lines[i] : "(end)") + "'");
    }
    // min keeps the start inside the lines; the rest must equal tail exactly, so any extra line
    // fails.
    std::vector<std::string> rest(lines.begin() + static_cast<long>(std::min(i, lines.size())), lines.end());
    if (rest != tail) found->push_back(name + ": the lines after the faces are not the closing brackets");
}

// Byte for byte, except that a NaN float32 (at a 4-byte value of a facet)
// matches any NaN.
bool stl_matches(const std::string& got, const std::string& want) {
    // Compares the body after the 80-byte header: a 4-byte count, then 50-byte facets of 12
    // float32 values (48 bytes) and 2 further bytes.
    if (got.size() != want.size()) return false;
    for (size_t at = 0; at < got.size(); ++at) {
        if (got[at] == want[at]) continue;
        // Inside a facet: 4 bytes after the count, 50 per facet, 12 values.
        if (at < 4) return false;
        // For example, at = 4 + 50 + 13 gives in_facet 13 and value_start at - 1, the start of the
        // facet's fourth float; a difference in bytes 48 and 49 of a facet or in the count fails.
        const size_t in_facet = (at - 4) % 50;
        if (in_facet >= 48) return false;
        const size_t value_start = at - in_facet % 4;
        float a, b;
        std::memcpy(&a, got.data() + value_start, 4);
        std::memcpy(&b, want.data() + value_start, 4);
        // NaN bit patterns may differ; the values match only when both are NaN.
        if (!(std::isnan(a) && std::isnan(b))) return false;
    }
    return true;
}

const std::vector<std::string> wrl_head = {"#VRML V2.0 utf8"};
const std::vector<std::string> wrl_middle = {"0 0 0", "]", "}", "solid FALSE", "creaseAngle 0.5", "coordIndex ["};
const std::vector<std::string> wrl_tail = {"]", "}", "}", "]", "}"};
const std::vector<std::string> iv_head = {"#Inventor V2.0 ascii"};
const std::vector<std::string> iv_middle = {"0 0 0", "]", "}", "IndexedFaceSet {", "coordIndex ["};
const std::vector<std::string> iv_tail = {"]", "}", "}"};
// A point cloud's texts: no "0 0 0" after its points, a point set.
const std::vector<std::string> wrl_cloud_end = {"]", "}", "}", "}", "]", "}"};
const std::vector<std::string> iv_cloud_end = {"]", "}", "PointSet {", "}", "}"};

} // namespace

std::vector<std::string> soak_check(const soak_expectation& x, const child_result& run, const temp_folder& folder) {
    faults found;
    const std::vector<std::string> names = folder.names();
    const std::string stl = folder.read("out.stl");
    // Only the header's length and its first 20 characters are checked.
    const bool stl_header_ok = stl.size() >= 80 && stl.compare(0, 20, "Convert .ply > .stl ") == 0;
    // x.stl holds the expected body only, without the header.
    const std::string stl_rest = stl.size() >= 80 ? stl.substr(80) : std::string();

    // The rows after the echo row (the 14th row).
    std::vector<std::string> rows = lines_of(run.out);
    if (rows.size() < 14) {
        found.push_back("fewer than 14 rows on standard output");
    } else {
        rows.erase(rows.begin(), rows.begin() + 14);
        // A refused file's rows end with the one that says nothing was written.
        std::vector<std::string> want = x.rows_after_echo;
        // A refused file's expected rows gain this final row.
        if (x.outcome == soak_cannot_process) want.push_back("Nothing was written: the PLY file cannot be converted");
        if (rows != want) found.push_back("the rows after the echo are not as expected:\n" + run.out);
    }

    switch (x.outcome) {
    case soak_converted: {
        if (run.status != 0) found.push_back("exit status " + std::to_string(run.status) + ", not 0: " + run.err);
        if (!run.err.empty()) found.push_back("standard error is not empty: " + run.err);
        if (names != std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"})
            found.push_back("the folder does not hold exactly in.ply and the three outputs");
        if (!stl_header_ok || !stl_matches(stl_rest, x.stl)) found.push_back("the STL file is not as expected");
        // The count, then 50 bytes for each facet it counts.
        const size_t facets = (x.stl.size() - 4) / 50;
        if (stl.size() != 84 + 50 * facets) found.push_back("the STL file is not 84 + 50 x facets bytes");
        check_text("out.wrl", folder.read("out.wrl"), wrl_head, wrl_middle, wrl_tail, x, &found);
        check_text("out.iv", folder.read("out.iv"), iv_head, iv_middle, iv_tail, x, &found);
        break;
    }
    case soak_point_cloud: {
        if (run.status != 0) found.push_back("exit status " + std::to_string(run.status) + ", not 0: " + run.err);
        if (run.err != "plyconv: in.ply: a point cloud has no facets; no STL written\n")
            found.push_back("standard error is not the point cloud's note: " + run.err);
        if (names != std::vector<std::string>{"in.ply", "out.iv", "out.wrl"})
            found.push_back("the folder does not hold exactly in.ply and the two texts");
        check_text("out.wrl", folder.read("out.wrl"), wrl_head, wrl_cloud_end, {}, x, &found);
        check_text("out.iv", folder.read("out.iv"), iv_head, iv_cloud_end, {}, x, &found);
        break;
    }
    case soak_cannot_process: {
        if (run.status != 3) found.push_back("exit status " + std::to_string(run.status) + ", not 3: " + run.err);
        // One line that names the file and the rows that say why.
        std::string line = "plyconv: in.ply: CAN NOT PROCESS FILE";
        std::string why;
        // Rows before "CAN NOT PROCESS FILE" are joined with "; ", skipping empty ones: {"Bad
        // header", "", "CAN NOT PROCESS FILE"} gives "plyconv: in.ply: CAN NOT PROCESS FILE: Bad
        // header".
        for (const std::string& row : x.rows_after_echo) {
            if (row == "CAN NOT PROCESS FILE") break;
            if (row.empty()) continue;
            why += (why.empty() ? "" : "; ") + row;
        }
        if (!why.empty()) line += ": " + why;
        if (run.err != line + "\n") found.push_back("standard error is '" + run.err + "', not '" + line + "'");
        // Nothing written, nothing left.
        for (const std::string& name : names)
            if (name != "in.ply") found.push_back("a refused file left " + name);
        break;
    }
    case soak_runtime_error: {
        const std::string message = "plyconv: in.ply: runtime error " + std::to_string(x.error_number) + " at line " +
                                    std::to_string(x.error_line) + ": " + error_text(x.error_number) + "\n";
        if (run.status != 2) found.push_back("exit status " + std::to_string(run.status) + ", not 2");
        if (run.err != message) found.push_back("standard error is '" + run.err + "', not '" + message + "'");
        // Nothing written, nothing left.
        if (names != std::vector<std::string>{"in.ply"}) found.push_back("a run ended by an error left more than in.ply");
        break;
    }
    }
    // An empty list means every check passed.
    return found;
}
