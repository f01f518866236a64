// The three outputs put in place as one step that no ending signal splits:
// a signal taken while they are renamed (by the renaming thread once its
// hold ends, or at once by another thread) leaves all three in place and the
// run's status 0; one that came before the step leaves none in place and
// ends the run with 128 + its number. Each case runs a small program on the
// process's only thread, in a child process, as a batch run does.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "converter/converter_state.h"
#include "converter/output_files.h"
#include "converter/output_writer.h"
#include "runtime/errors/end_signals.h"
#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_os.h"
#include "runtime/program/startup.h"
#include "runtime/program/statement.h"
#include "temp_folder.h"

namespace {

const char* const output_names[] = {"out.wrl", "out.iv", "out.stl"};

// How the signal of a case comes.
enum signal_moment : int32_t {
    in_rename_to_this_thread, // raised by the first rename on the renaming thread
    in_rename_to_the_process, // sent to the process by the first rename; another thread takes it
    before_the_step,          // raised on the renaming thread just before the step
};

signal_moment moment = in_rename_to_this_thread;
bool signal_sent = false;

handle_status replace_sending_a_signal(const char* old_name, const char* new_name) {
    if (!std::exchange(signal_sent, true)) {
        if (moment == in_rename_to_this_thread) {
            ::raise(SIGTERM);
        } else {
            ::kill(::getpid(), SIGTERM);
            // Long enough for the other thread to take it before the rename.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return handle_os_default().replace(old_name, new_name);
}

void write_outputs() {
    converter_state& s = converter;
    string_assign(&s.vrml_name, string_from_text("out.wrl"));
    string_assign(&s.inventor_name, string_from_text("out.iv"));
    string_assign(&s.stl_name, string_from_text("out.stl"));
    outputs_begin();
    for (const output_writer* writer : output_writers()) output_open(*writer);
    channel_print(vrml_writer.channel, string_from_text("new VRML"), false, false, false);
    channel_print(inventor_writer.channel, string_from_text("new Inventor"), false, false, false);
    char stl[] = "new STL";
    byte_region region;
    channel_put(stl_writer.channel, 1, byte_region_make(stl, 7, &region), true);
    channel_close(vrml_writer.channel);
    channel_close(inventor_writer.channel);
}

void renaming_program() {
    const statement_runner run;
    run(10, [] { write_outputs(); });
    run(20, [] {
        if (moment == before_the_step) ::raise(SIGTERM);
        outputs_put_in_place();
    });
    end_program(30);
}

// Runs the program alone, as a batch run does, and ends with its status.
[[noreturn]] void run_renaming_program(signal_moment how) {
    moment = how;
    handle_os.replace = replace_sending_a_signal;
    if (how == in_rename_to_the_process) {
        // A thread that does not hold the signal back: it takes it at once.
        std::thread([] {
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }).detach();
    }
    startup_options options;
    options.change_to_program_folder = false;
    startup_prepare(0, nullptr, options);
    end_program_prompt = false;
    end_signals_install();
    startup_run_alone(renaming_program, service_hooks{});
}

struct moment_case {
    const char* name;
    signal_moment how;
    int status;
    bool put_in_place;
};

class OutputsPutInPlace : public testing::TestWithParam<moment_case> {};

TEST_P(OutputsPutInPlace, AsOneStepThatASignalDoesNotSplit) {
    const moment_case& c = GetParam();
    temp_folder folder;
    for (const char* name : output_names) folder.write(name, "old");
    // Forked where it stands (this process has no other thread), so that
    // the child works in this folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            if (::chdir(folder.path().c_str()) != 0) std::_Exit(99);
            run_renaming_program(c.how);
        },
        ::testing::ExitedWithCode(c.status), "");
    if (c.put_in_place) {
        EXPECT_EQ(folder.read("out.wrl"), "new VRML");
        EXPECT_EQ(folder.read("out.iv"), "new Inventor");
        EXPECT_EQ(folder.read("out.stl"), "new STL");
    } else {
        for (const char* name : output_names) EXPECT_EQ(folder.read(name), "old") << name;
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"out.iv", "out.stl", "out.wrl"}));
}

const moment_case moment_cases[] = {
    {"SignalToTheRenamingThreadIsTakenAfterTheStep", in_rename_to_this_thread, 0, true},
    {"SignalTakenByAnotherThreadDuringTheStep", in_rename_to_the_process, 0, true},
    {"SignalBeforeTheStepPutsNothingInPlace", before_the_step, 128 + SIGTERM, false},
};

INSTANTIATE_TEST_SUITE_P(Moments, OutputsPutInPlace, testing::ValuesIn(moment_cases),
                         [](const testing::TestParamInfo<moment_case>& info) { return std::string(info.param.name); });

} // namespace
