// File names and files from a shell: output names, the input kept safe,
// rewriting old outputs, failures and their exit status, temporary files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <climits>
#include <limits>
#include <thread>

#include "batch_runner.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

const std::vector<vertex3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<std::string> triangle_points = {"0.0000 0.0000 0.0000,", "1.0000 0.0000 0.0000,",
                                                  "0.0000 1.0000 0.0000,"};

struct naming_case {
    const char* name;
    std::string input;
    std::string output_base;
    std::string echo;                 // the echo row
    std::vector<std::string> outputs; // .wrl, .iv, .stl
};

const naming_case naming_cases[] = {
    {"PlainBase", "in.ply", "out", " in.ply > out.wrl & out.iv & out.stl", {"out.wrl", "out.iv", "out.stl"}},
    {"BaseIsTrimmedAtBothEnds", "in.ply", "  out  ", " in.ply > out.wrl & out.iv & out.stl",
     {"out.wrl", "out.iv", "out.stl"}},
    {"BaseKeepsItsDot", "in.ply", "out.x", " in.ply > out.x.wrl & out.x.iv & out.x.stl",
     {"out.x.wrl", "out.x.iv", "out.x.stl"}},
    {"InputNameIsTakenWithItsSpaces", " in.ply", "out", "  in.ply > out.wrl & out.iv & out.stl",
     {"out.wrl", "out.iv", "out.stl"}},
    {"InputWithoutExtension", "mesh", "out", " mesh > out.wrl & out.iv & out.stl", {"out.wrl", "out.iv", "out.stl"}},
    {"BackslashSeparatesFolders", "in.ply", "sub\\out", " in.ply > sub\\out.wrl & sub\\out.iv & sub\\out.stl",
     {"sub/out.wrl", "sub/out.iv", "sub/out.stl"}},
};

class BatchNames : public testing::TestWithParam<naming_case> {};

TEST_P(BatchNames, OutputsAreNamedFromTheTrimmedBase) {
    const naming_case& c = GetParam();
    temp_folder folder;
    // The sub folder is made for every case so that the BackslashSeparatesFolders case has a
    // folder to write sub/out.wrl into.
    ASSERT_EQ(::mkdir(folder.at("sub").c_str(), 0700), 0);
    // The PLY bytes are stored under the input name exactly as given, leading space included, so
    // the run must open " in.ply" and not a trimmed name.
    folder.write(c.input, ply_file(triangle, {{0, 1, 2}}));

    const batch_result run = run_batch(folder, c.input, c.output_base);

    // ASSERT rather than EXPECT stops the case before reading outputs a failed run never made; the
    // run's standard error is printed with the failure.
    ASSERT_EQ(run.status, 0) << run.err;
    // The dialogue rows are built from the untrimmed input and base, and only the last one, the
    // echo row, is swapped for the case's own text.
    std::vector<std::string> rows = dialogue_rows(c.input, c.output_base);
    rows.back() = c.echo;
    // The empty list says no rows may follow the echo row on a clean conversion.
    EXPECT_EQ(run.out, rows_text(rows, {}));
    EXPECT_EQ(folder.read(c.outputs[0]), expected_wrl(triangle_points, {"0, 1, 2, -1,"}));
    EXPECT_EQ(folder.read(c.outputs[1]), expected_iv(triangle_points, {"0, 1, 2, -1,"}));
    // Only the size is checked here: an 80-byte banner, a 4-byte facet count and one 50-byte facet
    // make 134; the golden test compares the bytes themselves.
    EXPECT_EQ(folder.read(c.outputs[2]).size(), 134u);
}

// The name generator reports each instance by its case name, for example
// Cases/BatchNames.OutputsAreNamedFromTheTrimmedBase/PlainBase.
INSTANTIATE_TEST_SUITE_P(Cases, BatchNames, testing::ValuesIn(naming_cases),
                         [](const testing::TestParamInfo<naming_case>& info) { return std::string(info.param.name); });

// A second conversion into the same base with a smaller mesh must shorten each output to the new
// length, so no tail of the first run's bytes is left after the second run's end.
TEST(BatchFiles, ConvertingAgainRewritesEveryOutputToItsExactLength) {
    temp_folder folder;
    folder.write("big.ply", ply_file(triangle, {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}}));
    folder.write("small.ply", ply_file(triangle, {{0, 1, 2}}));
    ASSERT_EQ(run_batch(folder, "big.ply", "out").status, 0);
    // 84 is the 80-byte banner plus the 4-byte count, and each facet adds 50, so three faces give
    // 234 bytes, longer than the 134 the second run writes.
    ASSERT_EQ(folder.read("out.stl").size(), 84u + 3 * 50);

    ASSERT_EQ(run_batch(folder, "small.ply", "out").status, 0);

    // One facet with normal (0, 0, 1) over the triangle's three corners, in the order the face
    // lists them.
    EXPECT_EQ(folder.read("out.stl"), expected_stl(1, {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}));
    EXPECT_EQ(folder.read("out.wrl"), expected_wrl(triangle_points, {"0, 1, 2, -1,"}));
    EXPECT_EQ(folder.read("out.iv"), expected_iv(triangle_points, {"0, 1, 2, -1,"}));
}

// Outputs of an earlier run, with bytes no conversion writes.
const std::vector<std::pair<std::string, std::string>> old_outputs = {
    {"out.wrl", "old VRML"}, {"out.iv", "old Inventor"}, {"out.stl", "old STL"}};

// One earlier set of outputs faced with a run that converts, refuses or ends in a runtime error;
// err is the exact text expected on standard error.
struct replace_case {
    const char* name;
    std::string input;       // name given
    std::string ply;         // bytes of in.ply ("" for none)
    int status;
    std::string err;
    std::vector<std::string> last_rows; // the rows after the echo row
};

// A refusal puts one line on standard error: the program name, the input, "CAN NOT PROCESS FILE: "
// and the rows before the last one joined by "; ". In BodyEndsBeforeItsRecords the header declares
// three vertices and two faces but the body holds one face, so the file ends inside face 2.
const replace_case replace_cases[] = {
    {"Converted", "in.ply", ply_file(triangle, {{0, 1, 2}}), 0, "", {}},
    {"Refused", "in.ply",
     ply_lines({"ply", "format binary_middle_endian 1.0", "comment", "element vertex 3", "element face 1", "end_header"}), 3,
     "plyconv: in.ply: CAN NOT PROCESS FILE: This program only reads little endian binary 'ply' files; This file is "
     "of type:; format binary_middle_endian 1.0; VERTEX NOT FOUND!; FACE NOT FOUND!\n",
     {"This program only reads little endian binary 'ply' files", "This file is of type:", "format binary_middle_endian 1.0",
      "VERTEX NOT FOUND!", "FACE NOT FOUND!", "CAN NOT PROCESS FILE"}},
    {"BodyEndsBeforeItsRecords", "in.ply", ply_header("3", "2") + ply_vertices(triangle) + ply_faces({{0, 1, 2}}), 3,
     "plyconv: in.ply: CAN NOT PROCESS FILE: File ends inside face 2\n", {"File ends inside face 2", "CAN NOT PROCESS FILE"}},
    {"RuntimeErrorInTheBody", "in.ply",
     ply_file({{std::numeric_limits<float>::quiet_NaN(), 1, 2}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), 2,
     "plyconv: in.ply: runtime error 5 at line 206: Illegal function call\n", {}},
    {"MissingInput", "missing.ply", "", 2,
     "plyconv: missing.ply: runtime error 53 at line 93: File not found (no file missing.ply)\n", {}},
};

class BatchReplace : public testing::TestWithParam<replace_case> {};

TEST_P(BatchReplace, OldOutputsAreReplacedWholeOrLeftAsTheyWere) {
    const replace_case& c = GetParam();
    temp_folder folder;
    // Only the MissingInput case leaves in.ply out; its run names missing.ply instead.
    if (!c.ply.empty()) folder.write("in.ply", c.ply);
    // The old outputs are in place before the run, so a half-written or cut-short replacement
    // would show against their known bytes.
    for (const auto& [name, bytes] : old_outputs) folder.write(name, bytes);
    temp_folder fresh;
    // For a success case the same input is converted alone in a second folder, giving the exact
    // bytes the replaced outputs must match.
    if (c.status == 0) {
        fresh.write("in.ply", c.ply);
        ASSERT_EQ(run_batch(fresh, "in.ply", "out").status, 0);
    }
    // Taken after the old outputs are written, so an unchanged list means the run added no name of
    // its own.
    const std::vector<std::string> before = folder.names();

    const batch_result run = run_batch(folder, c.input, "out");

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    // Runs ending in a runtime error (status 2) have their standard output left unchecked.
    if (c.status != 2) {
        EXPECT_EQ(run.out, rows_text(dialogue_rows(c.input, "out"), c.last_rows));
    }
    // The same names: no part of a new output, no temporary file.
    EXPECT_EQ(folder.names(), before);
    for (const auto& [name, bytes] : old_outputs)
        EXPECT_EQ(folder.read(name), c.status == 0 ? fresh.read(name) : bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchReplace, testing::ValuesIn(replace_cases),
                         [](const testing::TestParamInfo<replace_case>& info) { return std::string(info.param.name); });

TEST(BatchFiles, TwoRunsWithOneOutputBaseEachLeaveWholeFiles) {
    // Two meshes large enough that the runs overlap, into the same names.
    std::vector<vertex3> many;
    std::vector<face_corners> faces_a, faces_b;
    // The x coordinate grows with i and y cycles through seven values, so every vertex is
    // distinct.
    for (int i = 0; i < 20000; ++i) many.push_back({static_cast<float>(i), static_cast<float>(i % 7), 0.5f});
    for (int i = 0; i + 2 < 20000; ++i) faces_a.push_back({i, i + 1, i + 2});
    // faces_a holds 19998 faces and faces_b 14998 with their corners reversed, so the two runs'
    // outputs differ in both length and bytes.
    for (int i = 0; i + 2 < 15000; ++i) faces_b.push_back({i + 2, i + 1, i});
    temp_folder alone;
    alone.write("a.ply", ply_file(many, faces_a));
    alone.write("b.ply", ply_file(many, faces_b));
    // The reference outputs are written under bases a and b while the shared runs use out, so the
    // check below relies on the bytes not depending on the base name.
    ASSERT_EQ(run_batch(alone, "a.ply", "a").status, 0);
    ASSERT_EQ(run_batch(alone, "b.ply", "b").status, 0);

    // Three rounds, each in a new folder, give the two runs more chances to overlap.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        temp_folder shared;
        shared.write("a.ply", alone.read("a.ply"));
        shared.write("b.ply", alone.read("b.ply"));
        batch_result run_a, run_b;
        // The thread captures by reference; run_b is read only after the join below.
        std::thread other([&] { run_b = run_batch(shared, "b.ply", "out"); });
        run_a = run_batch(shared, "a.ply", "out");
        other.join();
        EXPECT_EQ(run_a.status, 0) << run_a.err;
        EXPECT_EQ(run_b.status, 0) << run_b.err;
        // Each file whole: the one or the other run's, never a mix.
        for (const char* ext : {"wrl", "iv", "stl"}) {
            const std::string got = shared.read(std::string("out.") + ext);
            // Each extension is checked on its own, so out.wrl from one run and out.stl from the
            // other still pass; only a file mixing both runs' bytes fails.
            EXPECT_TRUE(got == alone.read(std::string("a.") + ext) || got == alone.read(std::string("b.") + ext))
                << "out." << ext << " is neither run's whole file (" << got.size() << " bytes)";
        }
        // Exactly the two inputs and three outputs, listed in sorted order, so no temporary file
        // of either run is left.
        EXPECT_EQ(shared.names(), (std::vector<std::string>{"a.ply", "b.ply", "out.iv", "out.stl", "out.wrl"}));
    }
}

struct clash_case {
    const char* name;
    std::string input;     // the PLY file as named on the command line
    std::string link;      // a symbolic link made to in.ply first, or ""
    std::string output_base;
    std::string clash_row; // the row that names the clash
};

// In the first case the input is itself named in.wrl and base in makes the same name; in the
// second, ./in.iv and in.iv are one file; in the third, out.stl is a link to in.ply. The clash row
// names the output as the base builds it, in.iv, not as the input was spelled.
const clash_case clash_cases[] = {
    {"VrmlNameIsTheInput", "in.wrl", "", "in", "in.wrl would overwrite the PLY input file"},
    {"InventorNameIsTheInputSpelledAnotherWay", "./in.iv", "", "in", "in.iv would overwrite the PLY input file"},
    {"StlNameLinksToTheInput", "in.ply", "out.stl", "out", "out.stl would overwrite the PLY input file"},
};

class BatchClash : public testing::TestWithParam<clash_case> {};

TEST_P(BatchClash, InputIsNeverOverwritten) {
    const clash_case& c = GetParam();
    temp_folder folder;
    const std::string ply = ply_file(triangle, {{0, 1, 2}});
    // The PLY bytes go under the input's name whatever extension it carries.
    folder.write(c.input, ply);
    if (!c.link.empty()) {
        // The link target is relative and resolves from the link's own folder, so it points at the
        // in.ply beside it; it is made before the snapshot, so it counts as already there.
        ASSERT_EQ(::symlink("in.ply", folder.at(c.link).c_str()), 0);
    }
    const std::vector<std::string> before = folder.names();

    const batch_result run = run_batch(folder, c.input, c.output_base);

    // A clash is refused with the same status 3 as a header the converter cannot process.
    EXPECT_EQ(run.status, 3) << run.err;
    std::vector<std::string> rows = dialogue_rows(c.input, c.output_base);
    rows.pop_back(); // no file is opened, so no echo row
    // The clash row comes first and the usual CAN NOT PROCESS FILE row closes the list.
    EXPECT_EQ(run.out, rows_text(rows, {c.clash_row, "CAN NOT PROCESS FILE"}));
    // The input keeps its bytes even though an output name reaches it.
    EXPECT_EQ(folder.read(c.input), ply);
    // No new name at all: for VrmlNameIsTheInput neither in.iv nor in.stl appears, though those
    // two names clash with nothing.
    EXPECT_EQ(folder.names(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchClash, testing::ValuesIn(clash_cases),
                         [](const testing::TestParamInfo<clash_case>& info) { return std::string(info.param.name); });

// Runs that cannot read their input or write their outputs: the runtime
// error on standard error, with the cause that names the path and what is
// wrong with it, status 2, and nothing made but what the case put there.
struct fault_case {
    const char* name;
    std::string input;
    std::string output_base;
    std::function<void(const temp_folder&)> setup; // the files the case needs
    std::vector<std::string> made;                 // the names setup made
    bool echoed;                                   // the error comes after the echo row
    std::string err;                               // the one line on standard error
};

// With .iv the name is 255 bytes and fits, so the error names the .wrl output.
const std::string long_base(252, 'b'); // base.wrl and base.stl: 256 bytes, one more than a name may have

// The cause in parentheses names the path and what is wrong with it. In NameTooLongForTheSystem
// the cause is 54 bytes up to the name, then the 256-byte name, so the cut at 200 falls inside the
// run of b's and "..." ends the line.
const fault_case fault_cases[] = {
    {"MissingFile", "missing.ply", "out", nullptr, {}, false,
     "plyconv: missing.ply: runtime error 53 at line 93: File not found (no file missing.ply)\n"},
    {"MissingFolder", "nowhere/in.ply", "out", nullptr, {}, false,
     "plyconv: nowhere/in.ply: runtime error 76 at line 93: Path not found (no folder nowhere for nowhere/in.ply)\n"},
    {"FolderAsInput", "dir.ply", "out", [](const temp_folder& f) { ::mkdir(f.at("dir.ply").c_str(), 0700); },
     {"dir.ply"}, false, "plyconv: dir.ply: runtime error 70 at line 93: Permission denied (folder dir.ply is not a file)\n"},
    {"MissingOutputFolder", "in.ply", "nowhere/out",
     [](const temp_folder& f) { f.write("in.ply", ply_file(triangle, {{0, 1, 2}})); }, {"in.ply"}, false,
     "plyconv: in.ply: runtime error 76 at line 94: Path not found (no folder nowhere for nowhere/out.wrl)\n"},
    {"OutputFolderIsAFile", "in.ply", "in.ply/out",
     [](const temp_folder& f) { f.write("in.ply", ply_file(triangle, {{0, 1, 2}})); }, {"in.ply"}, false,
     "plyconv: in.ply: runtime error 76 at line 94: Path not found (no folder in.ply for in.ply/out.wrl: it is a file)\n"},
    {"NameTooLongForTheSystem", "in.ply", long_base,
     [](const temp_folder& f) { f.write("in.ply", ply_file(triangle, {{0, 1, 2}})); }, {"in.ply"}, false,
     // The cause cut at 200 bytes.
     "plyconv: in.ply: " +
         ("runtime error 53 at line 94: File not found (the name " + long_base + ".wrl is too long for the system)")
             .substr(0, 200) +
         "...\n"},
    {"DeviceThatTakesNoData", "in.ply", "out",
     [](const temp_folder& f) {
         // Writes to /dev/full fail with no space left, so the STL write fails after the input was
         // read and the echo row printed; made lists only in.ply and the link, so the run's
         // out.wrl and out.iv are not left behind.
         f.write("in.ply", ply_file(triangle, {{0, 1, 2}}));
         ::symlink("/dev/full", f.at("out.stl").c_str());
     },
     {"in.ply", "out.stl"}, true,
     "plyconv: in.ply: runtime error 75 at line 108: Path/File access error (no space left on the device for "
     "out.stl)\n"},
};

class BatchFault : public testing::TestWithParam<fault_case> {};

TEST_P(BatchFault, IsARuntimeErrorNamingItsCauseThatCreatesNothing) {
    const fault_case& c = GetParam();
    temp_folder folder;
    // Cases built with nullptr hold an empty std::function and start from an empty folder.
    if (c.setup) c.setup(folder);

    const batch_result run = run_batch(folder, c.input, c.output_base);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    // Only the 252-byte base is 60 bytes or longer, so NameTooLongForTheSystem is the one case
    // whose standard output is not compared.
    if (c.output_base.size() < 60) {
        std::vector<std::string> rows = dialogue_rows(c.input, c.output_base);
        if (!c.echoed) rows.pop_back(); // the run ends before the echo row
        EXPECT_EQ(run.out, rows_text(rows, {}));
    }
    // Compared in order; each made list is written sorted.
    EXPECT_EQ(folder.names(), c.made);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchFault, testing::ValuesIn(fault_cases),
                         [](const testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

TEST(BatchFiles, TwoRunsInOneFolderAtOnceEachWriteTheirOwnFiles) {
    // Big enough that the two runs overlap.
    std::vector<vertex3> many;
    std::vector<face_corners> faces;
    // 600 vertices and 598 strip faces for the first input; the second repeats the triangle's one
    // face 400 times.
    for (int i = 0; i < 600; ++i) many.push_back({static_cast<float>(i), static_cast<float>(i % 7), 0.5f});
    for (int i = 0; i + 2 < 600; ++i) faces.push_back({i, i + 1, i + 2});
    const std::string first = ply_file(many, faces);
    const std::string second = ply_file(triangle, std::vector<face_corners>(400, {0, 1, 2}));

    temp_folder alone;
    alone.write("a.ply", first);
    alone.write("b.ply", second);
    // Each input converted alone gives the bytes its outputs must have when the two runs share a
    // folder.
    ASSERT_EQ(run_batch(alone, "a.ply", "a").status, 0);
    ASSERT_EQ(run_batch(alone, "b.ply", "b").status, 0);

    temp_folder shared;
    shared.write("a.ply", first);
    shared.write("b.ply", second);
    batch_result run_a, run_b;
    // The thread captures by reference; run_b is read only after the join.
    std::thread other([&] { run_b = run_batch(shared, "b.ply", "b"); });
    run_a = run_batch(shared, "a.ply", "a");
    other.join();

    EXPECT_EQ(run_a.status, 0) << run_a.err;
    EXPECT_EQ(run_b.status, 0) << run_b.err;
    // Each run's three files must match its solo run byte for byte, so neither run wrote into the
    // other's files.
    for (const char* name : {"a.wrl", "a.iv", "a.stl", "b.wrl", "b.iv", "b.stl"})
        EXPECT_EQ(shared.read(name), alone.read(name)) << name;
    EXPECT_EQ(shared.names(), alone.names()); // no temporary file left
}

// Files of the user's beside the outputs, with names like those of
// temporary files, some of them the names the program once used.
const std::vector<std::string> users_files = {"TEMP1.TMP", "TEMP2.TMP", "plyconv-XXXXXX-1.tmp", "plyconv-abcdef-2.tmp"};

// One input per way a run can end: status 0 converts, 3 refuses, 2 ends in a runtime error.
struct beside_case {
    const char* name;
    std::string ply;
    int status;
};

const beside_case beside_cases[] = {
    {"Converted", ply_file(triangle, {{0, 1, 2}}), 0},
    {"Refused", ply_lines({"ply", "format binary_middle_endian 1.0", "comment", "element vertex 3", "element face 1", "end_header"}),
     3},
    {"EndedByARuntimeError",
     ply_file({{std::numeric_limits<float>::quiet_NaN(), 1, 2}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), 2},
};

class BatchBesideTheOutputs : public testing::TestWithParam<beside_case> {};

TEST_P(BatchBesideTheOutputs, UsersFilesAreNeverTouchedAndNoTemporaryFileIsLeft) {
    const beside_case& c = GetParam();
    temp_folder folder;
    folder.write("in.ply", c.ply);
    // Each user file holds text naming itself, so any rewrite or swap between them shows.
    for (const std::string& name : users_files) folder.write(name, "the user's " + name);

    const batch_result run = run_batch(folder, "in.ply", "out");

    EXPECT_EQ(run.status, c.status) << run.err;
    // Every user file keeps its bytes, whichever way the run ended.
    for (const std::string& name : users_files) EXPECT_EQ(folder.read(name), "the user's " + name);
    std::vector<std::string> left;
    for (const std::string& name : folder.names())
        if (name != "in.ply" && name.rfind("out.", 0) != 0) left.push_back(name);
    std::vector<std::string> want = users_files;
    // Sorted so the comparison does not depend on the order users_files is written in.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchBesideTheOutputs, testing::ValuesIn(beside_cases),
                         [](const testing::TestParamInfo<beside_case>& info) { return std::string(info.param.name); });

// True when any name starts with plyconv-; the folders this is used on hold no user file with that
// prefix.
bool holds_a_temporary_file(const temp_folder& folder) {
    for (const std::string& name : folder.names())
        if (name.rfind("plyconv-", 0) == 0) return true;
    return false;
}

TEST(BatchFiles, InterruptedRunRemovesItsTemporaryFilesAndEndsWithTheSignalStatus) {
    // Long enough to be still converting when the signal comes.
    std::vector<vertex3> many;
    std::vector<face_corners> faces;
    // 20000 vertices on a line and 19998 strip faces.
    for (int i = 0; i < 20000; ++i) many.push_back({static_cast<float>(i), 1, 2});
    for (int i = 0; i + 2 < 20000; ++i) faces.push_back({i, i + 1, i + 2});
    temp_folder folder;
    folder.write("in.ply", ply_file(many, faces));

    bool seen = false;
    // The callback receives the child's pid; the last argument list runs batch mode with -v on
    // in.ply and base out.
    const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "in.ply", "out"}, 60, [&](int pid) {
        // The temporary files are made once an interruption is caught.
        for (int i = 0; i < 20000 && !seen; ++i) {
            seen = holds_a_temporary_file(folder);
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(pid, SIGTERM);
    });

    // If no temporary file ever appeared, the test stops here, since the checks below would prove
    // nothing.
    ASSERT_TRUE(seen);
    // 128 plus the signal number is the shell-style status for a process ended by that signal: 143
    // for SIGTERM on Linux.
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_FALSE(holds_a_temporary_file(folder));
}

struct usage_case {
    const char* name;
    std::vector<std::string> arguments;
};

// Past the option, names come in input and base pairs, so three names are one too many while four
// form two pairs; the input name of PATH_MAX bytes leaves no room for the terminating null. Bases
// that are empty or blank once trimmed are refused, in the second pair too.
const usage_case usage_cases[] = {
    {"MissingOutputBase", {"--batch", "in"}},
    {"OneArgumentTooMany", {"--batch", "in.ply", "out", "more"}},
    {"NameLongerThanThePathLimit", {"--batch", std::string(PATH_MAX, 'a'), "out"}},
    {"SameOutbaseTwice", {"--batch", "in.ply", "out", "b.ply", "out.wrl"}},
    {"UnknownOption", {"--convert", "in.ply", "out"}},
    {"EmptyOutputBase", {"--batch", "in.ply", ""}},
    {"BlankOutputBase", {"--batch", "in.ply", "   "}},
    {"BlankOutputBaseOfASecondPair", {"--batch", "in.ply", "out", "b.ply", " "}},
};

class BatchUsage : public testing::TestWithParam<usage_case> {};

TEST_P(BatchUsage, IsRefusedWithStatus64AndNoFile) {
    temp_folder folder;
    // argv[0] is the program path, followed by the case's own arguments.
    std::vector<std::string> argv = {PLYCONV_PROGRAM};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());

    const batch_result run = run_command(folder, argv);

    EXPECT_EQ(run.status, 64);
    // Refused before any dialogue: nothing on standard output, some message on standard error and
    // no file made in the folder.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
    EXPECT_TRUE(folder.names().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchUsage, testing::ValuesIn(usage_cases),
                         [](const testing::TestParamInfo<usage_case>& info) { return std::string(info.param.name); });

} // namespace
