// Temporary folders for the tests, and reading a whole file.
#include "temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// mkdtemp replaces the trailing six X characters in place, so the pattern becomes the new folder's
// name. On failure it throws before path_ is set, and the destructor does not run.
temp_folder::temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "plyconv-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

temp_folder::~temp_folder() {
    // The error_code overload of remove_all reports failures through `ignored` instead of
    // throwing, so the destructor never throws.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void temp_folder::write(const std::string& name, const std::string& bytes) const {
    // trunc replaces any earlier contents instead of appending, and binary mode writes bytes such
    // as 10 and 13 unchanged.
    std::ofstream file(at(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives no characters, so the result is the empty string.
    bytes << file.rdbuf();
    return bytes.str();
}

std::string temp_folder::read(const std::string& name) const { return read_file(at(name)); }

bool temp_folder::exists(const std::string& name) const {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link still counts as existing. An error
    // yields a status that is not known, which reads as false.
    return fs::exists(fs::symlink_status(at(name), ignored));
}

std::vector<std::string> temp_folder::names() const {
    std::vector<std::string> names;
    // directory_iterator skips "." and "..". It yields entries in no fixed order, which the sort
    // then fixes.
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}
