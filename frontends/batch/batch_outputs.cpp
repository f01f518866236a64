// The OUTBASE of every pair of a batch command: folders, extensions, guards.
#include "frontends/batch/batch_outputs.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <map>

#include "converter/output_writer.h"
#include "runtime/console/line_input.h"
#include "frontends/batch/batch_text.h"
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
    *complaint = kind == kind_none ? "no folder " + batch_text_cause(folder) + " (" + given_as + ")"
                                   : batch_text_cause(folder) + " is not a folder (" + given_as + ")";
    return false;
}

// A name the system can take: at most PATH_MAX bytes (the outputs' names
// with their extension too). Any byte but NUL, which a command line cannot
// hold.
bool name_fits(const std::string& name, size_t extension_bytes, std::string* complaint) {
    if (name.size() + extension_bytes < PATH_MAX) return true;
    *complaint = "\"" + batch_text_cause(name) + "\": longer than the system's limit of " + std::to_string(PATH_MAX - 1) +
                 " bytes for a path";
    return false;
}

// A stream (a pipe, a FIFO, /dev/fd/N, a terminal): read once, with no
// name of a file to give outputs.
bool is_stream(const std::string& input) {
    if (input == byte_source_standard_input_name) return true;
    struct stat info {};
    if (::stat(input.c_str(), &info) != 0) return false;
    return S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode);
}

// The base of the outputs of input in folder: input's last part without
// ".ply".
bool base_in_folder(const std::string& input, const std::string& folder, std::string* base, std::string* complaint) {
    if (input == byte_source_standard_input_name) {
        *complaint = "- (standard input) has no name to give its outputs in " + batch_text_cause(folder) +
                     ": give OUTBASE as a name in the folder";
        return false;
    }
    if (is_stream(input)) {
        *complaint = batch_text_cause(input) + " is a stream, and a stream has no name to give its outputs in " +
                     batch_text_cause(folder) + ": give OUTBASE as a name in the folder";
        return false;
    }
    const size_t separator = input.find_last_of("/\\");
    std::string name = separator == std::string::npos ? input : input.substr(separator + 1);
    if (ends_with_any_case(name, ".ply") && name.size() > 4) name.resize(name.size() - 4);
    if (name.empty() || name == "." || name == "..") {
        *complaint = batch_text_cause(input) + " has no name to give its outputs in " + batch_text_cause(folder);
        return false;
    }
    *base = folder + (ends_in_separator(folder) ? "" : "/") + name;
    return true;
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
        *complaint = "OUTBASE for \"" + batch_text_cause(pair.input) + "\" is empty: the outputs would be the hidden files .wrl, .iv and .stl";
        return false;
    }
    if (ends_in_separator(base) || kind_of(base) == kind_folder) {
        *in_folder = true;
        return folder_exists(base, "OUTBASE of " + pair.input, complaint) &&
               base_in_folder(pair.input, base, &pair.output_base, complaint);
    }
    if (ends_with_any_case(base, ".ply")) {
        *complaint = batch_text_cause(pair.input) + " " + batch_text_cause(pair.output_base) +
                     ": OUTBASE ends in .ply, but pairs are INPUT OUTBASE (to convert files into a folder: -o DIR)";
        return false;
    }
    // The extension of any format given is dropped.
    for (const output_writer* writer : output_writers()) {
        const std::string extension = writer->extension;
        if (!ends_with_any_case(base, extension)) continue;
        pair.output_base = trimmed(base.substr(0, base.size() - extension.size()));
        if (pair.output_base.empty()) {
            *complaint = "OUTBASE " + batch_text_cause(base) + " of " + batch_text_cause(pair.input) + " is an extension alone: give a name";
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
    std::map<std::string, const batch_pair*> bases; // the bases of the pairs so far, as the converter trims them
    for (batch_pair& pair : request->pairs) {
        if (!name_fits(pair.input, 0, complaint)) return false;
        if (pair.input == byte_source_standard_input_name && ++standard_inputs > 1) {
            *complaint = "- (standard input) is given as INPUT more than once; it can be read once";
            return false;
        }
        bool in_folder = false;
        if (!resolve_pair(pair, request->output_dir, &in_folder, complaint)) return false;
        if (!name_fits(pair.output_base, 4, complaint)) return false;
        // Two pairs writing the same files: the one that ends last would
        // leave its outputs over the other's.
        const auto [at, added] = bases.insert({trimmed(pair.output_base), &pair});
        if (!added) {
            *complaint = batch_text_cause(at->second->input) + " and " + batch_text_cause(pair.input) +
                         " would both be written as " + batch_text_cause(trimmed(pair.output_base)) +
                         ".wrl, .iv and .stl";
            return false;
        }
    }
    return true;
}
