// --formats: only the chosen formats are written, each byte for byte what a
// run of all three writes; nothing is created or touched for the others,
// the dialogue rows stay; a list naming anything else is a usage error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "ply_fixture.h"

namespace {

// A square and a pentagon over seven vertices: facets fanned from polygons.
std::string polygon_mesh() {
    const std::vector<vertex3> vertices = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                                           {3, 0, 1}, {4, 1, 1}, {3.5f, 2.5f, 1.25f}};
    // The three faces have four, five and three corners, so the converted output covers polygons
    // beyond triangles as well as a plain triangle.
    return ply_file(vertices, {{0, 1, 2, 3}, {1, 4, 5, 6, 2}, {0, 2, 6}});
}

// The order here is the order of each case's wanted flags, so index i names the same format in
// both.
const char* const extensions[] = {".wrl", ".iv", ".stl"};

TEST(BatchFormats, ChosenFormatsAreWrittenAsARunOfAllThreeWritesThemAndNoOtherFileIsMade) {
    temp_folder folder;
    folder.write("m.ply", polygon_mesh());
    // This run writes all three formats under the base "all"; every case below is compared with
    // its files and with its rows.
    const batch_result all = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "m.ply", "all"});
    ASSERT_EQ(all.status, 0) << all.err;

    const struct {
        const char* list;
        // Lists in any order, such as "stl,wrl", map to this fixed order, so the order of the
        // names does not change which files are expected.
        bool wanted[3]; // wrl, iv, stl
    } cases[] = {
        {"wrl", {true, false, false}},     {"iv", {false, true, false}},     {"stl", {false, false, true}},
        {"wrl,iv", {true, true, false}},   {"stl,wrl", {true, false, true}}, {"iv,stl", {false, true, true}},
        {"iv,stl,wrl", {true, true, true}},
    };
    int case_number = 0;
    for (const auto& c : cases) {
        // Each case gets its own base, f1 to f7, so that files from earlier cases are never
        // counted as made by this one.
        const std::string base = "f" + std::to_string(++case_number);
        // An old file of a format not chosen stays as it was.
        for (int i = 0; i < 3; ++i)
            if (!c.wanted[i]) folder.write(base + extensions[i], "old");
        std::vector<std::string> before = folder.names();
        // std::set_difference below needs both name lists sorted.
        std::sort(before.begin(), before.end());

        const batch_result run = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "--formats", c.list, "m.ply", base});

        EXPECT_EQ(run.status, 0) << c.list << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.list;
        // The echo row names all three files, as it always has.
        std::string rows = all.out;
        // Every "all" in the reference rows becomes the base, so "all.wrl" becomes "f4.wrl". The
        // search restarts from the front each time, and the loop ends because no base contains
        // "all".
        for (size_t at; (at = rows.find("all")) != std::string::npos;) rows.replace(at, 3, base);
        EXPECT_EQ(run.out, rows) << c.list;
        for (int i = 0; i < 3; ++i) {
            const std::string name = base + extensions[i];
            if (c.wanted[i]) {
                EXPECT_EQ(folder.read(name), folder.read(std::string("all") + extensions[i])) << c.list << " " << name;
            } else {
                EXPECT_EQ(folder.read(name), "old") << c.list << " " << name;
            }
        }
        std::vector<std::string> after = folder.names();
        std::sort(after.begin(), after.end());
        std::vector<std::string> made;
        // The names present after the run but not before are exactly the files this run created.
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
        std::vector<std::string> expected;
        // Files of unchosen formats were written as "old" beforehand, so only chosen formats whose
        // file did not exist yet count as new.
        for (int i = 0; i < 3; ++i)
            if (c.wanted[i] && std::find(before.begin(), before.end(), base + extensions[i]) == before.end())
                expected.push_back(base + extensions[i]);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(made, expected) << c.list;
    }
}

TEST(BatchFormats, AppliesToEveryFileOfTheCommandInTurnAndAtOnce) {
    temp_folder folder;
    // The -o option below names this folder, so it must exist before the runs.
    ASSERT_EQ(::mkdir(folder.at("out").c_str(), 0700), 0);
    folder.write("a.ply", polygon_mesh());
    folder.write("b.ply", ply_tetrahedron());
    for (const char* jobs : {"-j1", "-j2"}) {
        const batch_result run =
            run_command(folder, {PLYCONV_PROGRAM, "--batch", "-v", "-q", jobs, "--formats=stl", "-o", "out", "a.ply", "b.ply"});
        EXPECT_EQ(run.status, 0) << jobs << ": " << run.err;
        const std::vector<std::string> expected = {"a.stl", "b.stl"};
        std::vector<std::string> made;
        // All six candidates are probed in this fixed order, so the expected list must read a.stl
        // and then b.stl.
        for (const char* name : {"a.stl", "a.wrl", "a.iv", "b.stl", "b.wrl", "b.iv"})
            if (::access(folder.at(std::string("out/") + name).c_str(), F_OK) == 0) made.push_back(name);
        EXPECT_EQ(made, expected) << jobs;
        // The files are removed so that the -j2 pass starts with an empty out folder and cannot
        // pass on -j1's files.
        for (const std::string& name : made) ::unlink(folder.at("out/" + name).c_str());
    }
}

TEST(BatchFormats, ListsNamingAnythingElseAreUsageErrorsBeforeAnythingIsConverted) {
    temp_folder folder;
    folder.write("m.ply", polygon_mesh());
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--formats", "dxf"}, "plyconv: --formats dxf: unknown format 'dxf'; the formats are wrl,iv,stl,stla,obj,x3d,ply\n"},
        {{"--formats=wrl,wrl"}, "plyconv: --formats wrl,wrl: format 'wrl' is named twice\n"},
        {{"--formats="}, "plyconv: --formats : the list of formats has an empty name; the formats are wrl,iv,stl,stla,obj,x3d,ply\n"},
        {{"--formats"}, "plyconv: --formats wants a list of formats (wrl,iv,stl,stla,obj,x3d,ply)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {PLYCONV_PROGRAM, "--batch", "-v", "m.ply", "o"};
        // The option pieces go after the pair, so an option placed after the file names is still
        // checked before any conversion.
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const std::vector<std::string> before = folder.names();
        const batch_result run = run_command(folder, argv);
        // Status 64 marks a usage error.
        EXPECT_EQ(run.status, 64) << c.arguments[0];
        EXPECT_EQ(run.err, c.err + "Try 'plyconv --help'.\n");
        // An unchanged list of names shows that nothing was created.
        EXPECT_EQ(folder.names(), before) << c.arguments[0];
    }
}

} // namespace
