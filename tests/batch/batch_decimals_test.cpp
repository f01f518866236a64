// --decimals N: the coordinates of the .wrl and .iv files with N decimals
// (0 to 9), everything else as without it; 4 gives today's bytes; any other
// N is a usage error before anything is converted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "ply_fixture.h"
#include "temp_folder.h"

namespace {

// Small values whose digits go on past the fourth decimal, none of them a
// tie at any place from 0 to 9 decimals.
const std::vector<vertex3> vertices = {{0.0012345f, -0.2571f, 1.7f}, {3.1415927f, 0.000061f, -2.0000002f},
                                       {12.3456789f, 1e-9f, -0.333333f}};

// The vertex line of printf's fixed notation: the exact value rounded at
// the last decimal, as the field rounds it where the value is no tie.
std::string line_of(const vertex3& v, int decimals) {
    char text[256];
    std::snprintf(text, sizeof text, "%.*f %.*f %.*f,", decimals, static_cast<double>(v[0]), decimals,
                  static_cast<double>(v[1]), decimals, static_cast<double>(v[2]));
    return text;
}

// text with each vertex's line of four decimals made the line of decimals.
std::string with_lines_of(std::string text, int decimals) {
    size_t from = 0;
    for (const vertex3& v : vertices) {
        const std::string four = line_of(v, 4);
        const size_t at = text.find(four, from);
        EXPECT_NE(at, std::string::npos) << four;
        if (at == std::string::npos) return text;
        const std::string line = line_of(v, decimals);
        text.replace(at, four.size(), line);
        from = at + line.size();
    }
    return text;
}

TEST(BatchDecimals, SetTheDecimalsOfTheWrlAndIvCoordinatesAlone) {
    const temp_folder folder;
    folder.write("m.ply", ply_file(vertices, {{0, 1, 2}}));
    const batch_result plain = run_command(folder, {PLYCONV_PROGRAM, "--batch", "-q", "m.ply", "plain"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const int decimals : {0, 1, 4, 6, 9}) {
        SCOPED_TRACE(decimals);
        const std::string base = "d" + std::to_string(decimals);
        const batch_result run = run_command(
            folder, {PLYCONV_PROGRAM, "--batch", "-q", "--decimals", std::to_string(decimals), "m.ply", base});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        for (const char* extension : {".wrl", ".iv"})
            EXPECT_EQ(folder.read(base + extension), with_lines_of(folder.read(std::string("plain") + extension), decimals))
                << extension;
        EXPECT_EQ(folder.read(base + ".stl"), folder.read("plain.stl"));
    }
}

TEST(BatchDecimals, NumbersOutsideZeroToNineAreUsageErrors) {
    const temp_folder folder;
    folder.write("m.ply", ply_file(vertices, {{0, 1, 2}}));
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--decimals", "10"}, "plyconv: --decimals 10: the decimals must be a number from 0 to 9\n"},
        {{"--decimals=-1"}, "plyconv: --decimals -1: the decimals must be a number from 0 to 9\n"},
        {{"--decimals", "four"}, "plyconv: --decimals four: the decimals must be a number from 0 to 9\n"},
        {{"--decimals="}, "plyconv: --decimals : the decimals must be a number from 0 to 9\n"},
        {{"--decimals"}, "plyconv: --decimals wants a number of decimals (0 to 9)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {PLYCONV_PROGRAM, "--batch", "m.ply", "o"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const std::vector<std::string> before = folder.names();
        const batch_result run = run_command(folder, argv);
        EXPECT_EQ(run.status, 64) << c.arguments[0];
        EXPECT_EQ(run.err, c.err + "Try 'plyconv --help'.\n");
        EXPECT_EQ(folder.names(), before);
    }
}

} // namespace
