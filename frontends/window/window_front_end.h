// The window front end: the freeglut window that shows the text screen and
// delivers the keyboard, run on the process's first thread.
#pragma once

// Start-up of the window program: prepares the runtime, starts the threads
// with program on the program thread, opens the 640x400 window "Untitled"
// and enters the event loop. Never returns; exits with 1 when no
// double-buffered display can be had.
[[noreturn]] void window_run(int argc, char** argv, void (*program)());
