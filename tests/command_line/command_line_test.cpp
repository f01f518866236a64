// The command line as a whole: the mode it asks for, help and version
// anywhere before "--", the options of the window and the terminal, unknown
// options named, and the arguments each mode goes on with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/command_line/command_line.h"

namespace {

// The arguments exclude the program name, which the test puts first. passed_on is compared only
// for the window, terminal and batch modes.
struct line_case {
    const char* name;
    std::vector<std::string> arguments; // after the program name
    command_mode mode;
    std::vector<std::string> passed_on; // the arguments the mode goes on with
    std::string complaint;
};

// Window and terminal keep the program name at the front of what they pass on, and --terminal is
// removed wherever it stands. Batch drops the program name and every --batch before "--", and
// passes on all other words, -q and --help included. Help and version win anywhere before "--";
// after it, words are names and "--" itself is kept. -display must be followed by a name.
const line_case line_cases[] = {
    {"NothingIsTheWindow", {}, command_window, {"plyconv"}, ""},
    {"AFileForTheWindow", {"mesh.ply"}, command_window, {"plyconv", "mesh.ply"}, ""},
    {"TheDisplayAndItsName", {"-display", ":1", "mesh.ply"}, command_window, {"plyconv", "-display", ":1", "mesh.ply"}, ""},
    {"DisplayWithoutAName", {"-display"}, command_bad_usage, {}, "-display wants the name of an X display"},
    {"TerminalFirst", {"--terminal", "mesh.ply"}, command_terminal, {"plyconv", "mesh.ply"}, ""},
    {"TerminalLast", {"mesh.ply", "--terminal"}, command_terminal, {"plyconv", "mesh.ply"}, ""},
    {"HelpShort", {"-h"}, command_help, {}, ""},
    {"HelpAfterAFile", {"mesh.ply", "--help"}, command_help, {}, ""},
    {"HelpInTheTerminal", {"--terminal", "-h"}, command_help, {}, ""},
    {"VersionShort", {"-V"}, command_version, {}, ""},
    {"VersionLong", {"--version"}, command_version, {}, ""},
    {"UnknownLongOption", {"--fast"}, command_bad_usage, {}, "unknown option '--fast'"},
    {"UnknownShortOption", {"mesh.ply", "-x"}, command_bad_usage, {}, "unknown option '-x'"},
    {"HelpAfterTheEndOfOptionsIsAName", {"--", "--help"}, command_window, {"plyconv", "--", "--help"}, ""},
    {"TwoModes", {"--terminal", "--batch", "a.ply", "a"}, command_bad_usage, {}, "--batch and --terminal cannot be given together"},
    {"BatchTakesEverythingElse", {"-q", "--batch", "a.ply", "a", "--help"}, command_batch, {"-q", "a.ply", "a", "--help"}, ""},
    {"BatchTwice", {"--batch", "a.ply", "--batch", "a"}, command_batch, {"a.ply", "a"}, ""},
    {"BatchAfterTheEndOfOptionsIsAName", {"--batch", "--", "--batch", "a"}, command_batch, {"--", "--batch", "a"}, ""},
    {"AChainedStartIsPassedOn", {"(unique-tag:=/@*$+-)chain001.tmp"}, command_window,
     {"plyconv", "(unique-tag:=/@*$+-)chain001.tmp"}, ""},
};

class CommandLine : public testing::TestWithParam<line_case> {};

TEST_P(CommandLine, GivesTheModeAndWhatItGoesOnWith) {
    const line_case& c = GetParam();
    // The argv is built as main receives it: the program name first and a null pointer at
    // argv[argc]. The pointers reach into the buffers of words, so words must outlive argv, and no
    // element of words may be added or removed after argv is filled.
    std::vector<std::string> words = {"plyconv"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const command_request request = command_line_read(static_cast<int>(words.size()), argv.data());

    EXPECT_EQ(request.mode, c.mode);
    EXPECT_EQ(request.complaint, c.complaint);
    // For help, version and bad usage the arguments are left unchecked; only the mode and the
    // complaint count.
    if (c.mode == command_window || c.mode == command_terminal || c.mode == command_batch) {
        std::vector<std::string> passed_on(request.arguments.begin(), request.arguments.end());
        EXPECT_EQ(passed_on, c.passed_on);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(line_cases),
                         [](const testing::TestParamInfo<line_case>& info) { return std::string(info.param.name); });

TEST(CommandLineUsage, ListsEveryBatchOptionOnALineOfItsOwn) {
    const std::string usage = command_line_usage("wrl,iv,stl,obj,x3d,stla,ply", "wrl,iv,stl");
    // Each option starts a line of its own with two spaces. An option that has only a long form is
    // indented by six spaces, so that it lines up with the long forms that follow "-x, ".
    for (const char* line : {"\n  -o, --output-dir DIR ", "\n  -j, --jobs N ", "\n  -q, --quiet ", "\n  -h, --help ",
                             "\n      --decimals N ",
                             "\n  -V, --version "})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    // The usage must end in a newline, because the loop below measures only lines that end in one.
    EXPECT_EQ(usage.back(), '\n');
    // end - start is the length of a line without its newline, and it must be at most 80 bytes.
    for (size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

} // namespace
