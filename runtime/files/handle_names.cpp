// Files by name: the OS name of a file name, and delete, rename, replace,
// look-up, links, unique names and directory lists.
// A file open in a slot is never deleted, renamed or replaced.
#include <algorithm>

#include "runtime/files/handle_internal.h"

// Turns file names given as bytes into OS names, and carries out deletes, renames, replaces,
// look-ups, unique names and directory lists through handle_os. Delete, rename and replace are
// refused as handle_access_refused when handle_name_is_open reports a name they check. A link's
// target is found one step at a time: look the name up without following links, then read one link
// and go on from it.
std::string handle_os_name(const uint8_t* bytes, int32_t length) {
    std::string name;
    // Stops at length or at the first 0 byte, whichever comes first; "a\b" becomes "a/b".
    for (int32_t i = 0; i < length && bytes[i] != 0; ++i) name.push_back(bytes[i] == '\\' ? '/' : char(bytes[i]));
    return name;
}

handle_status handle_delete(const std::string& name) {
    if (handle_name_is_open(name)) return handle_access_refused;
    return handle_os.remove(name.c_str());
}

handle_status handle_rename(const std::string& old_name, const std::string& new_name) {
    if (handle_name_is_open(old_name)) return handle_access_refused;
    return handle_os.rename(old_name.c_str(), new_name.c_str());
}

handle_status handle_replace(const std::string& old_name, const std::string& new_name) {
    if (handle_name_is_open(old_name) || handle_name_is_open(new_name)) return handle_access_refused;
    return handle_os.replace(old_name.c_str(), new_name.c_str());
}

handle_status handle_look_up(const std::string& name, bool follow_links, handle_name_info* info) {
    return handle_os.look_up(name.c_str(), follow_links, info);
}

handle_status handle_link_target(const std::string& name, std::string* target) {
    std::string current = name;
    // The loop runs for links 0 to 40, so 40 links are followed and the name after them still
    // looked at; a 41st link ends the loop as a failure.
    for (int links = 0; links <= 40; ++links) {
        handle_name_info info;
        const handle_status status = handle_os.look_up(current.c_str(), false, &info);
        // A name that reaches nothing counts as the target, just as a name that is not a link
        // does.
        if (status == handle_no_such_file || (status == handle_ok && info.kind != handle_kind_link)) {
            *target = current;
            return handle_ok;
        }
        if (status != handle_ok) return status;
        std::string link;
        if (const handle_status read = handle_os.read_link(current.c_str(), &link); read != handle_ok) return read;
        if (link.empty() || link[0] != '/') {
            const size_t slash = current.rfind('/');
            // A relative link is read from the folder of the link: "d/l" holding "f" gives "d/f".
            // A link with no slash in its name stays as it is.
            link = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
        current = link;
    }
    return handle_other_failure;
}

handle_status handle_make_unique(std::string* name_template, int32_t suffix_length) {
    return handle_os.make_unique(name_template, suffix_length);
}

handle_status handle_list_directory(const std::string& directory, std::vector<handle_dir_entry>* entries) {
    entries->clear();
    // The empty name lists the current directory as ".".
    handle_status status = handle_os.list_directory(directory.empty() ? "." : directory.c_str(), entries);
    if (status != handle_ok) return status;
    // Sorting with std::string's < compares bytes, so the order does not depend on how the OS
    // lists entries.
    std::sort(entries->begin(), entries->end(),
              [](const handle_dir_entry& a, const handle_dir_entry& b) { return a.name < b.name; });
    return handle_ok;
}
