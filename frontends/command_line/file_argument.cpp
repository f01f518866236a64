// A PLY file named on the command line.
#include "frontends/command_line/file_argument.h"

#include <cctype>

#include "runtime/console/line_input.h"

namespace {

// Case-insensitive test of the last four bytes: "A.PLY" and even ".ply" itself end in it, while a
// name shorter than four bytes never does.
bool ends_in_ply(const std::string& name) {
    const std::string suffix = ".ply";
    if (name.size() < suffix.size()) return false;
    const size_t start = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[start + i])) != suffix[i]) return false;
    return true;
}

} // namespace

// The name is refused when empty or starting with a dash before the suffix and typing checks run.
std::string file_argument_from_command_line(int argc, char** argv) {
    if (argc != 2 || argv[1] == nullptr) return std::string();
    const std::string name = argv[1];
    if (name.empty() || name.front() == '-') return std::string();
    if (!ends_in_ply(name) || !line_input_typed_unchanged(name)) return std::string();
    return name;
}
