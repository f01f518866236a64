// A PLY file that changes under the reader: cut by another program
// (truncate) while plyconv --batch reads it, the run must fail every time,
// with a row that names the cut, status 3, the old outputs left as they
// were and no temporary file; one that grows meanwhile (bytes appended
// after its records) converts to exactly what an undisturbed run writes.
//
// The cuts land in the middle of the reading for sure: the run is stopped
// (SIGSTOP) once its temporary files hold a given share of what the whole
// run writes, the file is cut while it stands still, and the run goes on
// (SIGCONT). Cuts at random moments of a running conversion are tried too.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "batch_runner.h"
#include "child_run.h"
#include "ply_fixture.h"

namespace {

namespace fs = std::filesystem;

const char* const output_names[] = {"out.wrl", "out.iv", "out.stl"};
const std::string old_bytes = "old output";

// The grid and what an undisturbed run makes of it.
struct reference {
    std::string ply, wrl, iv, stl;
    int64_t run_us = 0;
    int64_t total() const { return static_cast<int64_t>(wrl.size() + iv.size() + stl.size()); }
};

const reference& grid_reference() {
    static const reference made = [] {
        reference r;
        r.ply = ply_grid(400); // 160,000 vertices, 318,402 triangles: 6 MB
        temp_folder folder;
        folder.write("in.ply", r.ply);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run_batch(folder, "in.ply", "out").status, 0);
        r.run_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                       .count();
        r.wrl = folder.read("out.wrl");
        r.iv = folder.read("out.iv");
        r.stl = folder.read("out.stl");
        return r;
    }();
    return made;
}

// The bytes the run's temporary files hold so far, and those of the STL one.
struct temporary_sizes {
    int64_t all = 0, stl = 0;
    bool any = false;
};

temporary_sizes sizes_of_temporaries(const std::string& folder) {
    temporary_sizes sizes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("plyconv-", 0) != 0) continue;
        sizes.any = true;
        const auto size = static_cast<int64_t>(entry.file_size(error));
        if (error) continue;
        sizes.all += size;
        if (name.size() > 8 && name.compare(name.size() - 8, 8, "-stl.tmp") == 0) sizes.stl = size;
    }
    return sizes;
}

// A batch run of the grid over old outputs.
struct grid_run {
    temp_folder folder;
    std::unique_ptr<child_run> child;

    grid_run() {
        folder.write("in.ply", grid_reference().ply);
        for (const char* name : output_names) folder.write(name, old_bytes);
        child_options options;
        options.folder = folder.path();
        child = std::make_unique<child_run>(
            std::vector<std::string>{PLYCONV_PROGRAM, "--batch", "-v", "in.ply", "out"}, options);
    }

    // Stops the run once its temporary files hold at least `bytes`; false
    // when it ended first. *stl gets the STL temporary's size then.
    bool stop_at(int64_t bytes, int64_t* stl) {
        for (int i = 0; i < 400000; ++i) {
            const temporary_sizes sizes = sizes_of_temporaries(folder.path());
            if (sizes.any && sizes.all >= bytes) {
                ::kill(child->pid(), SIGSTOP);
                // Its sizes once it stands still.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                *stl = sizes_of_temporaries(folder.path()).stl;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return false;
    }

    child_result go_on() {
        ::kill(child->pid(), SIGCONT);
        return child->finish();
    }

    void cut_to(int64_t length) const { ASSERT_EQ(::truncate(folder.at("in.ply").c_str(), length), 0); }

    void expect_nothing_put_in_place() const {
        for (const char* name : output_names) EXPECT_EQ(folder.read(name), old_bytes) << name << " was changed";
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"}));
    }
};

// The STL facets written out while the run stood still, against those of
// the whole run: with fewer than the whole less what the file layer may
// hold unwritten (a 64 KiB buffer, counted twice), faces were still to be
// read when the file was cut.
bool stopped_while_reading(int64_t stl_at_stop) {
    return stl_at_stop + 2 * 65536 < static_cast<int64_t>(grid_reference().stl.size());
}

TEST(InputChanges, FileCutWhileItIsReadFailsEveryTime) {
    const reference& r = grid_reference();
    std::mt19937 random(20250523);
    int cut_while_reading = 0;
    for (int start = 0; start < 16; ++start) {
        // Anywhere in the vertices or the faces: up to 70% of what the run
        // writes (the texts are cleaned on a worker thread and lag behind).
        const int64_t at = static_cast<int64_t>(random() % static_cast<uint64_t>(r.total() * 7 / 10));
        const int64_t cut = static_cast<int64_t>(random() % r.ply.size());
        SCOPED_TRACE("start " + std::to_string(start) + ": cut to " + std::to_string(cut) + " bytes once " +
                     std::to_string(at) + " bytes were written");
        grid_run run;
        int64_t stl = 0;
        ASSERT_TRUE(run.stop_at(at, &stl));
        if (!stopped_while_reading(stl)) {
            run.go_on();
            continue;
        }
        ++cut_while_reading;
        run.cut_to(cut);
        const child_result result = run.go_on();

        EXPECT_EQ(result.status, 3) << result.err;
        const std::string row = "PLY file cut while it was read: in.ply now ends at byte " + std::to_string(cut);
        const std::vector<std::string> rows = lines_of(result.out);
        ASSERT_GE(rows.size(), 3u) << result.out;
        EXPECT_EQ(rows[rows.size() - 3], row);
        EXPECT_EQ(rows[rows.size() - 2], "CAN NOT PROCESS FILE");
        run.expect_nothing_put_in_place();
    }
    EXPECT_GE(cut_while_reading, 12);
}

TEST(InputChanges, FileCutAtRandomMomentsNeverConvertsWrongly) {
    // Without stopping the run: the cut may come before the body is read,
    // in the middle, or once everything is read. Whatever the moment, a run
    // either converts to the undisturbed outputs (the records were all read
    // before the cut) or fails with nothing put in place.
    const reference& r = grid_reference();
    std::mt19937 random(7);
    int failed = 0;
    for (int start = 0; start < 16; ++start) {
        const int delay_us = static_cast<int>(random() % static_cast<uint64_t>(std::max<int64_t>(r.run_us, 1000)));
        const int64_t cut = static_cast<int64_t>(random() % r.ply.size());
        SCOPED_TRACE("start " + std::to_string(start) + ": cut to " + std::to_string(cut) + " bytes after " +
                     std::to_string(delay_us) + " us");
        grid_run run;
        bool converting = false;
        for (int i = 0; i < 20000 && !converting; ++i) {
            converting = sizes_of_temporaries(run.folder.path()).any;
            if (!converting) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_TRUE(converting);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        run.cut_to(cut);
        const child_result result = run.child->finish();

        if (result.status == 0) {
            EXPECT_EQ(run.folder.read("out.wrl"), r.wrl);
            EXPECT_EQ(run.folder.read("out.iv"), r.iv);
            EXPECT_EQ(run.folder.read("out.stl"), r.stl);
        } else {
            ++failed;
            EXPECT_EQ(result.status, 3) << result.out << result.err;
            EXPECT_NE(result.out.find("CAN NOT PROCESS FILE"), std::string::npos) << result.out;
            run.expect_nothing_put_in_place();
        }
    }
    EXPECT_GT(failed, 0);
}

TEST(InputChanges, FileThatGrowsWhileItIsReadConvertsAsBefore) {
    const reference& r = grid_reference();
    std::mt19937 random(11);
    for (int start = 0; start < 6; ++start) {
        const int64_t at = static_cast<int64_t>(random() % static_cast<uint64_t>(r.total() * 7 / 10));
        SCOPED_TRACE("start " + std::to_string(start) + ": grown once " + std::to_string(at) + " bytes were written");
        grid_run run;
        int64_t stl = 0;
        ASSERT_TRUE(run.stop_at(at, &stl));
        {
            std::ofstream more(run.folder.at("in.ply"), std::ios::binary | std::ios::app);
            std::string bytes(1 << 20, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            more << bytes;
        }
        const child_result result = run.go_on();

        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(run.folder.read("out.wrl"), r.wrl);
        EXPECT_EQ(run.folder.read("out.iv"), r.iv);
        EXPECT_EQ(run.folder.read("out.stl"), r.stl);
        EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"}));
    }
}

} // namespace
