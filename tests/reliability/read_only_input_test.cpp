// The binary open of the PLY file asks for write access too; a read-only
// input must still convert, from a read-only file and from a read-only file
// system, and come out byte for byte as it went in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch_runner.h"
#include "child_run.h"
#include "ply_fixture.h"
#include "small_disk.h"

namespace {

// The child's result together with the three output texts, read before the run's temporary folder
// is removed.
struct converted {
    child_result run;
    std::string wrl, iv, stl;
};

// Runs the batch conversion with a fresh temporary folder as the child's folder and "out" as the
// output name, then reads the three outputs while that folder still exists; the input is passed as
// given, so the tests pass full paths from folder.at.
converted convert_into_new_folder(const std::string& input) {
    temp_folder out;
    child_options options;
    options.folder = out.path();
    converted c{run_plyconv_batch(input, "out", options), "", "", ""};
    c.wrl = out.read("out.wrl");
    c.iv = out.read("out.iv");
    c.stl = out.read("out.stl");
    return c;
}

// Strings compare byte for byte; a nonzero status also prints the child's standard output and
// error.
void expect_same_outputs(const converted& got, const converted& want) {
    EXPECT_EQ(got.run.status, 0) << got.run.out << got.run.err;
    EXPECT_EQ(got.wrl, want.wrl);
    EXPECT_EQ(got.iv, want.iv);
    EXPECT_EQ(got.stl, want.stl);
}

TEST(ReadOnlyInput, ReadOnlyFileConvertsAndStaysAsItWas) {
    temp_folder folder;
    folder.write("in.ply", ply_tetrahedron());
    // The reference comes from the program's own run on the still-writable file.
    const converted want = convert_into_new_folder(folder.at("in.ply"));
    ASSERT_EQ(want.run.status, 0);
    ASSERT_EQ(::chmod(folder.at("in.ply").c_str(), 0444), 0);
    // Nanosecond modification times show the file was never opened for writing, even if its
    // content stayed the same.
    struct stat before {}, after {};
    ::stat(folder.at("in.ply").c_str(), &before);
    expect_same_outputs(convert_into_new_folder(folder.at("in.ply")), want);
    ::stat(folder.at("in.ply").c_str(), &after);
    EXPECT_EQ(folder.read("in.ply"), ply_tetrahedron());
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The 07777 mask drops the file-type bits and keeps the permission and special bits.
    EXPECT_EQ(after.st_mode & 07777, 0444u);
}

TEST(ReadOnlyInput, FileOnReadOnlyFileSystemConverts) {
    if (const std::string why = small_disk_unavailable(); !why.empty()) GTEST_SKIP() << why;
    temp_folder plain;
    plain.write("in.ply", ply_tetrahedron());
    const converted want = convert_into_new_folder(plain.at("in.ply"));
    ASSERT_EQ(want.run.status, 0);

    small_disk disk(64 * 1024);
    {
        std::ofstream file(disk.at("in.ply"), std::ios::binary);
        file << ply_tetrahedron();
    }
    ASSERT_EQ(::chmod(disk.at("in.ply").c_str(), 0444), 0);
    // Unlike chmod alone, which root ignores, a read-only mount refuses writes from every user.
    ASSERT_TRUE(disk.set_read_only(true));
    expect_same_outputs(convert_into_new_folder(disk.at("in.ply")), want);
    EXPECT_EQ(read_file(disk.at("in.ply")), ply_tetrahedron());
    // The file system really refuses writes.
    EXPECT_FALSE(std::ofstream(disk.at("probe")).is_open());
}

} // namespace
