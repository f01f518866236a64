// Signals that end a batch run at any moment: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGPIPE, one or two of them (the second at once ends the
// process), and SIGKILL. Whatever the moment, the folder must hold no
// temporary file afterwards (SIGKILL excepted: nothing can remove them
// then), and each output either as it was before the run or whole, exactly
// what an undisturbed run writes; the status is the run's own (0: all three
// new) or 128 + the signal's number (all three as they were).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <thread>

#include "batch_runner.h"
#include "frontends/batch/batch.h"
#include "runtime/files/handle_os.h"
#include "child_run.h"
#include "ply_fixture.h"

namespace {

struct outputs {
    std::string wrl, iv, stl;
    int64_t run_us = 0; // how long the undisturbed run took, start to end
};

const outputs old_outputs = {"old VRML", "old Inventor", "old STL"};

void put_old_outputs(const temp_folder& folder) {
    folder.write("out.wrl", old_outputs.wrl);
    folder.write("out.iv", old_outputs.iv);
    folder.write("out.stl", old_outputs.stl);
}

bool holds_temporary(const temp_folder& folder) {
    for (const std::string& name : folder.names())
        if (name.rfind("plyconv-", 0) == 0) return true;
    return false;
}

// Each output as it was or as an undisturbed run writes it, and nothing
// else in the folder but the input (and, after SIGKILL, temporary files).
void expect_each_output_old_or_whole(const temp_folder& folder, const outputs& converted, bool temporaries_allowed) {
    const std::pair<const char*, std::pair<const std::string*, const std::string*>> files[] = {
        {"out.wrl", {&old_outputs.wrl, &converted.wrl}},
        {"out.iv", {&old_outputs.iv, &converted.iv}},
        {"out.stl", {&old_outputs.stl, &converted.stl}},
    };
    for (const auto& [name, versions] : files) {
        const std::string got = folder.read(name);
        EXPECT_TRUE(got == *versions.first || got == *versions.second)
            << name << " is neither the old file nor the whole new one (" << got.size() << " bytes)";
    }
    for (const std::string& name : folder.names()) {
        if (name == "in.ply" || name == "out.wrl" || name == "out.iv" || name == "out.stl") continue;
        if (temporaries_allowed && name.rfind("plyconv-", 0) == 0) continue;
        ADD_FAILURE() << "left in the folder: " << name;
    }
}

const outputs& converted_grid() {
    static const outputs made = [] {
        temp_folder folder;
        folder.write("in.ply", ply_grid(300));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run_batch(folder, "in.ply", "out").status, 0);
        const auto took = std::chrono::steady_clock::now() - start;
        return outputs{folder.read("out.wrl"), folder.read("out.iv"), folder.read("out.stl"),
                       std::chrono::duration_cast<std::chrono::microseconds>(took).count()};
    }();
    return made;
}

// A moment from the start of a run to a little past the end of an
// undisturbed one (at least 50 ms), drawn at random: the moments spread over
// the whole run however fast the program converts.
int random_moment_us(std::mt19937& random, const outputs& converted) {
    const int64_t span = std::max<int64_t>(50000, converted.run_us + converted.run_us / 10);
    return static_cast<int>(static_cast<int64_t>(random() % static_cast<uint64_t>(span)));
}

// Starts a batch run of the grid over old outputs and waits until it has
// made its temporary files (it is converting then).
struct started_run {
    temp_folder folder;
    std::unique_ptr<child_run> child;

    started_run() {
        folder.write("in.ply", ply_grid(300));
        put_old_outputs(folder);
        child_options options;
        options.folder = folder.path();
        child = std::make_unique<child_run>(
            std::vector<std::string>{PLYCONV_PROGRAM, "--batch", "-v", "in.ply", "out"}, options);
    }

    bool wait_until_converting() {
        for (int i = 0; i < 20000; ++i) {
            if (holds_temporary(folder)) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
};

class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, MidConversionEndsWithItsStatusAndLeavesTheOldOutputs) {
    const int signal_number = GetParam();
    started_run run;
    ASSERT_TRUE(run.wait_until_converting());
    ::kill(run.child->pid(), signal_number);
    const child_result r = run.child->finish();

    EXPECT_EQ(r.status, 128 + signal_number) << r.err;
    EXPECT_EQ(run.folder.read("out.wrl"), old_outputs.wrl);
    EXPECT_EQ(run.folder.read("out.iv"), old_outputs.iv);
    EXPECT_EQ(run.folder.read("out.stl"), old_outputs.stl);
    EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST(SignalEndings, OutputIntoAPipeNobodyReadsEndsWithSigpipeStatusAndWritesNothing) {
    // As "plyconv --batch in.ply out | true" does once true has ended.
    temp_folder folder;
    folder.write("in.ply", ply_grid(40));
    put_old_outputs(folder);
    child_options options;
    options.folder = folder.path();
    options.output_to_closed_pipe = true;

    const child_result r = run_plyconv_batch("in.ply", "out", options);

    EXPECT_EQ(r.status, 128 + SIGPIPE) << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"}));
    EXPECT_EQ(folder.read("out.stl"), old_outputs.stl);
}

// Whether the process has taken SIGTERM over (its handler is installed).
bool takes_sigterm(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const uint64_t caught = std::stoull(line.substr(7), nullptr, 16);
        return (caught >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// A read of the PLY file that never returns, whatever signal comes: the
// program thread never reaches the statement end an orderly end waits for.
handle_status read_never_ending(int64_t, int64_t, void*, int32_t, int32_t*) {
    for (;;) ::pause();
}

TEST(SignalEndings, OrderlyEndThatCannotFinishIsCutShort) {
    temp_folder folder;
    folder.write("in.ply", ply_tetrahedron());
    put_old_outputs(folder);
    // A batch run in a child of this test, its reads swapped for one that
    // hangs; its rows and lines go to /dev/null.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
        handle_os.read_at = read_never_ending;
        batch_run(batch_pair{"in.ply", "out"}, batch_run_options{});
    }
    bool started = false;
    for (int i = 0; i < 10000 && !started; ++i) {
        started = takes_sigterm(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(started);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // in the hanging read by now

    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const auto took = std::chrono::steady_clock::now() - sent;

    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    // Cut short by the alarm, not ended by the read's own end.
    EXPECT_GE(took, std::chrono::milliseconds(2500));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.ply", "out.iv", "out.stl", "out.wrl"}));
    EXPECT_EQ(folder.read("out.wrl"), old_outputs.wrl);
    EXPECT_EQ(folder.read("out.iv"), old_outputs.iv);
    EXPECT_EQ(folder.read("out.stl"), old_outputs.stl);
}

TEST(SignalEndings, OneOrTwoSignalsAtRandomMomentsLeaveNoTemporaryAndOutputsOldOrWhole) {
    const outputs& converted = converted_grid();
    std::mt19937 random(20240611);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
    int ended_by_signal = 0, converted_first = 0;
    for (int start = 0; start < 50; ++start) {
        const int first = signals[random() % 5];
        const int second = random() % 3 == 0 ? 0 : signals[random() % 5];
        const int delay_us = random_moment_us(random, converted);
        const int gap_us = static_cast<int>(random() % 30000);
        SCOPED_TRACE("start " + std::to_string(start) + ": " + sigabbrev_np(first) + " after " +
                     std::to_string(delay_us) + " us" +
                     (second ? std::string(", then ") + sigabbrev_np(second) + " " + std::to_string(gap_us) + " us later"
                             : std::string()));
        started_run run;
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        ::kill(run.child->pid(), first);
        if (second != 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(gap_us));
            ::kill(run.child->pid(), second);
        }
        const child_result r = run.child->finish();
        // Killed by the signal itself only when it came before the program
        // took the signals over, which it does before it makes any file.
        if (r.signal != 0) {
            EXPECT_TRUE(r.signal == first || r.signal == second) << "killed by signal " << r.signal;
        } else {
            EXPECT_TRUE(r.status == 0 || r.status == 128 + first || r.status == 128 + second) << "status " << r.status;
        }
        // The status tells what the run left: 0 all three outputs new, a
        // signal's all three as they were (the three are put in place as
        // one step that no signal splits).
        if (r.status == 0) {
            ++converted_first;
            EXPECT_EQ(run.folder.read("out.wrl"), converted.wrl);
            EXPECT_EQ(run.folder.read("out.iv"), converted.iv);
            EXPECT_EQ(run.folder.read("out.stl"), converted.stl);
        } else {
            ++ended_by_signal;
            EXPECT_EQ(run.folder.read("out.wrl"), old_outputs.wrl);
            EXPECT_EQ(run.folder.read("out.iv"), old_outputs.iv);
            EXPECT_EQ(run.folder.read("out.stl"), old_outputs.stl);
        }
        expect_each_output_old_or_whole(run.folder, converted, false);
    }
    // The moments are spread over the run: most end by the signal.
    EXPECT_GT(ended_by_signal, 10);
}

TEST(SignalEndings, SigkillAtRandomMomentsLeavesEachOutputOldOrWhole) {
    const outputs& converted = converted_grid();
    std::mt19937 random(42);
    for (int start = 0; start < 20; ++start) {
        const int delay_us = random_moment_us(random, converted);
        SCOPED_TRACE("start " + std::to_string(start) + ": SIGKILL after " + std::to_string(delay_us) + " us");
        started_run run;
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        ::kill(run.child->pid(), SIGKILL);
        run.child->finish();
        // Nothing can remove the temporary files of a process killed
        // outright; the outputs are what matters.
        expect_each_output_old_or_whole(run.folder, converted, true);
    }
}

} // namespace
