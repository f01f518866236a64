/*
 * Runs the Python PLY reader on a file through run_command and parses its printed figures back
 * into a ply_reading. The output is read in a fixed order: triangles, bbox, area, volume, the
 * vertex list, the face list, colours, then normals. Each header word is checked before its
 * values, and each list's lines follow the line that gives its count. A word out of place, a short
 * list or a line that does not parse leaves read false, with the start of the output as the
 * complaint. A non-zero exit keeps only the reader's standard error.
 */
#include "ply_reading.h"

#include <sstream>

namespace {

// count lines of three numbers, after the rest of the line read last.
bool take_triples(std::istringstream& in, size_t count, mesh_points* triples) {
    std::string line;
    // This getline eats the rest of the count's line left by >>, so the loop below starts on the
    // first triple's own line.
    std::getline(in, line);
    for (size_t i = 0; i < count && std::getline(in, line); ++i) {
        std::istringstream values(line);
        std::array<double, 3> v{};
        if (!(values >> v[0] >> v[1] >> v[2])) return false;
        triples->push_back(v);
    }
    // If the output ends before count lines, this fails; a count of 0 returns true and adds
    // nothing.
    return triples->size() == count;
}

// The reader prints "name value..." lines; a list's lines follow its count.
bool take_figures(std::istringstream& in, ply_reading* reading) {
    std::string word;
    size_t vertices = 0, faces = 0;
    if (!(in >> word >> reading->triangles) || word != "triangles") return false;
    if (!(in >> word) || word != "bbox") return false;
    // A failed number here puts the stream into its fail state, so the area check below fails as
    // well.
    for (double& v : reading->least) in >> v;
    for (double& v : reading->greatest) in >> v;
    if (!(in >> word >> reading->area) || word != "area") return false;
    if (!(in >> word >> reading->volume) || word != "volume") return false;
    if (!(in >> word >> vertices) || word != "vertices") return false;
    std::string line;
    std::getline(in, line);
    for (size_t i = 0; i < vertices && std::getline(in, line); ++i) {
        std::istringstream values(line);
        std::array<double, 3> v{};
        if (!(values >> v[0] >> v[1] >> v[2])) return false;
        reading->vertices.push_back(v);
    }
    if (!(in >> word >> faces) || word != "faces") return false;
    std::getline(in, line);
    for (size_t i = 0; i < faces && std::getline(in, line); ++i) {
        std::istringstream values(line);
        std::vector<int32_t> corners;
        // Indices are read as long long and narrowed, so a face line may hold any number of
        // corners, none included.
        for (long long index; values >> index;) corners.push_back(static_cast<int32_t>(index));
        reading->faces.push_back(corners);
    }
    // Either list coming up short of its declared count, because the output ended, fails the whole
    // reading.
    if (reading->vertices.size() != vertices || reading->faces.size() != faces) return false;
    size_t colours = 0, normals = 0;
    // The colour line gives its kind word before its count, for example "colours vertex 4".
    if (!(in >> word >> reading->colour_kind >> colours) || word != "colours") return false;
    if (!take_triples(in, colours, &reading->colours)) return false;
    if (!(in >> word >> normals) || word != "normals") return false;
    return take_triples(in, normals, &reading->normals);
}

} // namespace

ply_reading read_ply_independently(const temp_folder& folder, const std::string& path) {
    const batch_result run = run_command(folder, {PLYCONV_PYTHON, PLYCONV_PLY_READER, path});
    ply_reading reading;
    reading.complaint = run.err;
    if (run.status != 0) return reading;
    std::istringstream in(run.out);
    reading.read = take_figures(in, &reading);
    // Only the first 200 characters of the output go into the complaint.
    if (!reading.read) reading.complaint = "output not understood: " + run.out.substr(0, 200);
    return reading;
}
