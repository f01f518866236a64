/*
 * Builds the exact text and bytes the tests expect from the program: the console dialogue rows,
 * the VRML and Inventor files, and the binary STL file. Callers supply only the varying parts
 * (point lines, face lines, extra node lines, facets), and each function splices them between
 * fixed lines in the program's order. The model files end every line in CR LF, while console rows
 * end in LF only.
 */
#include "expected_output.h"

namespace {

// Every line, the last included, gets CR LF, so {"a", "b"} gives "a\r\nb\r\n" and an empty list
// gives "".
std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Only spaces are removed, not tabs: "? " with an empty answer becomes "?".
std::string without_trailing_spaces(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Only spaces at either end are cut; empty or all-space text gives "". For " ab ", first is 1 and
// the last non-space is at 2, so substr(1, 2) gives "ab".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::vector<std::string> dialogue_rows(const std::string& input, const std::string& output_base) {
    // The echoed answer keeps output_base as typed, less trailing spaces, while the last row uses
    // the trimmed base. With base " a ", the answer row is "?  a" and the last row names "a.wrl &
    // a.iv & a.stl".
    const std::string base = trimmed(output_base);
    return {"Software by Halvor Penka " PLYCONV_CONTACT_EMAIL,
            "Input files and output files must be 8 characters prefix",
            "and 3 character suffix (DOS standard).",
            " Beta software use at your own risk.",
            "",
            " This program will only read BINARY ply files",
            " it will NOT read ASCII ply files. The output will",
            " be 3 files: one VRML, one Inventor and one STL",
            " ENTER BINARY PLY (.PLY) file:",
            without_trailing_spaces("? " + input),
            " Enter name of ouput 3D file (Do not put extension)",
            without_trailing_spaces("? " + output_base),
            "",
            " " + input + " > " + base + ".wrl & " + base + ".iv & " + base + ".stl"};
}

std::string rows_text(const std::vector<std::string>& dialogue, const std::vector<std::string>& more) {
    std::string text;
    for (const std::string& row : dialogue) text += row + "\n";
    for (const std::string& row : more) text += row + "\n";
    // A refused file's output gets one more row, refused_last_row, after that message.
    if (!more.empty() && more.back() == "CAN NOT PROCESS FILE") text += std::string(refused_last_row) + "\n";
    return text;
}

std::string expected_wrl(const std::vector<std::string>& points, const std::vector<std::string>& faces,
                         const std::vector<std::string>& lists) {
    std::vector<std::string> lines = {"#VRML V2.0 utf8",
                                      "# Convert BINARY .ply to .wrl (vrml) . by Halvor Penka . " PLYCONV_CONTACT_EMAIL,
                                      "",
                                      "Group {",
                                      "children [",
                                      "Shape {",
                                      "appearance",
                                      "Appearance {",
                                      "material",
                                      "Material {",
                                      "diffuseColor 0.6 0.6 0.5",
                                      "specularColor 0.8 0.8 0.9",
                                      "}",
                                      "}",
                                      "geometry",
                                      "IndexedFaceSet {",
                                      "coord",
                                      "Coordinate {",
                                      "point ["};
    lines.insert(lines.end(), points.begin(), points.end());
    // A "0 0 0" point always follows the caller's points, so the point list is one longer than the
    // points passed.
    for (const char* line : {"0 0 0", "]", "}"}) lines.push_back(line);
    // Extra lists sit after Coordinate closes and before the face set's own fields.
    lines.insert(lines.end(), lists.begin(), lists.end());
    for (const char* line : {"solid FALSE", "creaseAngle 0.5", "coordIndex ["}) lines.push_back(line);
    lines.insert(lines.end(), faces.begin(), faces.end());
    // These close, in order, coordIndex, IndexedFaceSet, Shape, children and Group.
    for (const char* line : {"]", "}", "}", "]", "}"}) lines.push_back(line);
    return crlf_lines(lines);
}

std::string expected_iv(const std::vector<std::string>& points, const std::vector<std::string>& faces,
                        const std::vector<std::string>& lists) {
    std::vector<std::string> lines = {"#Inventor V2.0 ascii",
                                      "# Convert BINARY .ply to .iv (Inventor) by Halvor Penka " PLYCONV_CONTACT_EMAIL,
                                      "",
                                      "Separator {",
                                      "LightModel { model PHONG }",
                                      "ShapeHints { creaseAngle 0.5 }",
                                      "Coordinate3 {",
                                      "point ["};
    lines.insert(lines.end(), points.begin(), points.end());
    for (const char* line : {"0 0 0", "]", "}"}) lines.push_back(line);
    // Extra nodes go inside the Separator ahead of IndexedFaceSet, so they are in effect when it
    // is traversed.
    lines.insert(lines.end(), lists.begin(), lists.end());
    for (const char* line : {"IndexedFaceSet {", "coordIndex ["}) lines.push_back(line);
    lines.insert(lines.end(), faces.begin(), faces.end());
    for (const char* line : {"]", "}", "}"}) lines.push_back(line);
    return crlf_lines(lines);
}

std::string stl_banner() {
    std::string banner = "Convert .ply > .stl (Stereolithography) by Halvor Penka " PLYCONV_CONTACT_EMAIL;
    // Pads with spaces to the 80-byte STL header, or cuts a longer banner to 80.
    banner.resize(80, ' ');
    return banner;
}

std::string expected_stl(int32_t count, const std::vector<stl_facet>& facets) {
    // The count is written as given, not as facets.size(), so a test can expect a header count
    // that disagrees with the facets that follow.
    std::string bytes = stl_banner() + le_int32(count);
    for (const stl_facet& facet : facets) {
        for (float value : facet.normal) bytes += le_float(value);
        for (const vertex3& corner : facet.corners)
            for (float value : corner) bytes += le_float(value);
        // Two zero bytes, the STL attribute byte count, close each facet after its normal and
        // three corners.
        bytes += std::string(2, '\0');
    }
    return bytes;
}
