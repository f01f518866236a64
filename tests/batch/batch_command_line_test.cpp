// Command lines as a user types them, through the built program: options in
// any place, "--", help and version, unknown options, output folders and
// -o, the guards on OUTBASE, standard input named twice, and failures that
// name their path; each with its exit status, its lines on standard error
// and the files it leaves.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

const std::vector<vertex3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

const char try_help[] = "Try 'plyconv --help'.\n";

// What a run prints on standard output.
enum out_kind { out_none, out_rows, out_usage, out_version };

struct line_case {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    int status;
    std::string err;                   // standard error, whole
    std::vector<std::string> made;     // the names the run added to the folder (sorted)
    out_kind out = out_rows;
};

// The names in a folder and in the folders given inside it.
std::vector<std::string> names_with(const temp_folder& folder, const std::vector<std::string>& inside) {
    std::vector<std::string> names = folder.names();
    for (const std::string& sub : inside)
        for (const auto& entry : std::filesystem::directory_iterator(folder.at(sub)))
            names.push_back(sub + "/" + entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string usage_error(const std::string& cause) { return "plyconv: " + cause + "\n" + try_help; }

const std::vector<std::string> a_outputs = {"a.iv", "a.stl", "a.wrl"};

const line_case line_cases[] = {
    // Options in any place, and the end of them.
    {"OptionAfterThePair", {"--batch", "a.ply", "a", "-q"}, 0, "", a_outputs, out_none},
    {"ModeAfterThePair", {"a.ply", "a", "--batch"}, 0, "", a_outputs},
    {"OptionsBetweenPairs", {"--batch", "a.ply", "a", "-j", "2", "b.ply", "b", "--quiet"}, 0, "",
     {"a.iv", "a.stl", "a.wrl", "b.iv", "b.stl", "b.wrl"}, out_none},
    {"DashedNameAfterTheEndOfOptions", {"--batch", "-q", "--", "-q", "q"}, 0, "", {"q.iv", "q.stl", "q.wrl"}, out_none},
    {"HelpAfterBatch", {"--batch", "a.ply", "a", "--help"}, 0, "", {}, out_usage},
    {"HelpShort", {"-h"}, 0, "", {}, out_usage},
    {"VersionShortAfterBatch", {"--batch", "-V"}, 0, "", {}, out_version},
    {"Version", {"--version"}, 0, "", {}, out_version},
    // Usage errors: one line and where to look.
    {"UnknownShortOption", {"--batch", "-n", "a.ply", "a"}, 64, usage_error("unknown option '-n'"), {}, out_none},
    {"UnknownLongOption", {"--batch", "a.ply", "a", "--fast"}, 64, usage_error("unknown option '--fast'"), {}, out_none},
    {"UnknownOptionOfTheWindow", {"-n"}, 64, usage_error("unknown option '-n'"), {}, out_none},
    {"DashedNameWithoutTheEndOfOptions", {"--batch", "-x.ply", "x"}, 64,
     usage_error("unknown option '-x' in '-x.ply'"), {}, out_none},
    {"NoPairs", {"--batch"}, 64, usage_error("--batch wants INPUT and OUTBASE (or -o DIR and INPUT)"), {}, out_none},
    {"JobsWithoutNumber", {"--batch", "a.ply", "a", "-j"}, 64, usage_error("-j wants a number of processes"), {},
     out_none},
    // The guards on OUTBASE.
    {"TwoPlyFilesAsAPair", {"--batch", "-q", "a.ply", "b.ply"}, 64,
     usage_error("a.ply b.ply: OUTBASE ends in .ply, but pairs are INPUT OUTBASE (to convert files into a folder: -o "
                 "DIR)"),
     {}, out_none},
    {"StlExtensionDropped", {"--batch", "a.ply", "k.stl"}, 0, "", {"k.iv", "k.stl", "k.wrl"}},
    {"WrlExtensionDropped", {"--batch", "a.ply", "k.WRL"}, 0, "", {"k.iv", "k.stl", "k.wrl"}},
    // Output folders.
    {"FolderWithASlash", {"--batch", "scans/c.ply", "out/"}, 0, "", {"out/c.iv", "out/c.stl", "out/c.wrl"}},
    {"ExistingFolder", {"--batch", "a.ply", "out"}, 0, "", {"out/a.iv", "out/a.stl", "out/a.wrl"}},
    {"MissingFolder", {"--batch", "a.ply", "nodir/"}, 64, usage_error("no folder nodir/ (OUTBASE of a.ply)"), {},
     out_none},
    {"OutputDirectory", {"--batch", "-o", "out", "a.ply", "scans/c.ply", "-j2"}, 0, "",
     {"out/a.iv", "out/a.stl", "out/a.wrl", "out/c.iv", "out/c.stl", "out/c.wrl"}},
    {"OutputDirectoryLongAndQuiet", {"--batch", "--output-dir=out", "-q", "scans/c.ply"}, 0, "",
     {"out/c.iv", "out/c.stl", "out/c.wrl"}, out_none},
    {"OutputDirectoryMissing", {"--batch", "-o", "nodir", "a.ply"}, 64, usage_error("no folder nodir (-o)"), {},
     out_none},
    {"OutputDirectoryGivesTwoInputsOneName", {"--batch", "-o", "out", "a.ply", "scans/a.ply"}, 64,
     usage_error("a.ply and scans/a.ply would both be written as out/a.wrl, .iv and .stl"), {}, out_none},
    {"StandardInputTwice", {"--batch", "-", "x", "-", "y"}, 64,
     usage_error("- (standard input) is given as INPUT more than once; it can be read once"), {}, out_none},
    {"StandardInputIntoAFolder", {"--batch", "-", "out/"}, 64,
     usage_error("- (standard input) has no name to give its outputs in out/: give OUTBASE as a name in the folder"),
     {}, out_none},
    // Failures name the path and what is wrong with it, with -q or without.
    {"MissingOutputFolder", {"--batch", "-q", "a.ply", "nodir/knot"}, 2,
     "plyconv: a.ply: runtime error 76 at line 94: Path not found (no folder nodir for nodir/knot.wrl)\n", {},
     out_none},
    {"MissingInput", {"--batch", "missing.ply", "m"}, 2,
     "plyconv: missing.ply: runtime error 53 at line 93: File not found (no file missing.ply)\n", {}},
    {"FolderAsInput", {"--batch", "out", "x"}, 2,
     "plyconv: out: runtime error 70 at line 93: Permission denied (folder out is not a file)\n", {}},
    {"NeitherFileNorStream", {"--batch", "in.sock", "s"}, 2,
     "plyconv: in.sock: runtime error 68 at line 93: Device unavailable (neither a file nor a stream that can be "
     "read: in.sock)\n",
     {}},
    {"RefusedFileWithoutQuiet", {"--batch", "text.ply", "t"}, 3,
     "plyconv: text.ply: CAN NOT PROCESS FILE: This program only reads little endian binary 'ply' files; This file "
     "is of type:; format binary_middle_endian 1.0; VERTEX NOT FOUND!; FACE NOT FOUND!\n",
     {}},
};

class BatchCommandLine : public testing::TestWithParam<line_case> {};

TEST_P(BatchCommandLine, EndsWithItsStatusItsLinesAndItsFiles) {
    const line_case& c = GetParam();
    temp_folder folder;
    const std::string mesh = ply_file(triangle, {{0, 1, 2}});
    ASSERT_EQ(::mkdir(folder.at("out").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.at("scans").c_str(), 0700), 0);
    for (const char* name : {"a.ply", "b.ply", "-q", "scans/c.ply", "scans/a.ply"}) folder.write(name, mesh);
    folder.write("text.ply", "ply\nformat binary_middle_endian 1.0\nend_header\n");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", folder.at("in.sock").c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(::listen(listener, 1), 0);
    const std::vector<std::string> before = names_with(folder, {"out", "scans"});

    std::vector<std::string> argv = {PLYCONV_PROGRAM};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const batch_result run = run_command(folder, argv);
    ::close(listener);

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    switch (c.out) {
    case out_none:
        EXPECT_EQ(run.out, "");
        break;
    case out_rows:
        EXPECT_NE(run.out.find(" ENTER BINARY PLY (.PLY) file:\n"), std::string::npos) << run.out;
        break;
    case out_usage:
        EXPECT_EQ(run.out.rfind("usage: plyconv", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("\n  -o, --output-dir DIR "), std::string::npos) << run.out;
        break;
    case out_version:
        EXPECT_EQ(run.out.rfind("plyconv ", 0), 0u) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        break;
    }
    const std::vector<std::string> after = names_with(folder, {"out", "scans"});
    std::vector<std::string> made;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
    EXPECT_EQ(made, c.made);
    // Whatever converted is what a plain run makes of the mesh.
    for (const std::string& name : made) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".stl") == 0) {
            EXPECT_EQ(folder.read(name).size(), 134u) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchCommandLine, testing::ValuesIn(line_cases),
                         [](const testing::TestParamInfo<line_case>& info) { return std::string(info.param.name); });

// The folder an OUTBASE names is shown in the echo row as the names the
// outputs get; the input keeps the name the user gave.
TEST(BatchCommandLineFolders, TheEchoRowShowsTheNamesTheOutputsGet) {
    temp_folder folder;
    ASSERT_EQ(::mkdir(folder.at("out").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.at("scans").c_str(), 0700), 0);
    folder.write("scans/a.ply", ply_file(triangle, {{0, 1, 2}}));

    const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "scans/a.ply", "out/"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, rows_text(dialogue_rows("scans/a.ply", "out/a"), {}));
}

} // namespace
