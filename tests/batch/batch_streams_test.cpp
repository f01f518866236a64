// Inputs that are streams, through the built program: standard input as
// "-" (alone, with -q, among pairs run at once), /dev/stdin on a pipe,
// process substitution, a FIFO. Each is read whole and makes exactly the
// files the same mesh makes from a regular file; the echo row shows the
// name given; the private copy is made in TMPDIR without a name there, and
// nothing of it is left, whatever ends the run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "batch_runner.h"
#include "child_run.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

// A strip of n triangles: large enough to take several reads of a pipe.
std::string strip(int n) {
    std::vector<vertex3> vertices;
    std::vector<face_corners> faces;
    for (int i = 0; i < n + 2; ++i) vertices.push_back({static_cast<float>(i), static_cast<float>(i % 5), 0.25f * i});
    for (int i = 0; i < n; ++i) faces.push_back({i, i + 1, i + 2});
    return ply_file(vertices, faces);
}

const std::string mesh = strip(20000); // about 400 KB

struct outputs {
    std::string wrl, iv, stl;
};

outputs outputs_of(const temp_folder& folder, const std::string& base) {
    return {folder.read(base + ".wrl"), folder.read(base + ".iv"), folder.read(base + ".stl")};
}

// The files a regular file gives: the reference for every stream.
const outputs& from_a_file() {
    static const outputs made = [] {
        temp_folder folder;
        folder.write("in.ply", mesh);
        const batch_result run = run_batch(folder, "in.ply", "out");
        EXPECT_EQ(run.status, 0) << run.err;
        return outputs_of(folder, "out");
    }();
    return made;
}

struct stream_case {
    const char* name;
    std::vector<std::string> argv;  // run in the folder; TMPDIR is the folder's "spool"
    bool mesh_on_standard_input;    // standard input a pipe that carries the mesh
    std::string input_shown;        // the name in the echo row
    bool quiet;
};

const stream_case stream_cases[] = {
    {"Dash", {PLYCONV_PROGRAM, "--batch", "-v", "-", "out"}, true, "-", false},
    {"DashQuiet", {PLYCONV_PROGRAM, "--batch", "-v", "-q", "-", "out"}, true, "-", true},
    {"DevStdin", {PLYCONV_PROGRAM, "--batch", "-v", "/dev/stdin", "out"}, true, "/dev/stdin", false},
    {"ProcessSubstitution", {"bash", "-c", "exec \"$0\" --batch -v <(cat in.ply) out", PLYCONV_PROGRAM}, false, "", false},
};

class BatchStream : public testing::TestWithParam<stream_case> {};

TEST_P(BatchStream, IsReadWholeIntoTheFilesOfTheSameMeshFromAFile) {
    const stream_case& c = GetParam();
    temp_folder folder;
    folder.write("in.ply", mesh);
    ASSERT_EQ(::mkdir(folder.at("spool").c_str(), 0700), 0);
    ::setenv("TMPDIR", folder.at("spool").c_str(), 1);
    child_options options;
    options.folder = folder.path();
    if (c.mesh_on_standard_input) options.input_through_pipe = folder.at("in.ply");
    child_run child(c.argv, options);
    const child_result run = child.finish();
    ::unsetenv("TMPDIR");

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const outputs made = outputs_of(folder, "out");
    EXPECT_EQ(made.wrl, from_a_file().wrl);
    EXPECT_EQ(made.iv, from_a_file().iv);
    EXPECT_EQ(made.stl, from_a_file().stl);
    if (c.quiet) {
        EXPECT_EQ(run.out, "");
    } else if (!c.input_shown.empty()) {
        EXPECT_EQ(run.out, rows_text(dialogue_rows(c.input_shown, "out"), {}));
    } else {
        EXPECT_NE(run.out.find(" /dev/fd/"), std::string::npos) << run.out; // the name bash gave
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.at("spool")));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl", "spool"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, BatchStream, testing::ValuesIn(stream_cases),
                         [](const testing::TestParamInfo<stream_case>& info) { return std::string(info.param.name); });

// With -j every file is converted by a process of its own: the one whose
// INPUT is "-" reads the standard input the command was given, whole.
TEST(BatchStreamAmongPairs, StandardInputReachesTheRunOfItsPairAtOnceWithOthers) {
    temp_folder folder;
    folder.write("in.ply", mesh);
    folder.write("a.ply", strip(3000));
    folder.write("b.ply", strip(50));
    for (const std::vector<std::string>& jobs : {std::vector<std::string>{"-j", "3"}, std::vector<std::string>{}}) {
        child_options options;
        options.folder = folder.path();
        options.input_through_pipe = folder.at("in.ply");
        std::vector<std::string> argv = {PLYCONV_PROGRAM, "--batch", "-v", "a.ply", "a", "-", "out", "b.ply", "b"};
        argv.insert(argv.end(), jobs.begin(), jobs.end());
        child_run child(argv, options);
        const child_result run = child.finish();

        ASSERT_EQ(run.status, 0) << run.err;
        const outputs made = outputs_of(folder, "out");
        EXPECT_EQ(made.wrl, from_a_file().wrl);
        EXPECT_EQ(made.stl, from_a_file().stl);
        EXPECT_EQ(run.out, rows_text(dialogue_rows("a.ply", "a"), {}) + rows_text(dialogue_rows("-", "out"), {}) +
                               rows_text(dialogue_rows("b.ply", "b"), {}));
        std::filesystem::remove(folder.at("out.stl"));
    }
}

// Opens the FIFO for writing once a reader has it open (at most 20 s), then
// writes the bytes (or only the first `count` and keeps it open until
// `release` is set) and closes it.
void write_fifo(const std::string& path, const std::string& bytes, size_t count, const std::atomic<bool>* release) {
    int fd = -1;
    for (int i = 0; i < 20000 && fd < 0; ++i) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before); // the reader may be gone
    for (size_t at = 0; at < count;) {
        const ssize_t n = ::write(fd, bytes.data() + at, count - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    for (int i = 0; release != nullptr && !release->load() && i < 20000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::sigaction(SIGPIPE, &before, nullptr);
    ::close(fd);
}

// A FIFO that nobody writes yet: the run waits for a writer, as cat would,
// and then reads it whole.
TEST(BatchStreamFifo, WaitsForItsWriterAndReadsItWhole) {
    temp_folder folder;
    ASSERT_EQ(::mkfifo(folder.at("in.fifo").c_str(), 0600), 0);
    child_options options;
    options.folder = folder.path();
    child_run child({PLYCONV_PROGRAM, "--batch", "-v", "in.fifo", "out"}, options);
    // Still waiting a while later: no output made, the process there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::kill(child.pid(), 0), 0);
    EXPECT_FALSE(folder.exists("out.stl"));
    std::thread writer(write_fifo, folder.at("in.fifo"), mesh, mesh.size(), nullptr);
    const child_result run = child.finish();
    writer.join();

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(outputs_of(folder, "out").stl, from_a_file().stl);
    EXPECT_EQ(outputs_of(folder, "out").iv, from_a_file().iv);
    EXPECT_EQ(run.out, rows_text(dialogue_rows("in.fifo", "out"), {}));
}

// The descriptors of a process that reach a file in the folder (the copy
// of a stream has no name there: its link reads "FOLDER/#N (deleted)").
std::vector<std::string> open_files_in(int pid, const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
        if (target.rfind(folder + "/", 0) == 0) found.push_back(target);
    }
    return found;
}

// Signals while the copy is being made: the copy is a file without a name
// in TMPDIR from the start, so no way out leaves anything there, SIGKILL
// included; the outputs are neither made nor left half.
class BatchStreamEnded : public testing::TestWithParam<int> {};

TEST_P(BatchStreamEnded, LeavesNothingOfTheCopy) {
    const int signal_number = GetParam();
    temp_folder folder;
    ASSERT_EQ(::mkfifo(folder.at("in.fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.at("spool").c_str(), 0700), 0);
    ::setenv("TMPDIR", folder.at("spool").c_str(), 1);
    child_options options;
    options.folder = folder.path();
    child_run child({PLYCONV_PROGRAM, "--batch", "-v", "in.fifo", "out"}, options);
    ::unsetenv("TMPDIR");
    std::atomic<bool> release{false};
    // Half the mesh, and the FIFO held open: the run is in the middle of
    // its copy.
    std::thread writer(write_fifo, folder.at("in.fifo"), mesh, mesh.size() / 2, &release);
    std::vector<std::string> copies;
    for (int i = 0; i < 20000 && copies.empty(); ++i) {
        copies = open_files_in(child.pid(), folder.at("spool"));
        if (copies.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(copies.size(), 1u) << "no copy of the stream open in TMPDIR";
    EXPECT_NE(copies[0].find("(deleted)"), std::string::npos) << copies[0];
    EXPECT_TRUE(std::filesystem::is_empty(folder.at("spool")));

    ::kill(child.pid(), signal_number);
    const child_result run = child.finish();
    release = true;
    writer.join();

    if (signal_number == SIGKILL) {
        EXPECT_EQ(run.signal, SIGKILL);
    } else {
        EXPECT_EQ(run.status, 128 + signal_number) << run.err;
        EXPECT_EQ(run.err, "plyconv: in.fifo: ended by signal " + std::to_string(signal_number) + "\n");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.at("spool")));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.fifo", "spool"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchStreamEnded, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
