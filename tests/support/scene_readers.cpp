// The VRML and Inventor files read by view3dscene and Coin, and what they must find of a mesh.
#include "scene_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The words of a VRML text: braces and brackets alone, commas and comments
// (# to the end of the line) as spaces.
std::vector<std::string> vrml_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // flush ends the word being built; it runs at every separator and once at the end, so a word
    // at the very end of the text is kept.
    auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    bool comment = false;
    for (char c : text) {
        if (comment) {
            // A comment lasts until the next line feed or carriage return, and that character is
            // dropped the same way a separator would be.
            comment = c != '\n' && c != '\r';
            continue;
        }
        if (c == '#') {
            flush();
            comment = true;
        } else if (c == '{' || c == '}' || c == '[' || c == ']') {
            flush();
            // Braces and brackets become words of their own even when they touch other text:
            // "point[1" gives "point", "[" and "1".
            words.emplace_back(1, c);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
            flush();
        } else {
            word += c;
        }
    }
    flush();
    return words;
}

// The numbers of the list that follows the words `node { field [` from
// position at, three at a time; false when the node is not there.
bool triples_after(const std::vector<std::string>& words, const std::string& node, const std::string& field,
                   mesh_points* triples) {
    // Only the first place where the four words appear in a row is used; later nodes of the same
    // kind are ignored.
    for (size_t i = 0; i + 3 < words.size(); ++i) {
        if (words[i] != node || words[i + 1] != "{" || words[i + 2] != field || words[i + 3] != "[") continue;
        std::vector<double> values;
        // Numbers are read with strtod up to the closing bracket; a word that is not a number
        // becomes 0.
        for (size_t k = i + 4; k < words.size() && words[k] != "]"; ++k) values.push_back(std::strtod(words[k].c_str(), nullptr));
        // Values past the last full triple are dropped, and the return value reports them: seven
        // numbers give two triples and false.
        for (size_t k = 0; k + 2 < values.size(); k += 3) triples->push_back({values[k], values[k + 1], values[k + 2]});
        return values.size() % 3 == 0;
    }
    return false;
}

// The word after the field's name, or "" when the field is not there.
std::string value_of(const std::vector<std::string>& words, const std::string& field) {
    // Returns the word after the first occurrence of the field anywhere in the text, whatever node
    // it belongs to.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == field) return words[i + 1];
    return "";
}

std::string file_text(const std::string& path) {
    // When the file cannot be opened the text comes back empty, so a missing log adds no
    // complaint.
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The world a reader wrote back, as a reading of it.
void read_world(const std::string& text, vrml_reading* reading);

} // namespace

vrml_reading read_with_view3dscene(const temp_folder& folder, const std::string& name) {
    vrml_reading reading;
    // Its settings and its log go into a home of its own, in the folder.
    const std::string home = folder.path() + "/view3dscene-home";
    // DISPLAY is unset and HOME points into the folder, so the program runs with no display and
    // keeps its settings and log there; the world it writes back arrives on standard output.
    const batch_result run =
        run_command(folder, {"env", "-u", "DISPLAY", "HOME=" + home, "view3dscene", "--write", name}, 120);
    // An exit status of -1 or 127 is taken to mean the program could not be run; any other status
    // counts as having run.
    reading.available = run.status != -1 && run.status != 127;
    if (!reading.available) return reading;
    // What it found wrong in the file is logged as warnings of the VRML/X3D
    // reader; its other warnings are about its own start.
    for (const std::string& line : lines_of(file_text(home + "/.config/view3dscene/view3dscene.log")))
        if (line.rfind("Warning: VRML", 0) == 0 || line.rfind("Error", 0) == 0) reading.complaint += line + "\n";
    // A failed run keeps the log's complaints and adds the exit status and standard error; read
    // stays false.
    if (run.status != 0) {
        reading.complaint += "view3dscene ended with " + std::to_string(run.status) + ": " + run.err;
        return reading;
    }
    read_world(run.out, &reading);
    return reading;
}

vrml_reading read_with_tovrmlx3d(const temp_folder& folder, const std::string& name) {
    vrml_reading reading;
    const std::string home = folder.path() + "/tovrmlx3d-home";
    const batch_result run = run_command(folder, {"env", "-u", "DISPLAY", "HOME=" + home, "tovrmlx3d", name}, 120);
    reading.available = run.status != -1 && run.status != 127;
    if (!reading.available) return reading;
    // Its complaints about the file are warnings on standard error.
    for (const std::string& line : lines_of(run.err))
        if (line.find("Warning") != std::string::npos || line.find("Error") != std::string::npos)
            reading.complaint += line + "\n";
    if (run.status != 0) {
        reading.complaint += "tovrmlx3d ended with " + std::to_string(run.status) + ": " + run.err;
        return reading;
    }
    read_world(run.out, &reading);
    return reading;
}

namespace {

void read_world(const std::string& text, vrml_reading* out) {
    vrml_reading& reading = *out;
    const std::vector<std::string> words = vrml_words(text);
    // A Coordinate point list with a whole number of triples is required; without one, read stays
    // false.
    if (!triples_after(words, "Coordinate", "point", &reading.points)) {
        reading.complaint += "no Coordinate node read back";
        return;
    }
    // Colour and normal lists are optional; when one is missing its list stays empty, and its
    // return value is not checked.
    triples_after(words, "Color", "color", &reading.colours);
    triples_after(words, "Normal", "vector", &reading.normals);
    reading.point_set = std::find(words.begin(), words.end(), "PointSet") != words.end();
    // The per-vertex flags are true unless the first field of that name reads FALSE, so a missing
    // field counts as per vertex.
    reading.colour_per_vertex = value_of(words, "colorPerVertex") != "FALSE";
    reading.normal_per_vertex = value_of(words, "normalPerVertex") != "FALSE";
    // Only the first coordIndex list is read, and each negative index closes a face: [0 1 2 -1 2 3
    // 0 -1] gives the faces 0 1 2 and 2 3 0.
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] != "coordIndex" || words[i + 1] != "[") continue;
        std::vector<int32_t> face;
        for (size_t k = i + 2; k < words.size() && words[k] != "]"; ++k) {
            const int32_t index = std::atoi(words[k].c_str());
            if (index >= 0) {
                face.push_back(index);
            } else {
                reading.faces.push_back(face);
                face.clear();
            }
        }
        break;
    }
    // read is set even when no coordIndex list was found, and faces is then left empty.
    reading.read = true;
}

} // namespace

coin_reading read_with_coin(const temp_folder& folder, const std::string& name) {
    coin_reading reading;
#ifdef PLYCONV_COIN_SCENE
    // available is set only when the build defines the coin_scene program; otherwise every field
    // keeps its default.
    reading.available = true;
    const batch_result run = run_command(folder, {PLYCONV_COIN_SCENE, name}, 120);
    std::istringstream in(run.out);
    std::string line;
    // coin_scene prints one keyword per line; lines with an unknown keyword are skipped.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "error") {
            reading.complaint += line + "\n";
        } else if (word == "material_binding") {
            words >> reading.material_binding;
        } else if (word == "normal_binding") {
            words >> reading.normal_binding;
        } else if (word == "diffuse_colours") {
            words >> reading.diffuse_colours;
        } else if (word == "normals") {
            words >> reading.normals;
        } else if (word == "point") {
            // A point line carries x y z, then r g b, then the material index.
            coin_corner c;
            for (double& v : c.point) words >> v;
            for (double& v : c.colour) words >> v;
            words >> c.material;
            reading.points.push_back(c);
        } else if (word == "triangle") {
            // A triangle line is followed by three corner lines; the leading word of each is
            // discarded, then come the point, colour, normal and material.
            reading.triangles.emplace_back();
            for (coin_corner& c : reading.triangles.back()) {
                std::getline(in, line);
                std::istringstream corner(line);
                corner >> word;
                for (double& v : c.point) corner >> v;
                for (double& v : c.colour) corner >> v;
                for (double& v : c.normal) corner >> v;
                corner >> c.material;
            }
        }
    }
    // read needs both a zero exit and no error line.
    reading.read = run.status == 0 && reading.complaint.empty();
    if (run.status != 0) reading.complaint += "coin_scene ended with " + std::to_string(run.status) + ": " + run.err;
#else
    (void)folder;
    (void)name;
#endif
    return reading;
}

namespace {

// Within half a unit of the fourth decimal, and of a float32's rounding of
// a value of that size (the readers hold float32 values).
bool close_to(const std::array<double, 3>& got, const std::array<double, 3>& expected) {
    for (size_t k = 0; k < 3; ++k)
        if (!(std::fabs(got[k] - expected[k]) <= 0.00005 + 1e-6 * std::fabs(expected[k]) + 1e-7)) return false;
    return true;
}

std::string shown(const std::array<double, 3>& v) {
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

void expect_triples(const mesh_points& got, const mesh_points& expected, const std::string& what) {
    // ASSERT returns from this function at the first mismatch, so a failure reports one entry
    // instead of every one after it.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(close_to(got[i], expected[i]))
            << what << " " << i << ": " << shown(got[i]) << " for " << shown(expected[i]);
}

// The vertices at a point (a mesh may have several there).
std::vector<size_t> vertices_at(const mesh_points& vertices, const std::array<double, 3>& point) {
    // Several vertices may sit at one point, so every match is returned, and callers accept any of
    // them.
    std::vector<size_t> found;
    for (size_t i = 0; i < vertices.size(); ++i)
        if (close_to(point, vertices[i])) found.push_back(i);
    return found;
}

} // namespace

void expect_triples_close(const mesh_points& got, const mesh_points& expected, const std::string& what) {
    expect_triples(got, expected, what);
}

void expect_vrml_holds(const vrml_reading& vrml, const mesh_points& vertices, const mesh_faces& faces,
                       const std::string& colour_kind, const mesh_points& colours, const mesh_points& normals) {
    ASSERT_TRUE(vrml.read) << vrml.complaint;
    EXPECT_EQ(vrml.complaint, "");
    mesh_points points = vertices;
    // The point list read back must match the mesh's vertices in order, followed by one extra
    // point, 0 0 0.
    points.push_back({0, 0, 0});
    expect_triples(vrml.points, points, "point");
    EXPECT_EQ(vrml.faces, faces);
    // With colour kind "none" no colours may be read back, whatever the colours argument holds.
    expect_triples(vrml.colours, colour_kind == "none" ? mesh_points{} : colours, "colour");
    // Only face colours may turn colorPerVertex off.
    EXPECT_EQ(vrml.colour_per_vertex, colour_kind != "face");
    expect_triples(vrml.normals, normals, "normal");
    EXPECT_TRUE(vrml.normal_per_vertex);
}

void expect_coin_applies(const coin_reading& coin, const mesh_points& vertices, const mesh_faces& faces,
                         const std::string& colour_kind, const mesh_points& colours, const mesh_points& normals) {
    ASSERT_TRUE(coin.read) << coin.complaint;
    // Vertex colours must be bound PER_VERTEX_INDEXED, face colours PER_FACE, and otherwise
    // OVERALL.
    EXPECT_EQ(coin.material_binding, colour_kind == "vertex" ? "PER_VERTEX_INDEXED"
                                     : colour_kind == "face" ? "PER_FACE"
                                                             : "OVERALL");
    EXPECT_EQ(coin.diffuse_colours, colour_kind == "none" ? 0 : colours.size());
    EXPECT_EQ(coin.normals, normals.size());
    if (!normals.empty()) {
        EXPECT_EQ(coin.normal_binding, "PER_VERTEX_INDEXED");
    }
    // At least one triangle must come back. Coin reports positions, not indices, so each corner is
    // matched to mesh vertices by position.
    ASSERT_FALSE(coin.triangles.empty());
    for (size_t t = 0; t < coin.triangles.size(); ++t) {
        for (const coin_corner& c : coin.triangles[t]) {
            const std::string where = "triangle " + std::to_string(t) + ", material " + std::to_string(c.material);
            const std::vector<size_t> at = vertices_at(vertices, c.point);
            ASSERT_FALSE(at.empty()) << where << ": a corner at no vertex, " << shown(c.point);
            const size_t material = static_cast<size_t>(c.material);
            if (colour_kind == "vertex") {
                // Bound by the corner's index: the material of its vertex.
                ASSERT_LT(material, colours.size()) << where;
                // With vertex colours, the material index must be one of the vertices at the
                // corner's point, and the corner's colour must be that vertex's colour.
                ASSERT_NE(std::find(at.begin(), at.end(), material), at.end()) << where << ": not its vertex";
                ASSERT_TRUE(close_to(c.colour, colours[material])) << where << ": colour " << shown(c.colour);
            } else if (colour_kind == "face") {
                // The faces' materials one after the other: the corner is
                // a vertex of the face whose material it has.
                ASSERT_LT(material, faces.size()) << where;
                // With face colours, the material index names a face, and some vertex at the
                // corner's point must be one of that face's corners.
                const std::vector<int32_t>& face = faces[material];
                ASSERT_TRUE(std::any_of(at.begin(), at.end(), [&](size_t v) {
                    return std::find(face.begin(), face.end(), static_cast<int32_t>(v)) != face.end();
                })) << where << ": not a corner of that face";
                ASSERT_TRUE(close_to(c.colour, colours[material])) << where << ": colour " << shown(c.colour);
            }
            if (!normals.empty()) {
                // The normal only has to match that of some vertex at the point, since vertices at
                // the same point may carry different normals.
                ASSERT_TRUE(std::any_of(at.begin(), at.end(), [&](size_t v) { return close_to(c.normal, normals[v]); }))
                    << where << ": normal " << shown(c.normal);
            }
        }
    }
}
