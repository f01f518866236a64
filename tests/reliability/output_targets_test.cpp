// Where the outputs land when their names are not plain new files: an
// existing file is replaced whole and keeps its permission bits; a symbolic
// link is followed and the file it names replaced (the link stays, and the
// temporary file goes beside the target, so another file system there is no
// obstacle); a device is written in place and never renamed over; an output
// that cannot be positioned (a FIFO, a socket, a terminal) is refused before
// anything is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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

// Outputs that cannot be positioned: refused at their open, before any byte
// of any output is written, with a runtime error whose cause names the
// output and why; the other outputs stay as they were.
struct unpositionable_case {
    const char* name;
    const char* output;  // out.wrl, out.iv or out.stl
    int kind;            // 0 a FIFO (a reader waiting on it), 1 a socket, 2 a terminal
    int line;            // the statement that opens it
};

const unpositionable_case unpositionable_cases[] = {
    {"StlFifo", "out.stl", 0, 96},
    {"VrmlFifo", "out.wrl", 0, 94},
    {"InventorSocket", "out.iv", 1, 95},
    {"StlTerminal", "out.stl", 2, 96},
    {"VrmlTerminal", "out.wrl", 2, 94},
};

class UnpositionableOutputs : public testing::TestWithParam<unpositionable_case> {};

TEST_P(UnpositionableOutputs, AreRefusedBeforeAnythingIsWritten) {
    const unpositionable_case& c = GetParam();
    temp_folder folder;
    folder.write("in.ply", ply_tetrahedron());
    for (const char* name : {"out.wrl", "out.iv", "out.stl"}) {
        if (std::string(name) != c.output) folder.write(name, "old");
    }
    int reader = -1;
    int socket_fd = -1;
    int terminal = -1;
    std::string what;
    if (c.kind == 0) {
        ASSERT_EQ(::mkfifo(folder.at(c.output).c_str(), 0600), 0);
        // A reader, so that an open for writing would not wait: whatever
        // reached the FIFO would be there to read.
        reader = ::open(folder.at(c.output).c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        what = "a FIFO or a socket";
    } else if (c.kind == 1) {
        socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder.at(c.output);
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        what = "a FIFO or a socket";
    } else {
        terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal to be had";
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        ASSERT_EQ(::symlink(::ptsname(terminal), folder.at(c.output).c_str()), 0);
        what = "a device";
    }

    const batch_result run = run_batch(folder, "in.ply", "out", 20);

    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "plyconv: in.ply: runtime error 75 at line " + std::to_string(c.line) +
                           ": Path/File access error (out." + std::string(c.output).substr(4) + " is " + what +
                           ", which cannot be positioned: the outputs are written at positions, the STL file's "
                           "facet count last, at byte 81)\n");
    for (const char* name : {"out.wrl", "out.iv", "out.stl"}) {
        if (std::string(name) == c.output) continue;
        EXPECT_EQ(folder.read(name), "old") << name;
    }
    EXPECT_FALSE(holds_temporary(folder.path()));
    if (reader >= 0) {
        char byte = 0;
        EXPECT_EQ(::read(reader, &byte, 1), 0) << "bytes reached the FIFO";
        ::close(reader);
    }
    if (terminal >= 0) {
        // Bytes written on the terminal wait at its master side; with its
        // other side closed and nothing written, a read there finds none.
        ASSERT_EQ(::fcntl(terminal, F_SETFL, O_NONBLOCK), 0);
        char bytes[64];
        EXPECT_LE(::read(terminal, bytes, sizeof bytes), 0) << "bytes reached the terminal";
        ::close(terminal);
    }
    if (socket_fd >= 0) ::close(socket_fd);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnpositionableOutputs, testing::ValuesIn(unpositionable_cases),
                         [](const testing::TestParamInfo<unpositionable_case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
