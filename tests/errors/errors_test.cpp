// Raising, holding and reporting numbered runtime errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/errors/error_messages.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"

namespace {

// One record per box the handler was asked to show, copying the report's fields and the style so
// they can be checked after report_error has returned.
struct shown_box {
    std::string text, caption;
    int32_t style;
    message_box_kind kind;
    int32_t number;
    uint32_t line;
};
// Filled by recording_box and emptied in SetUp, so each test sees only the boxes it caused.
std::vector<shown_box> boxes;
// The button recording_box answers with; SetUp puts it back to Yes, and a test sets it before
// reporting to choose the answer.
int32_t next_answer = button_yes;

// Installed for every test: records the report instead of showing anything and returns next_answer
// as if that button had been pressed.
int32_t recording_box(const message_box_report& report, int32_t style) {
    boxes.push_back({report.text, report.caption, style, report.kind, report.number, report.line});
    return next_answer;
}

class ErrorsTest : public ::testing::Test {
protected:
    // raise_error and report_error work on shared globals, so each test starts with error_state
    // emptied, event_pending cleared and the recorder installed.
    void SetUp() override {
        error_state = {};
        run_state.event_pending = 0;
        boxes.clear();
        next_answer = button_yes;
        message_box_set_handler(recording_box);
    }
    // A null handler puts back the default box, which the death tests below use to get the box
    // text on standard error.
    void TearDown() override { message_box_set_handler(nullptr); }
};

// Numbers without an entry give "Unprintable error", 0, negatives and 11 included; 11 has its text
// only in the critical table checked further down.
TEST_F(ErrorsTest, MessagesOfTheTable) {
    struct {
        int32_t number;
        const char* message;
    } cases[] = {
        {1, "NEXT without FOR"},        {5, "Illegal function call"},   {6, "Overflow"},
        {13, "Type mismatch"},          {52, "Bad file name or number"}, {53, "File not found"},
        {62, "Input past end of file"}, {75, "Path/File access error"}, {76, "Path not found"},
        {258, "Invalid handle"},        {313, "Source and destination memory have been freed"},
        {11, "Unprintable error"},      {200, "Unprintable error"},     {0, "Unprintable error"},
        {-1, "Unprintable error"},
    };
    for (const auto& c : cases) EXPECT_STREQ(error_message(c.number), c.message) << c.number;
    // The names the raising code uses stand for the numbers of their messages.
    struct {
        error_number name;
        int32_t number;
    } names[] = {
        {error_illegal_function_call, 5},   {error_overflow, 6},           {error_type_mismatch, 13},
        {error_bad_file_name_or_number, 52}, {error_file_not_found, 53},    {error_bad_file_mode, 54},
        {error_file_already_open, 55},      {error_bad_record_length, 59}, {error_input_past_end_of_file, 62},
        {error_bad_record_number, 63},      {error_bad_file_name, 64},     {error_device_unavailable, 68},
        {error_permission_denied, 70},      {error_path_file_access_error, 75}, {error_path_not_found, 76},
        {error_invalid_handle, 258},        {error_division_by_zero, 11},  {error_out_of_memory_4, 504},
        {error_out_of_memory_8, 508},       {error_out_of_memory_10, 510},
    };
    // The enum values are the error numbers themselves, so the raising code can pass a name
    // wherever a number is expected.
    for (const auto& n : names) EXPECT_EQ(static_cast<int32_t>(n.name), n.number);
    // Adding or removing a table entry must change this count.
    EXPECT_EQ(error_message_count(), 68);
}

// raise_error returns the error now pending and sets event_pending to 1; while 62 is pending the
// later 52 is dropped, so 62 is still returned.
TEST_F(ErrorsTest, FirstErrorOfAStatementWins) {
    EXPECT_EQ(raise_error(62), 62);
    EXPECT_EQ(run_state.event_pending.load(), 1);
    EXPECT_EQ(raise_error(52), 62);
    EXPECT_EQ(error_state.error_pending, 62);
}

// Anything of 0 or less, down to INT32_MIN, becomes 5; error_state is emptied on each pass so the
// earlier 5 does not win by the first-error rule.
TEST_F(ErrorsTest, ZeroOrNegativeBecomesIllegalFunctionCall) {
    for (int32_t n : {0, -1, -2147483647 - 1}) {
        error_state = {};
        EXPECT_EQ(raise_error(n), 5) << n;
    }
}

TEST_F(ErrorsTest, ReportTextAndCaption) {
    raise_error(53);
    // The line is set after raising, so the box shows whatever error_line holds when report_error
    // runs.
    error_state.error_line = 308;
    report_error();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Line:308\nFile not found\nContinue?");
    EXPECT_EQ(boxes[0].caption, "Unhandled Error #53");
    EXPECT_EQ(boxes[0].style, box_yes_no | box_system_modal);
    EXPECT_EQ(boxes[0].kind, box_kind_runtime_error);
    EXPECT_EQ(boxes[0].number, 53);
    EXPECT_EQ(boxes[0].line, 308u);
    // Answering Yes clears the pending error and lets the program continue.
    EXPECT_EQ(error_state.error_pending, 0) << "Yes goes on with the error cleared";
}

TEST_F(ErrorsTest, LineIsShownUnsigned) {
    raise_error(200);
    // Trace: -1 read as a 32-bit unsigned value is 2^32 - 1 = 4294967295, both in the text and in
    // the report's line field.
    error_state.error_line = -1;
    report_error();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Line:4294967295\nUnprintable error\nContinue?");
    EXPECT_EQ(boxes[0].caption, "Unhandled Error #200");
    EXPECT_EQ(boxes[0].line, 4294967295u);
}

TEST_F(ErrorsTest, FailedBoxBehavesAsYes) {
    // A box that could not be shown is treated as a Yes.
    next_answer = button_failed;
    raise_error(5);
    report_error();
    EXPECT_EQ(error_state.error_pending, 0);
}

TEST_F(ErrorsTest, AlertsHaveTheirCaption) {
    show_alert("gluBuild2DMipmaps failed");
    // The number is written in decimal with its sign, under the same "Alert" caption as text
    // alerts.
    show_alert_number(-1282);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Alert");
    EXPECT_EQ(boxes[0].text, "gluBuild2DMipmaps failed");
    EXPECT_EQ(boxes[0].style, box_ok);
    EXPECT_EQ(boxes[0].kind, box_kind_message);
    EXPECT_EQ(boxes[0].number, 0);
    EXPECT_EQ(boxes[1].text, "-1282");
}

// 508, 515 and 518 show the number less 500 in the caption (#8, #15, #18) and 257 shows #1; the
// other critical numbers here have no number in the caption.
TEST_F(ErrorsTest, CriticalTableEntries) {
    struct {
        int32_t number;
        const char* text;
        const char* caption;
    } cases[] = {
        {11, "Division by zero", "Critical Error"},
        {257, "Out of memory", "Critical Error #1"},
        {262, "Function unavailable in KORVI", "Critical Error"},
        {271, "END/SYSTEM called within SUB _GL's scope", "Critical Error"},
        {508, "Out of memory", "Critical Error #8"},
        {515, "Out of memory", "Critical Error #15"},
        {518, "Out of memory", "Critical Error #18"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(error_is_critical(c.number));
        EXPECT_STREQ(critical_error_text(c.number), c.text);
        EXPECT_STREQ(critical_error_caption(c.number), c.caption);
    }
    // 300 is not critical at raise time even though its report below is captioned as a critical
    // error; 501 and 519 lie just outside the numbers shown critical.
    for (int32_t n : {5, 53, 258, 300, 313, 501, 519}) EXPECT_FALSE(error_is_critical(n)) << n;
}

using ErrorsDeathTest = ErrorsTest;

// A critical number ends the process with code 0 from inside raise_error, even though 53 is
// already pending and would otherwise win.
TEST_F(ErrorsDeathTest, CriticalErrorEndsAtOnceEvenWithAnErrorPending) {
    // The threadsafe style re-executes the test binary for the death test instead of only forking
    // the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    message_box_set_handler(nullptr); // the box text goes to standard error
    EXPECT_EXIT(
        {
            raise_error(53);
            raise_error(508);
        },
        ::testing::ExitedWithCode(0), "Critical Error #8: Out of memory");
}

// Error 300 ends the process only at report_error: the text has the line and message but no
// "Continue?", matched by the "\n$" at the end of the pattern.
TEST_F(ErrorsDeathTest, CriticalReportOfMemoryRegionErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    message_box_set_handler(nullptr);
    EXPECT_EXIT(
        {
            raise_error(300);
            error_state.error_line = 12;
            report_error();
        },
        ::testing::ExitedWithCode(0), "Critical Error #300: Line:12\nMemory region out of range\n$");
}

// The records of the boxes that end the process, written by a handler
// that then answers OK.
int32_t describing_box(const message_box_report& report, int32_t style) {
    // The EXPECT_EXIT patterns below match this exact layout, so its fields and their order must
    // not change.
    std::fprintf(stderr, "kind %d number %d line %u style %d [%s] [%s]\n", static_cast<int>(report.kind),
                 report.number, report.line, style, report.caption.c_str(), report.text.c_str());
    return button_ok;
}

TEST_F(ErrorsDeathTest, BoxesThatEndTheProcessAreHandedTheirRecords) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    message_box_set_handler(describing_box);
    EXPECT_EXIT(raise_error(error_out_of_memory_8), ::testing::ExitedWithCode(0),
                "kind 3 number 508 line 0 style 4096 \\[Critical Error #8\\] \\[Out of memory\\]");
    EXPECT_EXIT(
        {
            raise_error(error_memory_region_out_of_range);
            error_state.error_line = 12;
            report_error();
        },
        ::testing::ExitedWithCode(0),
        "kind 2 number 300 line 12 style 0 \\[Critical Error #300\\] \\[Line:12\nMemory region out of range\\]");
}

// Volatile so the compiler cannot see the zero and fold or drop the division.
volatile int divisor = 0;

// The division itself, out of reach of the undefined-behaviour checker so
// that the processor's trap is what the test sees.
__attribute__((no_sanitize("undefined"), noinline)) int divide(int a, int b) { return a / b; }

// The installed handler turns the integer divide trap into critical error 11, whose caption
// carries no number.
TEST_F(ErrorsDeathTest, IntegerDivisionByZeroIsCriticalErrorEleven) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    message_box_set_handler(nullptr);
    EXPECT_EXIT(
        {
            install_arithmetic_fault_handler();
            volatile int n = divide(7, divisor);
            (void)n;
        },
        ::testing::ExitedWithCode(0), "Critical Error: Division by zero");
}

// The same handler leaves floating-point division alone: 1/0 gives infinity and no error becomes
// pending.
TEST_F(ErrorsTest, FloatingPointDivisionByZeroDoesNotTrap) {
    install_arithmetic_fault_handler();
    volatile long double zero = 0;
    EXPECT_TRUE(__builtin_isinf(1.0L / zero));
    EXPECT_EQ(error_state.error_pending, 0);
}

} // namespace
