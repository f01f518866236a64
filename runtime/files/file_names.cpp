// Files by name: deleting by pattern and renaming.
#include <string>
#include <vector>

#include "runtime/errors/errors.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channels.h"

namespace {

std::string os_name_of(const byte_string* s) {
    return s == nullptr ? std::string() : handle_os_name(s->bytes, s->length);
}

// Whether name matches pattern, where "*" stands for any run of bytes (also
// none) and "?" for exactly one byte; every other byte stands for itself.
// Walks both once, going back only to the last "*" on a mismatch.
bool name_matches(const std::string& name, const std::string& pattern) {
    size_t n = 0, p = 0;
    size_t star = std::string::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_n = n;
        } else if (star != std::string::npos) {
            p = star + 1; // let the last "*" take one more byte
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

} // namespace

void delete_files(byte_string* pattern) {
    if (error_is_pending()) return;
    const std::string full = os_name_of(pattern);
    const size_t separator = full.rfind('/');
    const std::string directory = separator == std::string::npos ? std::string() : full.substr(0, separator + 1);
    const std::string last = full.substr(directory.size());

    std::vector<handle_dir_entry> entries;
    if (last.empty() || handle_list_directory(directory, &entries) != handle_ok) {
        raise_error(error_file_not_found);
        return;
    }
    int32_t deleted = 0;
    for (const handle_dir_entry& entry : entries) {
        if (entry.is_directory || !name_matches(entry.name, last)) continue;
        if (handle_status status = handle_delete(directory + entry.name); status != handle_ok) {
            // What was deleted before stays deleted.
            raise_error(handle_refused(status) ? error_file_already_open : error_file_not_found);
            return;
        }
        ++deleted;
    }
    if (deleted == 0) raise_error(error_file_not_found); // no match, or only directories
}

void rename_file(byte_string* old_name, byte_string* new_name) {
    if (error_is_pending()) return;
    switch (handle_rename(os_name_of(old_name), os_name_of(new_name))) {
    case handle_ok:
        return;
    case handle_no_such_file:
    case handle_no_such_directory:
        raise_error(error_file_not_found);
        return;
    case handle_access_refused:
    case handle_is_directory:
        raise_error(error_path_file_access_error);
        return;
    default:
        raise_error(error_illegal_function_call);
        return;
    }
}
