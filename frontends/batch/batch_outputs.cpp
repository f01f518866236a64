// The OUTBASE of every pair of a batch command: folders, extensions, guards.
#include "frontends/batch/batch_outputs.h"

#include <cctype>
#include <map>

#include "converter/output_writer.h"
#include "runtime/console/line_input.h"
#include "runtime/files/byte_source.h"
#include "runtime/files/handle_layer.h"

namespace {

bool ends_with_any_case(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    const size_t start = text.size() - end.size();
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[start + i])) != end[i]) return false;
    return true;
}

bool ends_in_separator(const std::string& name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

// The spaces around a name dropped, as the converter drops them.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What a name reaches: a folder, something else, or nothing.
enum name_kind { kind_none, kind_folder, kind_other };

name_kind kind_of(const std::string& name) {
    std::string os_name =
        handle_os_name(reinterpret_cast<const uint8_t*>(name.data()), static_cast<int32_t>(name.size()));
    // "file/" is the file, to say what it is.
    while (os_name.size() > 1 && os_name.back() == '/') os_name.pop_back();
    handle_name_info info;
    if (handle_look_up(os_name, true, &info) != handle_ok) return kind_none;
    return info.kind == handle_kind_directory ? kind_folder : kind_other;
}

// A folder named for outputs must be one that exists.
bool folder_exists(const std::string& folder, const std::string& given_as, std::string* complaint) {
    const name_kind kind = kind_of(folder);
    if (kind == kind_folder) return true;
    *complaint = kind == kind_none ? "no folder " + folder + " (" + given_as + ")"
                                   : folder + " is not a folder (" + given_as + ")";
    return false;
}

// The base of the outputs of input in folder: input's last part without
// ".ply".
bool base_in_folder(const std::string& input, const std::string& folder, std::string* base, std::string* complaint) {
    if (input == byte_source_standard_input_name) {
        *complaint = "- (standard input) has no name to give its outputs in " + folder +
                     ": give OUTBASE as a name in the folder";
        return false;
    }
    const size_t separator = input.find_last_of("/\\");
    std::string name = separator == std::string::npos ? input : input.substr(separator + 1);
    if (ends_with_any_case(name, ".ply") && name.size() > 4) name.resize(name.size() - 4);
    if (name.empty() || name == "." || name == "..") {
        *complaint = input + " has no name to give its outputs in " + folder;
        return false;
    }
    *base = folder + (ends_in_separator(folder) ? "" : "/") + name;
    return true;
}

bool typed_unchanged(const std::string& name, std::string* complaint) {
    if (line_input_typed_unchanged(name)) return true;
    *complaint = "\"" + name +
                 "\": a name must be at most 255 bytes, without a comma, a double quote at the start or control "
                 "characters";
    return false;
}

// One pair's OUTBASE made the base to convert into. *in_folder: the base
// was made from the input's name.
bool resolve_pair(batch_pair& pair, const std::string& output_dir, bool* in_folder, std::string* complaint) {
    *in_folder = false;
    if (!output_dir.empty()) {
        *in_folder = true;
        return base_in_folder(pair.input, output_dir, &pair.output_base, complaint);
    }
    const std::string base = trimmed(pair.output_base);
    if (base.empty()) {
        *complaint = "OUTBASE for \"" + pair.input + "\" is empty: the outputs would be the hidden files .wrl, .iv and .stl";
        return false;
    }
    if (ends_in_separator(base) || kind_of(base) == kind_folder) {
        *in_folder = true;
        return folder_exists(base, "OUTBASE of " + pair.input, complaint) &&
               base_in_folder(pair.input, base, &pair.output_base, complaint);
    }
    if (ends_with_any_case(base, ".ply")) {
        *complaint = pair.input + " " + pair.output_base +
                     ": OUTBASE ends in .ply, but pairs are INPUT OUTBASE (to convert files into a folder: -o DIR)";
        return false;
    }
    // The extension of any format given is dropped.
    for (const output_writer* writer : output_writers()) {
        const std::string extension = writer->extension;
        if (!ends_with_any_case(base, extension)) continue;
        pair.output_base = trimmed(base.substr(0, base.size() - extension.size()));
        if (pair.output_base.empty()) {
            *complaint = "OUTBASE " + base + " of " + pair.input + " is an extension alone: give a name";
            return false;
        }
        break;
    }
    return true;
}

} // namespace

bool batch_outputs_resolve(batch_request* request, std::string* complaint) {
    if (!request->output_dir.empty() && !folder_exists(request->output_dir, "-o", complaint)) return false;
    int standard_inputs = 0;
    std::map<std::string, const batch_pair*> folder_bases; // the bases made from inputs' names
    for (batch_pair& pair : request->pairs) {
        if (!typed_unchanged(pair.input, complaint)) return false;
        if (pair.input == byte_source_standard_input_name && ++standard_inputs > 1) {
            *complaint = "- (standard input) is given as INPUT more than once; it can be read once";
            return false;
        }
        if (request->output_dir.empty() && !typed_unchanged(pair.output_base, complaint)) return false;
        bool in_folder = false;
        if (!resolve_pair(pair, request->output_dir, &in_folder, complaint)) return false;
        if (!typed_unchanged(pair.output_base, complaint)) return false;
        if (!in_folder) continue;
        const auto [at, added] = folder_bases.insert({pair.output_base, &pair});
        if (!added) {
            *complaint = at->second->input + " and " + pair.input + " would both be written as " + pair.output_base +
                         ".wrl, .iv and .stl";
            return false;
        }
    }
    return true;
}
