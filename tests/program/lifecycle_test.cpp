// The statement protocol, the end prompt and the ways the process ends. Each
// end-to-end case runs in a child process (a death test), because the
// process really ends; the child's exit code says what it saw.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "runtime/console/keyboard.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/end_signals.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/program/startup.h"
#include "runtime/program/statement.h"

namespace {

// Reads one 1-based screen row as text. Each cell takes two bytes in screen.cells, and the
// character is the first of them. Trailing spaces are dropped so the row compares equal to its
// printed text. For example, on a screen of 80 columns, row 25 starts at byte (24 * 80) * 2 =
// 3840.
std::string screen_row(int row) {
    std::string text;
    for (int c = 0; c < screen.columns; ++c) text += static_cast<char>(screen.cells[((row - 1) * screen.columns + c) * 2]);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The runner must return the statement's value ("ab" + "cd" gives length 4) and still leave the
// string temporaries stack at the height it found.
TEST(StatementTest, ReleasesTemporariesAndHandsBackTheResult) {
    statement_runner run;
    const int32_t before = string_temporaries_height();
    const int32_t length = run(10, [&] { return string_concat(string_from_text("ab"), string_from_text("cd"))->length; });
    EXPECT_EQ(length, 4);
    EXPECT_EQ(string_temporaries_height(), before);
}

// Report handler that answers Yes without showing a box, so the program carries on after the
// report.
int32_t answer_yes(const message_box_report&, int32_t) { return button_yes; }

TEST(StatementTest, PendingErrorIsReportedWithTheStatementLine) {
    message_box_set_handler(answer_yes);
    statement_runner run;
    run(308, [] { raise_error(53); });
    EXPECT_EQ(error_state.error_pending, 0);
    EXPECT_EQ(error_state.error_line, 308);
    EXPECT_EQ(run_state.event_pending.load(), 0);
    // The handler is process-wide, so it is reset for the tests after this one.
    message_box_set_handler(nullptr);
}

// --- whole-process cases -------------------------------------------------

std::atomic<bool> second_key_sent{false};

void end_prompt_program() {
    // The key is sent before end_program starts its prompt, so it is not the key that ends the
    // wait.
    key_down('x'); // typed before the prompt: must not end the wait
    end_program(20);
}

// Runs as before_exit in the child. The prompt must be on row 25 with the cursor just past its 25
// characters (column 26), and the process must have ended only after the second key was sent;
// otherwise the exit code is 1.
void check_prompt_then_exit() {
    const bool prompt_ok = screen_row(25) == "Press any key to continue" && screen.cursor_row == 25 &&
                           screen.cursor_column == 26;
    run_state.exit_code = (prompt_ok && second_key_sent) ? 0 : 1;
}

// Runs in the death-test child and never returns. The process ends once the key typed after the
// prompt is taken, and before_exit decides its exit code.
[[noreturn]] void run_end_prompt_case() {
    char program_name[] = "plyconv";
    char* argv[] = {program_name, nullptr};
    startup_options options;
    options.change_to_program_folder = false;
    startup_prepare(1, argv, options);
    service_hooks hooks;
    hooks.before_exit = check_prompt_then_exit;
    startup_start_threads(end_prompt_program, hooks);
    // The pause gives the program time to reach the prompt. second_key_sent is set before the key,
    // so before_exit sees it.
    run_sleep_ms(500);
    second_key_sent = true;
    key_down('y');
    for (;;) run_sleep_ms(100);
}

TEST(LifecycleDeathTest, EndPromptWaitsForAKeyTypedAfterIt) {
    // The threadsafe style runs the child as a fresh copy of the test binary, so no threads from
    // earlier tests are in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_end_prompt_case(), ::testing::ExitedWithCode(0), "");
}

std::atomic<int> statements_run{0};

// Each statement bumps a counter and sleeps 1 ms, so the counter shows whether statements are
// still running.
void endless_program() {
    statement_runner run;
    for (;;) run(100, [] { statements_run++; run_sleep_ms(1); });
}

// The close request is made only after 10 statements have run. The program must stop at a
// statement boundary and the process must end with code 0.
TEST(LifecycleDeathTest, CloseRequestParksTheProgramAtAStatementBoundary) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startup_start_threads(endless_program, service_hooks());
            while (statements_run < 10) run_sleep_ms(1);
            run_state.close_requested.fetch_or(1);
            for (;;) run_sleep_ms(100);
        },
        ::testing::ExitedWithCode(0), "");
}

// Answering No ends the program. The exit code is set first so that the parent can tell the box
// was shown.
int32_t answer_no(const message_box_report&, int32_t) {
    run_state.exit_code = 7; // tells the parent that the box was shown
    return button_no;
}

void failing_program() {
    statement_runner run;
    run(308, [] { raise_error(53); });
    statements_run = -1000; // never reached: No ends the program
    for (;;) run_sleep_ms(100);
}

TEST(LifecycleDeathTest, NoAnswerEndsWithoutThePrompt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            message_box_set_handler(answer_no);
            startup_start_threads(failing_program, service_hooks());
            for (;;) run_sleep_ms(100);
        },
        ::testing::ExitedWithCode(7), "");
}

int32_t answer_no_for_line_370(const message_box_report& report, int32_t) {
    const bool line_370 = report.kind == box_kind_runtime_error && report.line == 370 &&
                          report.text.rfind("Line:370\n", 0) == 0;
    run_state.exit_code = line_370 ? 9 : 1;
    return button_no;
}

void program_whose_last_close_fails() {
    // Stands for a close that could not write out its buffered bytes: the
    // error is pending when the final close of all channels returns.
    raise_error(75);
    end_program(370);
}

TEST(LifecycleDeathTest, ErrorLeftByTheFinalCloseIsReportedBeforeThePrompt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            message_box_set_handler(answer_no_for_line_370);
            startup_start_threads(program_whose_last_close_fails, service_hooks());
            for (;;) run_sleep_ms(100);
        },
        ::testing::ExitedWithCode(9), "");
}

// After Pause, 50 ms are allowed for the program to reach its next statement. The count must then
// stay frozen for 200 ms, and any key must resume it. end_requested then ends the process with the
// exit code set here.
TEST(LifecycleDeathTest, PausedProgramWaitsAtItsNextStatement) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startup_start_threads(endless_program, service_hooks());
            while (statements_run < 5) run_sleep_ms(1);
            key_down(key_code_pause);
            run_sleep_ms(50);
            const int frozen = statements_run;
            run_sleep_ms(200);
            const bool stayed = statements_run == frozen;
            key_down('a'); // resumes
            run_sleep_ms(200);
            const bool resumed = statements_run > frozen;
            run_state.exit_code = (stayed && resumed) ? 0 : 1;
            run_state.end_requested = 1;
            for (;;) run_sleep_ms(100);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- keys that reach the program while a report box is open ---------------

std::atomic<bool> box_answered{false};
std::atomic<bool> statement_after_the_report_ran{false};

void program_with_a_report() {
    statement_runner run;
    run(308, [] { raise_error(53); });
    // Runs only if nothing stops the program between the answer to the box and this statement.
    run(310, [] { statement_after_the_report_ran = true; });
    for (;;) run(320, [] { run_sleep_ms(10); });
}

// A box answered Yes after Ctrl+Break was pressed while it was open, and
// after the exit sequence had started waiting for the program.
int32_t ctrl_break_then_yes(const message_box_report&, int32_t) {
    // Ctrl+Break is pressed and released while the box is still open.
    key_down(key_code_ctrl_break);
    key_up(key_code_ctrl_break);
    while (run_state.stop_program.load() == 0) run_sleep_ms(1);
    // Yes comes back only after stop_program is set, so the answer arrives after the exit sequence
    // has begun waiting.
    return button_yes;
}

void exit_code_from_the_statement_after_the_report() { run_state.exit_code = statement_after_the_report_ran ? 1 : 5; }

TEST(LifecycleDeathTest, CtrlBreakWhileTheReportIsOpenEndsBeforeTheNextStatement) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            message_box_set_handler(ctrl_break_then_yes);
            service_hooks hooks;
            hooks.before_exit = exit_code_from_the_statement_after_the_report;
            startup_start_threads(program_with_a_report, hooks);
            for (;;) run_sleep_ms(100);
        },
        ::testing::ExitedWithCode(5), "");
}

int32_t pause_then_yes(const message_box_report&, int32_t) {
    key_down(key_code_pause);
    key_up(key_code_pause);
    // Lets the test body time its checks from the moment the box is answered.
    box_answered = true;
    return button_yes;
}

TEST(LifecycleDeathTest, PauseWhileTheReportIsOpenHoldsTheNextStatement) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            message_box_set_handler(pause_then_yes);
            startup_start_threads(program_with_a_report, service_hooks());
            while (!box_answered) run_sleep_ms(1);
            run_sleep_ms(200);
            const bool held = !statement_after_the_report_ran;
            key_down('a'); // resumes
            run_sleep_ms(200);
            const bool resumed = statement_after_the_report_ran;
            run_state.exit_code = (held ? 0 : 2) + (resumed ? 0 : 4);
            run_state.end_requested = 1;
            for (;;) run_sleep_ms(100);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- a program run on the process's only thread ----------------------------

std::thread::id starting_thread;
std::atomic<int> alone_steps{0};

// The threads of this process, as the kernel counts them.
int process_threads() {
    // Takes the number after the 8-character "Threads:" prefix, letting stoi skip the whitespace
    // before it. Returns -1 when no such line is found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// Ends normally: exit code 3 when it ran on the thread that started it,
// alone, and the end closed the channels and called before_exit.
void alone_program() {
    statement_runner run;
    run(10, [] {
        // alone_steps becomes 1 only when the statement runs on the thread that called run_alone
        // and the process has no other thread.
        if (std::this_thread::get_id() == starting_thread && process_threads() == 1) alone_steps = 1;
    });
    end_program(20);
}

void exit_code_from_the_alone_steps() { run_state.exit_code = alone_steps == 1 ? 3 : 1; }

// Prepares startup with no arguments and turns the end prompt off, so the child never waits for a
// key. It installs the end signal handling and records the calling thread, then runs the program
// on that thread; startup_run_alone must not return here.
[[noreturn]] void run_alone(void (*program)(), void (*before_exit)()) {
    startup_options options;
    options.change_to_program_folder = false;
    startup_prepare(0, nullptr, options);
    end_program_prompt = false;
    end_signals_install();
    starting_thread = std::this_thread::get_id();
    service_hooks hooks;
    hooks.before_exit = before_exit;
    startup_run_alone(program, hooks);
}

TEST(LifecycleDeathTest, ProgramRunAloneEndsTheProcessWhereItParks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_alone(alone_program, exit_code_from_the_alone_steps), ::testing::ExitedWithCode(3), "");
}

TEST(LifecycleDeathTest, ProgramRunAloneEndsAtANoAnswer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            message_box_set_handler(answer_no);
            run_alone(failing_program, nullptr);
        },
        ::testing::ExitedWithCode(7), "");
}

// A signal taken in the middle of a statement: the program stops at that
// statement's end, and the statement after it never runs.
void program_signalled_in_a_statement() {
    statement_runner run;
    run(10, [] { ::raise(SIGTERM); });
    run(20, [] { alone_steps = 2; });
    for (;;) run(30, [] { run_sleep_ms(10); });
}

void exit_code_unless_the_next_statement_ran() {
    if (alone_steps == 2) run_state.exit_code = 1;
}

TEST(LifecycleDeathTest, ProgramRunAloneEndsAtTheStatementEndAfterASignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected code is 128 plus the signal number, the code for a process ended by SIGTERM.
    EXPECT_EXIT(run_alone(program_signalled_in_a_statement, exit_code_unless_the_next_statement_ran),
                ::testing::ExitedWithCode(128 + SIGTERM), "");
}

} // namespace
