// Where the outputs land when their names are not plain new files: an
// existing file is replaced whole and keeps its permission bits; a symbolic
// link is followed and the file it names replaced (the link stays, and the
// temporary file goes beside the target, so another file system there is no
// obstacle); a device is written in place and never renamed over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "batch_runner.h"
#include "ply_fixture.h"
#include "small_disk.h"

namespace {

namespace fs = std::filesystem;

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool holds_temporary(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("plyconv-", 0) == 0) return true;
    return false;
}

// The outputs of the tetrahedron, converted into plain new files.
struct reference {
    std::string wrl, iv, stl;
};

const reference& converted() {
    static const reference made = [] {
        temp_folder folder;
        folder.write("in.ply", ply_tetrahedron());
        EXPECT_EQ(run_batch(folder, "in.ply", "out").status, 0);
        return reference{folder.read("out.wrl"), folder.read("out.iv"), folder.read("out.stl")};
    }();
    return made;
}

TEST(OutputTargets, ExistingFileIsReplacedWholeAndKeepsItsPermissionBits) {
    temp_folder folder;
    folder.write("in.ply", ply_tetrahedron());
    for (const char* name : {"out.wrl", "out.iv", "out.stl"}) {
        folder.write(name, "old");
        ASSERT_EQ(::chmod(folder.at(name).c_str(), 0640), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(folder.at("out.stl").c_str(), &before), 0);

    ASSERT_EQ(run_batch(folder, "in.ply", "out").status, 0);

    EXPECT_EQ(folder.read("out.wrl"), converted().wrl);
    EXPECT_EQ(folder.read("out.iv"), converted().iv);
    EXPECT_EQ(folder.read("out.stl"), converted().stl);
    for (const char* name : {"out.wrl", "out.iv", "out.stl"}) {
        struct stat after {};
        ASSERT_EQ(::stat(folder.at(name).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0640u) << name;
        EXPECT_EQ(after.st_uid, before.st_uid) << name;
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"}));
}

struct link_case {
    const char* name;
    std::string link_text;   // what out.stl holds as a link; {dir} is the other folder
    std::string target;      // the file it reaches, under the other folder
    bool target_exists;
    bool other_file_system;  // the other folder on a file system of its own
};

const link_case link_cases[] = {
    {"ToAFileInAnotherFolder", "{dir}/target.stl", "target.stl", true, false},
    {"ToAFileNotYetMade", "{dir}/new.stl", "new.stl", false, false},
    {"RelativeThroughAnotherLink", "hop", "deep/target.stl", true, false},
    {"ToAFileOnAnotherFileSystem", "{dir}/target.stl", "target.stl", true, true},
};

class OutputLinks : public testing::TestWithParam<link_case> {};

std::string with_dir(std::string text, const std::string& dir) {
    const size_t at = text.find("{dir}");
    if (at != std::string::npos) text.replace(at, 5, dir);
    return text;
}

TEST_P(OutputLinks, TheFileTheLinkNamesIsReplacedAndTheLinkStays) {
    const link_case& c = GetParam();
    std::unique_ptr<small_disk> disk;
    temp_folder other_plain;
    std::string other = other_plain.path();
    if (c.other_file_system) {
        if (const std::string why = small_disk_unavailable(); !why.empty()) GTEST_SKIP() << why;
        disk = std::make_unique<small_disk>(1 << 20);
        other = disk->path();
    }
    temp_folder folder;
    folder.write("in.ply", ply_tetrahedron());
    fs::create_directories(other + "/deep");
    if (c.target_exists) write_file(other + "/" + c.target, "old target");
    if (c.link_text == "hop") {
        // out.stl -> hop -> <other>/deep, relative from there: target.stl
        ASSERT_EQ(::symlink((other + "/deep/link").c_str(), folder.at("hop").c_str()), 0);
        ASSERT_EQ(::symlink("target.stl", (other + "/deep/link").c_str()), 0);
    }
    const std::string link_text = with_dir(c.link_text, other);
    ASSERT_EQ(::symlink(link_text.c_str(), folder.at("out.stl").c_str()), 0);

    const batch_result run = run_batch(folder, "in.ply", "out");

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(other + "/" + c.target), converted().stl);
    EXPECT_TRUE(fs::is_symlink(folder.at("out.stl")));
    EXPECT_EQ(fs::read_symlink(folder.at("out.stl")).string(), link_text);
    EXPECT_FALSE(holds_temporary(folder.path()));
    EXPECT_FALSE(holds_temporary(other));
    EXPECT_FALSE(holds_temporary(other + "/deep"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputLinks, testing::ValuesIn(link_cases),
                         [](const testing::TestParamInfo<link_case>& info) { return std::string(info.param.name); });

TEST(OutputTargets, DeviceIsWrittenInPlaceNeverRenamedOver) {
    temp_folder folder;
    folder.write("in.ply", ply_tetrahedron());
    for (const char* name : {"out.wrl", "out.stl"}) ASSERT_EQ(::symlink("/dev/null", folder.at(name).c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat("/dev/null", &before), 0);

    const batch_result run = run_batch(folder, "in.ply", "out");

    EXPECT_EQ(run.status, 0) << run.err;
    struct stat after {};
    ASSERT_EQ(::stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(folder.read("out.iv"), converted().iv);
    EXPECT_FALSE(holds_temporary(folder.path()));
}

} // namespace
