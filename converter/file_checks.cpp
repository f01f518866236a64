// Names as the OS sees them: emptying the STL file before it is opened, and
// telling whether two names reach the same file. The names are mapped as the
// file channels map them (a backslash separates directories too).
#include <sys/stat.h>
#include <unistd.h>

#include "converter/phases.h"
#include "runtime/files/handle_layer.h"

namespace {

std::string os_name(const byte_string* name) { return handle_os_name(name->bytes, name->length); }

} // namespace

void converter_empty_file(byte_string* name) {
    // A missing file is made by the open that follows; any other failure
    // shows there too.
    (void)::truncate(os_name(name).c_str(), 0);
}

bool converter_same_file(byte_string* a, byte_string* b) {
    struct stat first {}, second {};
    if (::stat(os_name(a).c_str(), &first) != 0 || ::stat(os_name(b).c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
