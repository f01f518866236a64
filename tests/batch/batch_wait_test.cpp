// A batch run waits for nothing it does not need: its threads are woken when
// there is something to do (the end of the conversion, a report answered No,
// an interruption) instead of sleeping out polling intervals, so that the
// process ends as soon as the conversion does. Checked with strace, on every
// thread: no sleep call at all, on every way a run ends.
#include <gtest/gtest.h>

#include "batch_runner.h"
#include "ply_fixture.h"

namespace {

// A strip of triangles, enough for the conversion to take a while.
std::string strip_mesh() {
    std::vector<vertex3> vertices;
    std::vector<face_corners> faces;
    for (int i = 0; i < 3000; ++i) vertices.push_back({static_cast<float>(i), static_cast<float>(i % 5), 0.25f});
    for (int i = 0; i + 2 < 3000; ++i) faces.push_back({i, i + 1, i + 2});
    return ply_file(vertices, faces);
}

struct wait_case {
    const char* name;
    std::string input; // the name given; in.ply holds the file
    std::string file;
    int status;
};

const wait_case wait_cases[] = {
    {"Converted", "in.ply", strip_mesh(), 0},
    {"CannotProcess", "in.ply", "ply\nformat binary_middle_endian 1.0\nend_header\n", 3},
    {"RuntimeErrorEndsTheRun", "missing.ply", strip_mesh(), 2},
};

class BatchWait : public testing::TestWithParam<wait_case> {};

TEST_P(BatchWait, NoThreadSleeps) {
    const wait_case& c = GetParam();
    temp_folder folder;
    folder.write("in.ply", c.file);

    const batch_result run =
        run_command(folder, {"strace", "-f", "-qq", "-e", "trace=clock_nanosleep,nanosleep", "-o",
                             folder.at("sleeps.txt"), PLYCONV_PROGRAM, "--batch", "-v", c.input, "out"});

    ASSERT_EQ(run.status, c.status) << run.err;
    ASSERT_TRUE(folder.exists("sleeps.txt")) << "strace did not run: " << run.err;
    // strace may also note a thread caught inside some other call by the
    // process's end ("???"); only the sleeps count.
    for (const std::string& line : lines_of(folder.read("sleeps.txt")))
        EXPECT_EQ(line.find("sleep"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchWait, testing::ValuesIn(wait_cases),
                         [](const testing::TestParamInfo<wait_case>& info) { return std::string(info.param.name); });

} // namespace
