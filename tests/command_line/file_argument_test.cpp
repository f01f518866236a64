// The PLY file a command line names for the first question, and the command
// lines that name none: options, a chained start, several arguments, names
// the line editor would not take unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/command_line/file_argument.h"

namespace {

// Builds a C-style argv with the program name first, then each argument's own buffer, then a null
// pointer; argc leaves that null out, so {"a.ply"} gives three pointers and argc 2. The vector is
// taken by value so that data() yields writable char pointers that stay alive until the call
// returns.
std::string named_file(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    std::string program = "plyconv";
    argv.push_back(program.data());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return file_argument_from_command_line(static_cast<int>(argv.size()) - 1, argv.data());
}

TEST(FileArgumentTest, OnePlainArgumentEndingInPlyNamesTheFile) {
    struct argument_case {
        const char* name;
        std::vector<std::string> arguments;
        std::string file;
    };
    // A chained start is recognised by this prefix, which the chained cases join to a temporary
    // file name; any such argument must stop a file from being named, even when a valid .ply name
    // comes before it.
    const std::string tag = "(unique-tag:=/@*$+-)";
    // The last two cases mark the length limit: 251 letters plus ".ply" is 255 characters and is
    // accepted, while one more letter gives 256 and names nothing.
    const std::vector<argument_case> cases = {
        {"a name in the current folder", {"mesh.ply"}, "mesh.ply"},
        {"a full name, as a file manager gives it", {"/home/me/meshes/bunny.ply"}, "/home/me/meshes/bunny.ply"},
        {"the suffix in capitals", {"MESH.PLY"}, "MESH.PLY"},
        {"the suffix in mixed case", {"Mesh.Ply"}, "Mesh.Ply"},
        {"a space in the name", {"my mesh.ply"}, "my mesh.ply"},
        {"no argument", {}, ""},
        {"another suffix", {"mesh.stl"}, ""},
        {"ply not as the suffix", {"mesh.ply.bak"}, ""},
        {"ply without a dot", {"meshply"}, ""},
        {"an option", {"--terminal"}, ""},
        {"an option that ends in .ply", {"--x.ply"}, ""},
        {"a dash first", {"-mesh.ply"}, ""},
        {"two arguments", {"a.ply", "b.ply"}, ""},
        {"an X option and a file", {"-display", ":1", "a.ply"}, ""},
        {"a chained start", {tag + "chain001.tmp"}, ""},
        {"a chained start after a name", {"a.ply", tag + "chain001.tmp"}, ""},
        {"a comma the editor would refuse", {"a,b.ply"}, ""},
        {"a leading quote the editor would take as quoting", {"\"a.ply"}, ""},
        {"a control code", {"a\tb.ply"}, ""},
        {"longer than a typed line", {std::string(252, 'a') + ".ply"}, ""},
        {"as long as a typed line", {std::string(251, 'a') + ".ply"}, std::string(251, 'a') + ".ply"},
    };
    // SCOPED_TRACE puts the case name into any failure message, because all the cases run in this
    // one test.
    for (const argument_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(named_file(c.arguments), c.file);
    }
}

} // namespace
