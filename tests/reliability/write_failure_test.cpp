// Writes that fail for real: a file system that fills up (a small tmpfs), a
// file size limit (RLIMIT_FSIZE, with SIGXFSZ ignored or at its default), a
// folder that takes no file. Each must end the batch run with the
// runtime error on standard error and status 2, never as a success, and
// leave the outputs of an earlier run exactly as they were: no part of new
// ones, no temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "batch_runner.h"
#include "child_run.h"
#include "ply_fixture.h"
#include "small_disk.h"

namespace {

// A mesh of v vertices on a spiral and f triangles over them.
std::string spiral_mesh(int v, int f) {
    std::vector<vertex3> vertices;
    for (int i = 0; i < v; ++i)
        vertices.push_back({static_cast<float>(i) * 0.25f, static_cast<float>(i % 7) - 3.5f, 1000.0f / (i + 1)});
    std::vector<face_corners> faces;
    for (int i = 0; i < f; ++i) faces.push_back({i % v, (i + 1) % v, (i * 7 + 2) % v});
    return ply_file(vertices, faces);
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct reference_outputs {
    std::string wrl, iv, stl;
};

// The outputs of an undisturbed run.
reference_outputs convert_undisturbed(const std::string& mesh) {
    temp_folder folder;
    folder.write("in.ply", mesh);
    child_options options;
    options.folder = folder.path();
    const child_result r = run_plyconv_batch("in.ply", "out", options);
    EXPECT_EQ(r.status, 0) << r.err;
    return {folder.read("out.wrl"), folder.read("out.iv"), folder.read("out.stl")};
}

// The three files in the folder are whole and equal to those of the
// undisturbed run.
void expect_undisturbed_outputs(const std::string& folder, const reference_outputs& ref) {
    EXPECT_EQ(read_file(folder + "/out.wrl"), ref.wrl);
    EXPECT_EQ(read_file(folder + "/out.iv"), ref.iv);
    EXPECT_EQ(read_file(folder + "/out.stl"), ref.stl);
}

// The causes of a full disk and of the file size limit, naming the output.
std::string full_disk(const std::string& output) { return " (no space left on the device for " + output + ")"; }
std::string size_limit(const std::string& output) { return " (the file size limit is reached by " + output + ")"; }

// The line number in "plyconv: INPUT: runtime error 75 at line L: Path/File
// access error" followed by the full disk's cause for one of the outputs,
// or 0 when standard error is not exactly that.
int error_75_line(const std::string& err, const std::string& input) {
    const std::string start = "plyconv: " + input + ": runtime error 75 at line ";
    if (err.rfind(start, 0) != 0) return 0;
    const int line = std::atoi(err.c_str() + start.size());
    for (const char* output : {"out.wrl", "out.iv", "out.stl"})
        if (err == start + std::to_string(line) + ": Path/File access error" + full_disk(output) + "\n") return line;
    return 0;
}

enum phase { phase_body, phase_text_close, phase_put_in_place, phase_none };

phase phase_of_line(int line) {
    if (line >= 94 && line <= 302) return phase_body;
    if (line == 305 || line == 306) return phase_text_close; // the texts' last lines written out
    if (line == 368) return phase_put_in_place; // the STL file's last bytes written out at its close
    return phase_none;
}

// Outputs of an earlier run, small enough to fit the smallest disk.
const reference_outputs old_outputs = {"old VRML file", "old Inventor file", "old STL file"};

void put_old_outputs(const std::string& folder) {
    for (const auto& [name, bytes] : {std::pair{"/out.wrl", &old_outputs.wrl}, std::pair{"/out.iv", &old_outputs.iv},
                                      std::pair{"/out.stl", &old_outputs.stl}}) {
        std::ofstream file(folder + name, std::ios::binary | std::ios::trunc);
        file << *bytes;
    }
}

// What a failed run must have left: the old outputs as they were, and
// nothing else (no part of a new output, no temporary file).
void expect_old_outputs_untouched(const std::string& folder, const std::vector<std::string>& others = {}) {
    std::vector<std::string> want = others;
    for (const char* name : {"out.iv", "out.stl", "out.wrl"}) want.push_back(name);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names_in(folder), want);
    expect_undisturbed_outputs(folder, old_outputs);
}

TEST(WriteFailures, FullDiskAtEverySizeLeavesTheOldOutputs) {
    if (const std::string why = small_disk_unavailable(); !why.empty()) GTEST_SKIP() << why;
    const std::string mesh = spiral_mesh(300, 300);
    const reference_outputs ref = convert_undisturbed(mesh);
    temp_folder input;
    input.write("in.ply", mesh);

    // From a disk that holds next to nothing up to one that holds the whole
    // run (the old outputs stay until the new ones replace them), a page
    // more each time.
    constexpr long page = 4096;
    small_disk disk(page);
    bool seen[4] = {};
    bool converted = false;
    for (long size = 5 * page; size < 320 * 1024 && !converted; size += page) {
        SCOPED_TRACE("disk of " + std::to_string(size) + " bytes");
        disk.empty();
        ASSERT_TRUE(disk.resize(size));
        put_old_outputs(disk.path());
        child_options options;
        options.folder = disk.path();
        const child_result r = run_plyconv_batch(input.at("in.ply"), "out", options);
        if (r.status == 0) {
            converted = true;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(names_in(disk.path()), (std::vector<std::string>{"out.iv", "out.stl", "out.wrl"}));
            expect_undisturbed_outputs(disk.path(), ref);
            continue;
        }
        ASSERT_EQ(r.status, 2) << r.out << r.err;
        const int line = error_75_line(r.err, input.at("in.ply"));
        ASSERT_NE(line, 0) << r.err;
        seen[phase_of_line(line)] = true;
        EXPECT_NE(phase_of_line(line), phase_none) << "error 75 at line " << line << ", where no file is written";
        expect_old_outputs_untouched(disk.path());
    }
    EXPECT_TRUE(converted) << "no disk size was large enough";
    EXPECT_TRUE(seen[phase_body]) << "no run failed while the body was written";
    EXPECT_TRUE(seen[phase_text_close]) << "no run failed writing the texts' last lines";
    EXPECT_EQ(read_file(input.at("in.ply")), mesh);
}

// Fills what is left of the file system holding the folder with one file.
void fill_the_disk(const std::string& folder) {
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(64 * 1024, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    // The last block only partly fitted: fill the rest byte by byte.
    filler.clear();
    while (filler.put('f') && filler.flush()) {
    }
}

// The temporary file a run writes an output under (tag wrl, iv or stl), or
// "" while there is none.
std::string temporary_output(const std::string& folder, const std::string& tag) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename();
        if (name.rfind("plyconv-", 0) == 0 && name.size() > tag.size() + 5 &&
            name.compare(name.size() - tag.size() - 5, std::string::npos, "-" + tag + ".tmp") == 0)
            return entry.path();
    }
    return "";
}

enum fill_moment { fill_at_start, fill_when_stl_grows, fill_when_vrml_appears };

TEST(WriteFailures, DiskFilledByAnotherWriterMidRunLeavesTheOldOutputs) {
    if (const std::string why = small_disk_unavailable(); !why.empty()) GTEST_SKIP() << why;
    const std::string mesh = spiral_mesh(3000, 6000);
    const reference_outputs ref = convert_undisturbed(mesh);
    temp_folder input;
    input.write("in.ply", mesh);
    const char* const moment_names[] = {"at the start", "once the STL file grows", "once the VRML file appears"};
    for (const fill_moment moment : {fill_at_start, fill_when_stl_grows, fill_when_vrml_appears}) {
        SCOPED_TRACE(std::string("disk filled ") + moment_names[moment]);
        small_disk disk(4 << 20);
        put_old_outputs(disk.path());
        child_options options;
        options.folder = disk.path();
        child_run child({PLYCONV_PROGRAM, "--batch", "-v", input.at("in.ply"), "out"}, options);
        // Polls the folder for the moment (a run that ends first is left alone).
        for (int polls = 0; polls < 30000; ++polls) {
            std::error_code ignored;
            if (moment == fill_at_start) break;
            if (moment == fill_when_stl_grows) {
                const std::string stl = temporary_output(disk.path(), "stl");
                if (!stl.empty() && std::filesystem::file_size(stl, ignored) > 84) break;
            }
            if (moment == fill_when_vrml_appears && !temporary_output(disk.path(), "wrl").empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        fill_the_disk(disk.path());
        const child_result r = child.finish();
        std::filesystem::remove(disk.at("filler"));
        // Full before the first write: that write fails.
        if (moment == fill_at_start) {
            EXPECT_EQ(r.status, 2);
        }
        if (r.status == 0) {
            // Done before the disk was full: whole and right.
            EXPECT_EQ(names_in(disk.path()), (std::vector<std::string>{"out.iv", "out.stl", "out.wrl"}));
            expect_undisturbed_outputs(disk.path(), ref);
            continue;
        }
        ASSERT_EQ(r.status, 2) << r.out << r.err;
        const int line = error_75_line(r.err, input.at("in.ply"));
        ASSERT_NE(line, 0) << r.err;
        EXPECT_NE(phase_of_line(line), phase_none) << "error 75 at line " << line << ", where no file is written";
        expect_old_outputs_untouched(disk.path());
    }
    EXPECT_EQ(read_file(input.at("in.ply")), mesh);
}

struct size_limit_case {
    const char* name;
    int vertices, faces;
    int64_t limit;
    int line;           // where error 75 is raised
    const char* output; // the output that passes the limit
};

TEST(WriteFailures, FileSizeLimitEndsTheRunAtTheWriteThatPassesIt) {
    const size_limit_case cases[] = {
        // Many faces over few vertices: the STL file passes the limit first,
        // inside a facet value (10002 = 84 + 50 x 198 + 18).
        {"STL facet value", 3, 1000, 10002, 286, "out.stl"},
        // Many vertices: the VRML text passes it when its full buffer is
        // written out, at a vertex line.
        {"a vertex line of the VRML text", 2000, 1, 20001, 206, "out.wrl"},
        // Fewer: the VRML text's lines are written out at its close.
        {"the VRML text's close", 1200, 1, 20001, 305, "out.wrl"},
    };
    // The signal a write past the limit raises, ignored by whoever starts
    // the program, or left at its default as a shell with "ulimit -f"
    // leaves it: the program must not be killed by it either way.
    for (const size_limit_case& c : cases) {
        for (const bool signal_ignored : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (signal_ignored ? ", SIGXFSZ ignored" : ", SIGXFSZ at its default"));
            const std::string mesh = spiral_mesh(c.vertices, c.faces);
            temp_folder folder;
            folder.write("in.ply", mesh);
            put_old_outputs(folder.path());
            child_options options;
            options.folder = folder.path();
            options.file_size_limit = c.limit;
            options.file_size_signal_ignored = signal_ignored;
            const child_result r = run_plyconv_batch("in.ply", "out", options);
            EXPECT_EQ(r.status, 2) << r.out << r.err;
            EXPECT_EQ(r.signal, 0);
            EXPECT_EQ(r.err, "plyconv: in.ply: runtime error 75 at line " + std::to_string(c.line) +
                                 ": Path/File access error" + size_limit(c.output) + "\n");
            expect_old_outputs_untouched(folder.path(), {"in.ply"});
            EXPECT_EQ(folder.read("in.ply"), mesh);
        }
    }
}

TEST(WriteFailures, FolderThatTakesNoFileEndsTheRunBeforeAnyWrite) {
    // Root writes into any folder whatever its mode: only a read-only file
    // system refuses root.
    temp_folder input;
    const std::string mesh = spiral_mesh(10, 10);
    input.write("in.ply", mesh);
    std::unique_ptr<small_disk> disk;
    std::string folder;
    temp_folder plain;
    if (small_disk_unavailable().empty()) {
        disk = std::make_unique<small_disk>(64 * 1024);
        ASSERT_TRUE(disk->set_read_only(true));
        folder = disk->path();
    } else {
        std::filesystem::permissions(plain.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        folder = plain.path();
    }
    child_options options;
    options.folder = folder;
    const child_result r = run_plyconv_batch(input.at("in.ply"), "out", options);
    if (!disk) std::filesystem::permissions(plain.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.err, "plyconv: " + input.at("in.ply") +
                         ": runtime error 70 at line 94: Permission denied (no new file may be made in the current "
                         "folder for out.wrl)\n");
    EXPECT_TRUE(names_in(folder).empty());
    EXPECT_EQ(input.read("in.ply"), mesh);
}

} // namespace
