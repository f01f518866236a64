// Numbered runtime errors: raised by failing runtime operations, held until
// the end of the running statement, reported in a Yes/No box.
//
// Thread safety: error_pending and error_line belong to the program thread.
// Critical errors may be raised from any thread and end the process there.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/errors/error_numbers.h"

struct runtime_error_state {
    int32_t error_pending = 0; // number raised and not yet reported, 0 if none
    int32_t error_line = 0;    // line of the statement that raised it (shown unsigned)
    // Why, when the number's message does not say it ("no space left on the
    // device"): a text that lives for ever, or nullptr.
    const char* error_cause = nullptr;
    // Reports the user went on from (answered Yes), and the last of them, so
    // that a program can tell afterwards whether its work met an error.
    int32_t reports_passed = 0;
    int32_t last_passed_number = 0;
    int32_t last_passed_line = 0;
    const char* last_passed_cause = nullptr;
};

extern runtime_error_state error_state;

inline bool error_is_pending() { return error_state.error_pending != 0; }

// Raises error n (an error_number). A critical number shows its box and ends the process at once
// (never returns). Otherwise the first error of a statement wins: while one is
// pending, n is dropped. 0 or a negative number becomes 5. Sets event_pending.
// Returns the number now pending.
int32_t raise_error(int32_t n);

// Raises error n as raise_error does, with the cause of the failure when n
// becomes the pending error.
int32_t raise_error_because(int32_t n, const char* cause);

// The same with a cause made for this failure (one that names a path): the
// text is kept for the life of the process, as every cause is, so that the
// report and a later look at last_passed_cause still find it. Equal texts
// are kept once.
int32_t raise_error_because(int32_t n, const std::string& cause);

// True for the numbers that end the process at once (11, 256, 257, 259-263,
// 270, 271, 502-518).
bool error_is_critical(int32_t n);

// The message of a numbered error, or "Unprintable error".
const char* error_message(int32_t n);

// Shows the report of the pending error ("Line:", the message, the cause
// when there is one, "Continue?") with Yes and No. Returns when the user goes on (error cleared); on No sets
// end_requested and parks the program thread. 300-313 are reported as
// critical: OK only, then the process ends.
void report_error();

// Message boxes. The front end (window, terminal, batch) installs the handler
// that really shows the box; without one "caption: text" goes to standard
// error and the box counts as failed (0). A box is handed over as a record:
// what it reports as well as the caption and text it shows, so that a
// front end that does not draw boxes (batch mode) has the number and line
// at hand instead of reading them back out of the text.
enum message_box_kind : int32_t {
    box_kind_message = 0,    // a message of its own (an alert): number and line 0
    box_kind_runtime_error,  // the report of a runtime error: Yes goes on, No ends the program
    box_kind_error_ending,   // the report of a runtime error that ends the process (300-313): OK
    box_kind_critical,       // a critical error, which ends the process at once: line 0
};
struct message_box_report {
    message_box_kind kind = box_kind_message;
    int32_t number = 0;     // the error's number
    uint32_t line = 0;      // the line of the statement that raised it
    std::string caption;    // shown as the box's title
    std::string text;       // shown in the box, rows separated by "\n"
};
enum message_box_style : int32_t {
    box_ok = 0x0,
    box_yes_no = 0x4,
    box_system_modal = 0x1000,
};
enum message_box_button : int32_t {
    button_failed = 0,
    button_ok = 1,
    button_yes = 6,
    button_no = 7,
};
using message_box_handler = int32_t (*)(const message_box_report& report, int32_t style);

void message_box_set_handler(message_box_handler handler);
int32_t show_message_box(const message_box_report& report, int32_t style);
void show_alert(const std::string& text);
void show_alert_number(int32_t n);

// Installs the arithmetic-fault handler: an integer division by zero becomes
// the critical error 11.
void install_arithmetic_fault_handler();

// Exit code used when a critical error ends the process (0 by default; the
// batch front end sets its own).
extern int32_t critical_exit_code;

// Exit code when the user ends the program from the report of a runtime
// error (No), unless another is set by then (0 by default).
extern int32_t error_end_exit_code;
