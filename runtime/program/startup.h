// Start-up and end of the process: the program folder, the command-line text,
// the program, event timer and service threads, and the exit sequence.
//
// A front end (window, terminal, batch) calls startup_prepare, then
// startup_start_threads, and then runs its own loop on the first thread; it
// never returns from there. Only the service thread ends the process.
#pragma once

#include <cstdint>
#include <string>

// The command-line text: the arguments after the program name joined by one
// space (the chained start shortens it).
extern std::string command_line_text;

// The folder of the running executable (from /proc/self/exe), cut at its last
// slash.
std::string program_folder();

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is
// closed. The first thing main does: a file opened while one of them is
// closed would take its number, and console rows or error texts meant for
// the terminal would be written into that file.
void startup_standard_descriptors();

// The command-line text of these arguments (argv[0] is the program): the
// ones after it joined by one space, without added quotes.
std::string startup_command_line(int argc, char** argv);

// Whether a program folder is a system folder, where an installed program
// lives: /usr or a folder under it, or a folder this user cannot write to.
// The window program started from such a folder resolves names in the
// folder it was started from instead of its own, where the user's files are
// not and where the user could not write them.
bool program_folder_is_system(const std::string& folder);

struct startup_options {
    bool change_to_program_folder = true; // names resolve in the program folder, not the current one
};

// Step 1-3 and 5: runtime state, current directory, command-line text, text
// screen. args are the arguments after the program name.
void startup_prepare(int argc, char** argv, const startup_options& options);

// What the service thread does for the front end on its passes.
struct service_hooks {
    void (*frame_pass)() = nullptr;          // phase 1: build a frame (when autodisplay != 0)
    uint32_t (*lock_states)() = nullptr;     // phase 0: real lock toggles for key_sync_locks
    void (*before_exit)() = nullptr;         // after the channels are closed, just before the process
                                             // ends with run_state.exit_code (may change it)
};

// When false (batch runs), end_program closes all channels and ends the
// program without showing the prompt or waiting for a key.
extern bool end_program_prompt;

// Starts the program thread (running program), the event timer thread and
// the service thread.
void startup_start_threads(void (*program)(), const service_hooks& hooks);

// Runs the program on the calling thread, with no thread beside it: for a
// run that needs no service passes and no timed events (batch mode without
// a progress bar). No thread is started, and the end costs no wake of
// another thread: where the program parks (its end, a No answer, an ending
// signal seen at a statement end), this thread closes the channels and ends
// the process as the exit sequence does. hooks.frame_pass and
// hooks.lock_states are never called.
[[noreturn]] void startup_run_alone(void (*program)(), const service_hooks& hooks);
