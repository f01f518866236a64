// The terminal front end: the console of the window program drawn in the
// text terminal the program was started from, and fed from its keyboard.
// Run on the process's first thread, in place of the window's event loop.
#pragma once

// Whether standard input and standard output are both a terminal.
bool terminal_usable();

// Start-up of the console in the terminal: prepares the runtime (names then
// resolve against the current directory), takes the terminal into raw mode,
// starts the threads with program on the program thread and runs the
// terminal loop: keys read and handed to the keyboard, the picture drawn
// from the text screen about 30 times a second when it changed, message
// boxes drawn over it and answered there. Never returns; the service thread
// ends the process, and every way out restores the terminal. argv[0] is the
// program; the other arguments make the command-line text.
//
// Exits with 1 and one line on standard error when standard input and
// output are not a terminal.
[[noreturn]] void terminal_run(int argc, char** argv, void (*program)());
