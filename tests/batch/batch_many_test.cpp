// Several files in one batch command: pairs converted in order, or several
// at once with -j, each file's rows printed together and in the order given,
// the highest status of the files, -q's one line per failing file,
// --no-colours for every file, and the command lines that are refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "batch_runner.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

const std::vector<vertex3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A strip of n triangles: files of different sizes, so that runs at once
// end in another order than they started.
std::string strip(int n) {
    std::vector<vertex3> vertices;
    std::vector<face_corners> faces;
    for (int i = 0; i < n + 2; ++i) vertices.push_back({static_cast<float>(i), static_cast<float>(i % 3), 0.5f});
    for (int i = 0; i < n; ++i) faces.push_back({i, i + 1, i + 2});
    return ply_file(vertices, faces);
}

// The same strip with uchar colours and float normals after the
// coordinates of each vertex.
std::string coloured_strip(int n) {
    std::string ply = ply_lines({"ply", "format binary_little_endian 1.0", "element vertex " + std::to_string(n + 2),
                                 "property float x", "property float y", "property float z", "property uchar red",
                                 "property uchar green", "property uchar blue", "property float nx",
                                 "property float ny", "property float nz", "element face " + std::to_string(n),
                                 "property list uchar int vertex_indices", "end_header"});
    for (int i = 0; i < n + 2; ++i) {
        ply += le_float(static_cast<float>(i)) + le_float(static_cast<float>(i % 3)) + le_float(0.5f);
        ply += std::string{static_cast<char>(i & 0xff), '\x40', '\x7f'};
        ply += le_float(0) + le_float(0) + le_float(1);
    }
    std::vector<face_corners> faces;
    for (int i = 0; i < n; ++i) faces.push_back({i, i + 1, i + 2});
    return ply + ply_faces(faces);
}

const std::string other_format_file = "ply\nformat binary_middle_endian 1.0\nend_header\n";
const std::vector<std::string> other_format_rows = {"This program only reads little endian binary 'ply' files",
                                             "This file is of type:", "format binary_middle_endian 1.0", "VERTEX NOT FOUND!",
                                             "FACE NOT FOUND!", "CAN NOT PROCESS FILE"};

batch_result run_plyconv(const temp_folder& folder, const std::vector<std::string>& arguments,
                         const std::function<void(int)>& meanwhile = nullptr) {
    std::vector<std::string> argv = {PLYCONV_PROGRAM, "--batch", "-v"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_command(folder, argv, 60, meanwhile);
}

// Converts each pair alone in a folder of its own: the files and rows a
// command of several pairs must give for it.
struct alone_run {
    batch_result result;
    std::string wrl, iv, stl;
};

alone_run convert_alone(const std::string& name, const std::string& bytes, const std::string& base) {
    temp_folder folder;
    folder.write(name, bytes);
    alone_run alone;
    alone.result = run_batch(folder, name, base);
    alone.wrl = folder.read(base + ".wrl");
    alone.iv = folder.read(base + ".iv");
    alone.stl = folder.read(base + ".stl");
    return alone;
}

struct mesh_pair {
    std::string input, bytes, base;
};

const std::vector<mesh_pair> four_meshes = {
    {"big.ply", strip(6000), "big"},
    {"one.ply", ply_file(triangle, {{0, 1, 2}}), "one"},
    {"mid.ply", strip(800), "mid"},
    {"two.ply", ply_file(triangle, {{0, 1, 2}, {2, 1, 0}}), "two"},
};

// Lets a run that waits in the open of a pipe go on: opens the pipe for
// writing once it has a reader (waiting at most 20 s for one), writes a few
// bytes and closes it.
void release_pipe(const std::string& path) {
    for (int i = 0; i < 20000; ++i) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            // The run may give up on the pipe as soon as its open returns:
            // a write after it has closed its end fails with EPIPE instead
            // of ending this test with SIGPIPE.
            struct sigaction ignore {}, before {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGPIPE, &ignore, &before);
            (void)!::write(fd, "ply\n", 4);
            ::sigaction(SIGPIPE, &before, nullptr);
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class BatchMany : public testing::TestWithParam<std::vector<std::string>> {};

// Without -j one after the other, with -j 2 two at once: either way the
// rows of each file come together and in the order of the pairs, and every
// file is what its own run makes of it.
TEST_P(BatchMany, EachFileConvertsAsAloneAndItsRowsComeInTheOrderGiven) {
    temp_folder folder;
    std::vector<std::string> arguments = GetParam();
    std::string rows;
    std::vector<alone_run> alone;
    for (const mesh_pair& mesh : four_meshes) {
        folder.write(mesh.input, mesh.bytes);
        arguments.push_back(mesh.input);
        arguments.push_back(mesh.base);
        alone.push_back(convert_alone(mesh.input, mesh.bytes, mesh.base));
        rows += alone.back().result.out;
    }

    const batch_result run = run_plyconv(folder, arguments);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, rows);
    EXPECT_EQ(run.err, "");
    for (size_t i = 0; i < four_meshes.size(); ++i) {
        const std::string& base = four_meshes[i].base;
        EXPECT_EQ(folder.read(base + ".wrl"), alone[i].wrl) << base;
        EXPECT_EQ(folder.read(base + ".iv"), alone[i].iv) << base;
        EXPECT_EQ(folder.read(base + ".stl"), alone[i].stl) << base;
    }
    EXPECT_EQ(folder.names().size(), 4u * 4u); // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Jobs, BatchMany,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-j", "1"},
                                         std::vector<std::string>{"-j", "2"}, std::vector<std::string>{"-j3"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return info.param.empty() ? std::string("InTurn") : "Option" + std::to_string(info.index);
                         });

// A file that holds its run: the first file is a pipe, whose open waits
// until something opens it for writing. Two at once, the second file is
// converted while the first waits; its rows still come second.
TEST(BatchManyAtOnce, SecondFileConvertsWhileTheFirstWaitsAndPrintsAfterIt) {
    temp_folder folder;
    ASSERT_EQ(::mkfifo(folder.at("slow.ply").c_str(), 0600), 0);
    folder.write("a.ply", ply_file(triangle, {{0, 1, 2}}));

    bool second_done_first = false;
    const batch_result run = run_plyconv(folder, {"-j", "2", "slow.ply", "s", "a.ply", "a"}, [&](int) {
        for (int i = 0; i < 20000 && !second_done_first; ++i) {
            second_done_first = folder.exists("a.iv");
            if (!second_done_first) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        release_pipe(folder.at("slow.ply"));
    });

    EXPECT_TRUE(second_done_first);
    const std::string a_rows = rows_text(dialogue_rows("a.ply", "a"), {});
    ASSERT_GT(run.out.size(), a_rows.size());
    // The first file's rows (what came through the pipe is no whole PLY
    // file), then the second's.
    EXPECT_EQ(run.out.substr(0, rows_text(dialogue_rows("slow.ply", "s"), {}).size()),
              rows_text(dialogue_rows("slow.ply", "s"), {}));
    EXPECT_EQ(run.out.substr(run.out.size() - a_rows.size()), a_rows);
    EXPECT_NE(run.status, 0);
}

// The mix of outcomes the next tests use: converted, refused (3), missing
// (a runtime error, 2), converted.
void write_mixed(const temp_folder& folder) {
    folder.write("good.ply", ply_file(triangle, {{0, 1, 2}}));
    folder.write("text.ply", other_format_file);
    folder.write("last.ply", strip(50));
}

const std::vector<std::string> mixed_pairs = {"good.ply", "g", "text.ply", "t", "missing.ply", "m", "last.ply", "l"};

// The lines of the two files of the mix that do not convert, with -q or
// without.
const std::string text_line = "plyconv: text.ply: CAN NOT PROCESS FILE: This program only reads little endian binary "
                              "'ply' files; This file is of type:; format binary_middle_endian 1.0; VERTEX NOT FOUND!; FACE NOT FOUND!\n";
const std::string missing_line = "plyconv: missing.ply: runtime error 53 at line 93: File not found (no file missing.ply)\n";

TEST(BatchManyStatus, IsTheHighestOfTheFilesAndNoFailureStopsTheOthers) {
    for (const std::vector<std::string>& jobs : {std::vector<std::string>{}, std::vector<std::string>{"-j2"}}) {
        temp_folder folder;
        write_mixed(folder);
        std::vector<std::string> arguments = jobs;
        arguments.insert(arguments.end(), mixed_pairs.begin(), mixed_pairs.end());

        const batch_result run = run_plyconv(folder, arguments);

        EXPECT_EQ(run.status, 3) << run.err;
        std::vector<std::string> missing_rows = dialogue_rows("missing.ply", "m");
        missing_rows.pop_back(); // the run ends before the echo row
        EXPECT_EQ(run.out, rows_text(dialogue_rows("good.ply", "g"), {}) +
                               rows_text(dialogue_rows("text.ply", "t"), other_format_rows) + rows_text(missing_rows, {}) +
                               rows_text(dialogue_rows("last.ply", "l"), {}));
        EXPECT_EQ(run.err, text_line + missing_line);
        for (const char* name : {"g.wrl", "g.iv", "g.stl", "l.wrl", "l.iv", "l.stl"})
            EXPECT_TRUE(folder.exists(name)) << name;
    }
}

TEST(BatchManyStatus, RuntimeErrorAloneGivesTwo) {
    temp_folder folder;
    write_mixed(folder);

    const batch_result run = run_plyconv(folder, {"good.ply", "g", "missing.ply", "m", "last.ply", "l"});

    EXPECT_EQ(run.status, 2);
}

TEST(BatchManyQuiet, PrintsOnlyOneLinePerFailingFile) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-q"}, std::vector<std::string>{"-q", "-j", "2"}}) {
        temp_folder folder;
        write_mixed(folder);
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), mixed_pairs.begin(), mixed_pairs.end());

        const batch_result run = run_plyconv(folder, arguments);

        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, text_line + missing_line);
        EXPECT_TRUE(folder.exists("l.stl"));
    }
}

struct quiet_case {
    const char* name;
    std::string input;
    std::string bytes; // written to in.ply
    std::string base;
    std::string err;   // the one line
};

const std::string long_base = std::string(60, 'o');

const quiet_case quiet_cases[] = {
    {"Converted", "in.ply", ply_file(triangle, {{0, 1, 2}}), "out", ""},
    {"HeaderLineNamed", "in.ply",
     ply_lines({"ply", "format binary_little_endian 1.0", "element vertex 3", "elements face 1", "end_header"}),
     "out", "plyconv: in.ply: CAN NOT PROCESS FILE: Header line 4 not understood: elements face 1\n"},
    {"EchoOverTwoRowsIsLeftOut", "in.ply", "", long_base,
     "plyconv: in.ply: CAN NOT PROCESS FILE: The PLY file is empty; VERTEX NOT FOUND!; FACE NOT FOUND!\n"},
    {"ClashWithTheInputNamed", "in.wrl", ply_file(triangle, {{0, 1, 2}}), "in",
     "plyconv: in.wrl: CAN NOT PROCESS FILE: in.wrl would overwrite the PLY input file\n"},
    {"MissingFolder", "nowhere/in.ply", "", "out",
     "plyconv: nowhere/in.ply: runtime error 76 at line 93: Path not found (no folder nowhere for nowhere/in.ply)\n"},
};

class BatchQuietLine : public testing::TestWithParam<quiet_case> {};

TEST_P(BatchQuietLine, NamesTheFileAndTheCause) {
    const quiet_case& c = GetParam();
    temp_folder folder;
    folder.write(c.input == "in.wrl" ? "in.wrl" : "in.ply", c.bytes);

    const batch_result run = run_plyconv(folder, {"-q", c.input, c.base});

    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status == 0, c.err.empty()) << run.status;
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchQuietLine, testing::ValuesIn(quiet_cases),
                         [](const testing::TestParamInfo<quiet_case>& info) { return std::string(info.param.name); });

// Interrupted by any of the signals that end a lone run in order: the file
// under way ends as its run decides (before the program does), no further
// file is started, and the status is the signal's.
class BatchManyInterrupted : public testing::TestWithParam<int> {};

TEST_P(BatchManyInterrupted, StartsNoFurtherFile) {
    const int signal_number = GetParam();
    temp_folder folder;
    ASSERT_EQ(::mkfifo(folder.at("slow.ply").c_str(), 0600), 0);
    folder.write("a.ply", ply_file(triangle, {{0, 1, 2}}));
    folder.write("b.ply", ply_file(triangle, {{0, 1, 2}}));

    bool child_seen = false;
    std::string child;
    const batch_result run = run_plyconv(folder, {"slow.ply", "s", "a.ply", "a", "b.ply", "b"}, [&](int pid) {
        // The first file's run has started (a child of the program): it
        // cannot end before the pipe is opened for writing.
        const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
        for (int i = 0; i < 20000 && !child_seen; ++i) {
            std::ifstream list(children);
            child_seen = static_cast<bool>(list >> child);
            if (!child_seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(pid, signal_number);
        release_pipe(folder.at("slow.ply"));
    });

    ASSERT_TRUE(child_seen);
    EXPECT_EQ(run.status, 128 + signal_number) << run.err;
    EXPECT_FALSE(std::filesystem::exists("/proc/" + child)) << "the file's run outlived the program";
    EXPECT_EQ(run.out.substr(0, rows_text(dialogue_rows("slow.ply", "s"), {}).size()),
              rows_text(dialogue_rows("slow.ply", "s"), {}));
    EXPECT_EQ(run.out.find("a.ply"), std::string::npos);
    EXPECT_FALSE(folder.exists("a.stl"));
    EXPECT_FALSE(folder.exists("b.stl"));
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchManyInterrupted, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

struct usage_case {
    const char* name;
    std::vector<std::string> arguments;
};

const usage_case usage_cases[] = {
    {"LastPairWithoutBase", {"a.ply", "a", "b.ply"}},
    {"OptionsWithoutPairs", {"-q"}},
    {"NoColoursWithoutPairs", {"--no-colours"}},
    {"JobsWithoutNumber", {"-j"}},
    {"JobsZero", {"-j", "0", "a.ply", "a"}},
    {"JobsNotANumber", {"-j", "two", "a.ply", "a"}},
    {"JobsTooMany", {"-j100000", "a.ply", "a"}},
    {"SameOutbaseInTheSecondPair", {"a.ply", "a", "b.ply", "a.iv"}},
    {"LongNameWithAnOption", {"-q", "a.ply", std::string(PATH_MAX, 'a')}},
};

class BatchManyUsage : public testing::TestWithParam<usage_case> {};

TEST_P(BatchManyUsage, IsRefusedWithStatus64BeforeAnyFileIsConverted) {
    temp_folder folder;
    folder.write("a.ply", ply_file(triangle, {{0, 1, 2}}));
    folder.write("b.ply", ply_file(triangle, {{0, 1, 2}}));

    const batch_result run = run_plyconv(folder, GetParam().arguments);

    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    // What is wrong, in one line, and where to read more.
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0].rfind("plyconv: ", 0), 0u) << run.err;
    EXPECT_EQ(lines[1], "Try 'plyconv --help'.");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.ply", "b.ply"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchManyUsage, testing::ValuesIn(usage_cases),
                         [](const testing::TestParamInfo<usage_case>& info) { return std::string(info.param.name); });

class BatchManyNoColours : public testing::TestWithParam<std::vector<std::string>> {};

// --no-colours among the options: every file, lone or one of several, one
// after the other or at once, is the strip without its colours and normals,
// the bytes of the same strip in the classic layout, with the same rows.
TEST_P(BatchManyNoColours, EveryFileIsTheClassicLayoutsBytes) {
    const int sizes[] = {700, 5};
    const std::vector<std::string> options = GetParam();
    temp_folder folder;
    std::vector<std::string> arguments = options;
    std::string rows;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "c" + std::to_string(i) + ".ply";
        folder.write(name, coloured_strip(sizes[i]));
        arguments.push_back(name);
        arguments.push_back("c" + std::to_string(i));
        rows += convert_alone(name, strip(sizes[i]), "c" + std::to_string(i)).result.out;
        // A lone pair goes on being converted in this process.
        if (options.size() == 1) break;
    }

    const batch_result run = run_plyconv(folder, arguments);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, rows);
    for (int i = 0; i < (options.size() == 1 ? 1 : 2); ++i) {
        const alone_run classic = convert_alone("s.ply", strip(sizes[i]), "s");
        const std::string base = "c" + std::to_string(i);
        EXPECT_EQ(folder.read(base + ".wrl"), classic.wrl) << base;
        EXPECT_EQ(folder.read(base + ".iv"), classic.iv) << base;
        EXPECT_EQ(folder.read(base + ".stl"), classic.stl) << base;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, BatchManyNoColours,
                         testing::Values(std::vector<std::string>{"--no-colours"},
                                         std::vector<std::string>{"--no-colours", "-j", "1"},
                                         std::vector<std::string>{"-j2", "--no-colours"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return info.param.size() == 1 ? std::string("LonePair") : "Option" + std::to_string(info.index);
                         });

TEST(BatchManyNames, AfterTheEndOfOptionsADashedNameIsAName) {
    temp_folder folder;
    folder.write("-q", ply_file(triangle, {{0, 1, 2}}));
    folder.write("-x.ply", ply_file(triangle, {{0, 1, 2}}));

    EXPECT_EQ(run_plyconv(folder, {"--", "-q", "q"}).status, 0);
    EXPECT_EQ(run_plyconv(folder, {"-x.ply", "x"}).status, 64); // an option, and an unknown one
    EXPECT_FALSE(folder.exists("x.stl"));
    EXPECT_EQ(run_plyconv(folder, {"a.ply", "a", "--", "-x.ply", "x"}).status, 2); // no a.ply; -x.ply converts
    EXPECT_TRUE(folder.exists("q.stl"));
    EXPECT_TRUE(folder.exists("x.stl"));
}

} // namespace
