#include "scene_readers.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The words of a VRML text: braces and brackets alone, commas and comments
// (# to the end of the line) as spaces.
std::vector<std::string> vrml_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    bool comment = false;
    for (char c : text) {
        if (comment) {
            comment = c != '\n' && c != '\r';
            continue;
        }
        if (c == '#') {
            flush();
            comment = true;
        } else if (c == '{' || c == '}' || c == '[' || c == ']') {
            flush();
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
    for (size_t i = 0; i + 3 < words.size(); ++i) {
        if (words[i] != node || words[i + 1] != "{" || words[i + 2] != field || words[i + 3] != "[") continue;
        std::vector<double> values;
        for (size_t k = i + 4; k < words.size() && words[k] != "]"; ++k) values.push_back(std::strtod(words[k].c_str(), nullptr));
        for (size_t k = 0; k + 2 < values.size(); k += 3) triples->push_back({values[k], values[k + 1], values[k + 2]});
        return values.size() % 3 == 0;
    }
    return false;
}

// The word after the field's name, or "" when the field is not there.
std::string value_of(const std::vector<std::string>& words, const std::string& field) {
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == field) return words[i + 1];
    return "";
}

std::string file_text(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

vrml_reading read_with_view3dscene(const temp_folder& folder, const std::string& name) {
    vrml_reading reading;
    // Its settings and its log go into a home of its own, in the folder.
    const std::string home = folder.path() + "/view3dscene-home";
    const batch_result run =
        run_command(folder, {"env", "-u", "DISPLAY", "HOME=" + home, "view3dscene", "--write", name}, 120);
    reading.available = run.status != -1 && run.status != 127;
    if (!reading.available) return reading;
    // What it found wrong in the file is logged as warnings of the VRML/X3D
    // reader; its other warnings are about its own start.
    for (const std::string& line : lines_of(file_text(home + "/.config/view3dscene/view3dscene.log")))
        if (line.rfind("Warning: VRML", 0) == 0 || line.rfind("Error", 0) == 0) reading.complaint += line + "\n";
    if (run.status != 0) {
        reading.complaint += "view3dscene ended with " + std::to_string(run.status) + ": " + run.err;
        return reading;
    }
    const std::vector<std::string> words = vrml_words(run.out);
    if (!triples_after(words, "Coordinate", "point", &reading.points)) {
        reading.complaint += "no Coordinate node read back";
        return reading;
    }
    triples_after(words, "Color", "color", &reading.colours);
    triples_after(words, "Normal", "vector", &reading.normals);
    reading.colour_per_vertex = value_of(words, "colorPerVertex") != "FALSE";
    reading.normal_per_vertex = value_of(words, "normalPerVertex") != "FALSE";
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
    reading.read = true;
    return reading;
}

coin_reading read_with_coin(const temp_folder& folder, const std::string& name) {
    coin_reading reading;
#ifdef PLYCONV_COIN_SCENE
    reading.available = true;
    const batch_result run = run_command(folder, {PLYCONV_COIN_SCENE, name}, 120);
    std::istringstream in(run.out);
    std::string line;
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
        } else if (word == "triangle") {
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
    reading.read = run.status == 0 && reading.complaint.empty();
    if (run.status != 0) reading.complaint += "coin_scene ended with " + std::to_string(run.status) + ": " + run.err;
#else
    (void)folder;
    (void)name;
#endif
    return reading;
}
