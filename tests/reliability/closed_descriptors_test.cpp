// Started with standard input, output or error closed: the first file the
// program opens would take the closed number, and the console rows or an
// error text meant for the terminal would be written into it. The PLY input
// must come out byte for byte and by modification time as it went in, and
// the run must do what it does with all three open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "batch_runner.h"
#include "child_run.h"
#include "ply_fixture.h"

namespace {

struct closed_case {
    const char* name;
    std::vector<int> closed;
    std::string output_base; // "nowhere/out": a runtime error (76, no such folder) at the first output
    int status;
};

const closed_case closed_cases[] = {
    {"InputClosed", {0}, "out", 0},
    {"OutputClosed", {1}, "out", 0},
    {"ErrorClosed", {2}, "out", 0},
    {"AllThreeClosed", {0, 1, 2}, "out", 0},
    {"ErrorClosedAndARuntimeErrorReported", {2}, "nowhere/out", 2},
    {"OutputAndErrorClosedAndARuntimeErrorReported", {1, 2}, "nowhere/out", 2},
};

class ClosedDescriptors : public testing::TestWithParam<closed_case> {};

TEST_P(ClosedDescriptors, InputStaysAsItWasAndTheRunEndsAsWithAllOpen) {
    const closed_case& c = GetParam();
    temp_folder reference;
    reference.write("in.ply", ply_tetrahedron());
    ASSERT_EQ(run_batch(reference, "in.ply", "out").status, 0);

    temp_folder folder;
    folder.write("in.ply", ply_tetrahedron());
    const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.at("in.ply").c_str(), old_times, 0), 0);
    child_options options;
    options.folder = folder.path();
    options.closed_descriptors = c.closed;

    const child_result run = run_plyconv_batch("in.ply", c.output_base, options);

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(folder.read("in.ply"), ply_tetrahedron());
    struct stat after {};
    ASSERT_EQ(::stat(folder.at("in.ply").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
    if (c.status == 0) {
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"}));
        for (const char* name : {"out.wrl", "out.iv", "out.stl"}) EXPECT_EQ(folder.read(name), reference.read(name)) << name;
    } else {
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.ply"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedDescriptors, testing::ValuesIn(closed_cases),
                         [](const testing::TestParamInfo<closed_case>& info) { return std::string(info.param.name); });

} // namespace
