// Causes that name the path a failure concerns.
#include "runtime/files/path_causes.h"

#include "runtime/errors/errors.h"

namespace {

// The folder part of a name without its last slash; "" for a name in the
// current folder, "/" for one in the root.
std::string folder_part(const std::string& name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : name.substr(0, slash);
}

// Why the folders of a name do not lead to it: the first of them that does
// not exist, or that is something other than a folder.
std::string missing_folder(const std::string& name) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        if (slash == 0) continue; // the root
        const std::string prefix = name.substr(0, slash);
        handle_name_info info;
        const handle_status status = handle_os.look_up(prefix.c_str(), true, &info);
        if (status == handle_no_such_file || status == handle_no_such_directory)
            return "no folder " + prefix + " for " + name;
        if (status == handle_ok && info.kind != handle_kind_directory)
            return "no folder " + prefix + " for " + name + ": it is a file";
    }
    return "no folder for " + name;
}

// A new file refused: by its folder when the name does not exist yet.
std::string refused(const std::string& name, path_use use) {
    if (use == path_reading) return "no permission to read " + name;
    handle_name_info info;
    if (handle_os.look_up(name.c_str(), true, &info) == handle_ok) return "no permission to write " + name;
    const std::string folder = folder_part(name);
    return "no new file may be made in " + (folder.empty() ? std::string("the current folder") : "folder " + folder) +
           " for " + name;
}

} // namespace

std::string path_cause(handle_status status, const std::string& name, path_use use) {
    switch (status) {
    case handle_no_such_file:
        return "no file " + name;
    case handle_no_such_directory:
        return missing_folder(name);
    case handle_access_refused:
        return refused(name, use);
    case handle_is_directory:
        return "folder " + name + " is not a file";
    case handle_name_too_long:
        return "the name " + name + " is too long for the system";
    case handle_no_space:
        return "no space left on the device for " + name;
    case handle_too_large:
        return "the file size limit is reached by " + name;
    case handle_device_unavailable:
        return use == path_reading ? "neither a file nor a stream that can be read: " + name
                                   : "device not available: " + name;
    case handle_bad_name:
        return "malformed serial-port name: " + name;
    case handle_other_failure:
    case handle_short_write:
        return (use == path_reading ? "could not read " : "could not write ") + name;
    default:
        return std::string();
    }
}

int32_t path_open_error(handle_status status) {
    switch (status) {
    case handle_no_such_directory:
        return error_path_not_found;
    case handle_access_refused:
    case handle_is_directory:
        return error_permission_denied;
    case handle_device_unavailable:
        return error_device_unavailable;
    case handle_bad_name:
        return error_bad_file_name;
    default:
        return error_file_not_found; // no such file, too many files, any other failure
    }
}
