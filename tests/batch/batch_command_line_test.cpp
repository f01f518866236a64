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
enum out_kind { out_none, out_lines, out_rows, out_usage, out_version };

struct line_case {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    int status;
    std::string err;                   // standard error, whole
    std::vector<std::string> made;     // the names the run added to the folder (sorted)
    out_kind out = out_lines;
    std::string lines = {};            // out_lines: standard output whole, each time as "(T s)"
};

// The line of the triangle converted (3 vertices, 1 face), its outputs
// named from base.
std::string converted(const std::string& input, const std::string& base) {
    return input + ": 3 vertices, 1 face -> " + base + ".wrl " + base + ".iv " + base + ".stl (T s)\n";
}

// Standard output with each time "(0.01 s)" made "(T s)": the time is the
// one part of a line that changes from run to run.
std::string times_masked(const std::string& out) {
    std::string masked;
    size_t at = 0;
    for (;;) {
        const size_t open = out.find(" (", at);
        const size_t close = open == std::string::npos ? open : out.find(" s)", open);
        if (close == std::string::npos) break;
        const std::string inside = out.substr(open + 2, close - open - 2);
        const bool time = !inside.empty() && inside.find_first_not_of("0123456789.") == std::string::npos;
        if (!time) {
            // Another bracket ("(no faces, no STL)"): the time comes later.
            masked += out.substr(at, open + 2 - at);
            at = open + 2;
            continue;
        }
        masked += out.substr(at, open - at) + " (T";
        at = close;
    }
    return masked + out.substr(at);
}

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

// The outputs of a path of 505 bytes, in a folder made for it.
std::vector<std::string> long_outputs() {
    const std::string base = "out/" + std::string(250, 'n') + "/" + std::string(250, 'm');
    return {base + ".iv", base + ".stl", base + ".wrl"};
}

// wide.ply: its format line the bytes 0x80 to 0xc7 after "format ": the
// rows quote it, each byte above 126 shown as \xNN, the cause cut at 200
// bytes.
std::string wide_format_line() {
    std::string line = "format ";
    for (int byte = 0x80; byte < 0xc8; ++byte) line += static_cast<char>(byte);
    return line;
}

std::string wide_cause() {
    std::string shown = "CAN NOT PROCESS FILE: This program only reads little endian binary 'ply' files; This file is "
                        "of type:; format ";
    for (int byte = 0x80; byte < 0xc8; ++byte) {
        char piece[8];
        std::snprintf(piece, sizeof piece, "\\x%02x", byte);
        if (shown.size() + std::strlen(piece) > 200) return "plyconv: wide.ply: " + shown + "...\n";
        shown += piece;
    }
    return "plyconv: wide.ply: " + shown + "\n";
}

const line_case line_cases[] = {
    // Options in any place, and the end of them.
    {"OptionAfterThePair", {"--batch", "a.ply", "a", "-q"}, 0, "", a_outputs, out_none},
    {"ModeAfterThePair", {"a.ply", "a", "--batch"}, 0, "", a_outputs, out_lines, converted("a.ply", "a")},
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
    {"StlExtensionDropped", {"--batch", "a.ply", "k.stl"}, 0, "", {"k.iv", "k.stl", "k.wrl"}, out_lines,
     converted("a.ply", "k")},
    {"WrlExtensionDropped", {"--batch", "a.ply", "k.WRL"}, 0, "", {"k.iv", "k.stl", "k.wrl"}, out_lines,
     converted("a.ply", "k")},
    // Output folders.
    {"FolderWithASlash", {"--batch", "scans/c.ply", "out/"}, 0, "", {"out/c.iv", "out/c.stl", "out/c.wrl"}, out_lines,
     converted("scans/c.ply", "out/c")},
    {"ExistingFolder", {"--batch", "a.ply", "out"}, 0, "", {"out/a.iv", "out/a.stl", "out/a.wrl"}, out_lines,
     converted("a.ply", "out/a")},
    {"MissingFolder", {"--batch", "a.ply", "nodir/"}, 64, usage_error("no folder nodir/ (OUTBASE of a.ply)"), {},
     out_none},
    {"OutputDirectory", {"--batch", "-o", "out", "a.ply", "scans/c.ply", "-j2"}, 0, "",
     {"out/a.iv", "out/a.stl", "out/a.wrl", "out/c.iv", "out/c.stl", "out/c.wrl"}, out_lines,
     converted("a.ply", "out/a") + converted("scans/c.ply", "out/c")},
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
     "plyconv: missing.ply: runtime error 53 at line 93: File not found (no file missing.ply)\n", {}, out_none},
    {"FolderAsInput", {"--batch", "out", "x"}, 2,
     "plyconv: out: runtime error 70 at line 93: Permission denied (folder out is not a file)\n", {}, out_none},
    {"NeitherFileNorStream", {"--batch", "in.sock", "s"}, 2,
     "plyconv: in.sock: runtime error 68 at line 93: Device unavailable (neither a file nor a stream that can be "
     "read: in.sock)\n",
     {}, out_none},
    {"RefusedFileWithoutQuiet", {"--batch", "text.ply", "t"}, 3,
     "plyconv: text.ply: CAN NOT PROCESS FILE: This program only reads little endian binary 'ply' files; This file "
     "is of type:; format binary_middle_endian 1.0; VERTEX NOT FOUND!; FACE NOT FOUND!\n",
     {}, out_none},
    // -v: the console's rows instead of the line; the last of -q and -v wins.
    {"VerboseGivesTheRows", {"--batch", "-v", "a.ply", "a"}, 0, "", a_outputs, out_rows},
    {"QuietThenVerbose", {"--batch", "-qv", "a.ply", "a"}, 0, "", a_outputs, out_rows},
    {"VerboseThenQuiet", {"--batch", "--verbose", "a.ply", "a", "--quiet"}, 0, "", a_outputs, out_none},
    // One line per file, in the order given, however many run at once; a
    // failure's line on standard error, the others still converted.
    {"ManyFilesOneLineEach", {"--batch", "-j2", "a.ply", "x", "text.ply", "t", "b.ply", "y"}, 3,
     "plyconv: text.ply: CAN NOT PROCESS FILE: This program only reads little endian binary 'ply' files; This file "
     "is of type:; format binary_middle_endian 1.0; VERTEX NOT FOUND!; FACE NOT FOUND!\n",
     {"x.iv", "x.stl", "x.wrl", "y.iv", "y.stl", "y.wrl"}, out_lines, converted("a.ply", "x") + converted("b.ply", "y")},
    // An INPUT alone, ending in .ply: beside itself, under its name.
    {"InputAloneConvertsBesideItself", {"--batch", "scans/c.ply"}, 0, "", {"scans/c.iv", "scans/c.stl", "scans/c.wrl"},
     out_lines, converted("scans/c.ply", "scans/c")},
    {"InputAloneWithoutPly", {"--batch", "a.wrl"}, 64,
     usage_error("INPUT a.wrl has no OUTBASE (alone, an INPUT must end in .ply)"), {}, out_none},
    // Two pairs that would write the same files: refused before any is
    // converted, as with -o.
    {"TwoPairsOneOutbase", {"--batch", "-j2", "a.ply", "o", "b.ply", " o.stl "}, 64,
     usage_error("a.ply and b.ply would both be written as o.wrl, .iv and .stl"), {}, out_none},
    {"PairAndFolderOneOutbase", {"--batch", "a.ply", "out/a", "scans/a.ply", "out/"}, 64,
     usage_error("a.ply and scans/a.ply would both be written as out/a.wrl, .iv and .stl"), {}, out_none},
    // A stream has no name to give its outputs in a folder.
    {"StreamIntoAFolder", {"--batch", "/dev/stdin", "out/"}, 64,
     usage_error("/dev/stdin is a stream, and a stream has no name to give its outputs in out/: give OUTBASE as a "
                 "name in the folder"),
     {}, out_none},
    // Any bytes but NUL in a name: commas, quotes, control bytes, bytes
    // that are not UTF-8; shown as text on the line.
    {"NameWithCommaAndQuote", {"--batch", "a.ply", "\"a,b'"}, 0, "", {"\"a,b'.iv", "\"a,b'.stl", "\"a,b'.wrl"},
     out_lines, converted("a.ply", "\"a,b'")},
    {"NameWithControlAndOtherBytes", {"--batch", "a.ply", "t\tb\xff"}, 0, "",
     {"t\tb\xff.iv", "t\tb\xff.stl", "t\tb\xff.wrl"}, out_lines, converted("a.ply", "t\\x09b\\xff")},
    {"NameLongerThan255Bytes", {"--batch", "a.ply", "out/" + std::string(250, 'n') + "/" + std::string(250, 'm')}, 0,
     "", long_outputs(), out_lines, converted("a.ply", "out/" + std::string(250, 'n') + "/" + std::string(250, 'm'))},
    // A name that would drive the terminal, in a usage error and in a
    // runtime error's cause: shown as text.
    {"EscapeInAUsageError", {"--batch", "x\x1b[31m"}, 64,
     usage_error("INPUT x\\x1b[31m has no OUTBASE (alone, an INPUT must end in .ply)"), {}, out_none},
    {"EscapeInACause", {"--batch", "m\x1b[2J.ply"}, 2,
     "plyconv: m\\x1b[2J.ply: runtime error 53 at line 93: File not found (no file m\\x1b[2J.ply)\n", {}, out_none},
    // A file that is not PLY: one short line naming what it looks like.
    // gzip data is inflated on the way in: what it holds is judged.
    {"GzipHoldingNoPly", {"--batch", "g.ply", "g"}, 3,
     "plyconv: g.ply: CAN NOT PROCESS FILE: the gzip data holds no PLY file: it begins with 07 85 80 42 45 06 46 "
     "45, not with \"ply\"\n",
     {}, out_none},
    // A point cloud: its texts, no STL, and a line that says so on each
    // stream.
    {"PointCloudLine", {"--batch", "cloud.ply", "p"}, 0, "plyconv: cloud.ply: a point cloud has no facets; no STL written\n",
     {"p.iv", "p.wrl"}, out_lines, "cloud.ply: 3 vertices, a point cloud (no faces, no STL) -> p.wrl p.iv (T s)\n"},
    {"ElfIsNotPly", {"--batch", "-q", "elf", "e"}, 3, "plyconv: elf: not a PLY file: ELF executable\n", {}, out_none},
    {"TextIsNotPly", {"--batch", "notes.txt", "n"}, 3, "plyconv: notes.txt: not a PLY file: text\n", {}, out_none},
    {"BinaryIsNotPly", {"--batch", "raw.bin", "r"}, 3, "plyconv: raw.bin: not a PLY file: binary data\n", {}, out_none},
    // A cause quoting the file's bytes: \xNN for each byte that is no
    // printable ASCII, cut at 200 bytes.
    {"CauseIsTextCutAt200", {"--batch", "wide.ply", "w"}, 3, wide_cause(), {}, out_none},
};

class BatchCommandLine : public testing::TestWithParam<line_case> {};

TEST_P(BatchCommandLine, EndsWithItsStatusItsLinesAndItsFiles) {
    const line_case& c = GetParam();
    temp_folder folder;
    const std::string mesh = ply_file(triangle, {{0, 1, 2}});
    ASSERT_EQ(::mkdir(folder.at("out").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.at("scans").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.at("out/" + std::string(250, 'n')).c_str(), 0700), 0);
    for (const char* name : {"a.ply", "b.ply", "-q", "scans/c.ply", "scans/a.ply"}) folder.write(name, mesh);
    folder.write("cloud.ply", ply_file(triangle, {}));
    folder.write("text.ply", "ply\nformat binary_middle_endian 1.0\nend_header\n");
    folder.write("g.ply", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "compressed");
    folder.write("elf", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10) + std::string(600, '\0'));
    folder.write("notes.txt", "shopping list\n- milk\n- caf\xc3\xa9\n");
    folder.write("raw.bin", std::string("\x00\x01\x02\xfe\xff binary", 12));
    folder.write("wide.ply", "ply\n" + wide_format_line() + "\nend_header\n");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", folder.at("in.sock").c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(::listen(listener, 1), 0);
    const std::vector<std::string> before = names_with(folder, {"out", "scans", "out/" + std::string(250, 'n')});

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
    case out_lines:
        EXPECT_EQ(times_masked(run.out), c.lines);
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
    const std::vector<std::string> after = names_with(folder, {"out", "scans", "out/" + std::string(250, 'n')});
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

    const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "scans/a.ply", "out/"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, rows_text(dialogue_rows("scans/a.ply", "out/a"), {}));
}

} // namespace
