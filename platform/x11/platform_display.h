// Connections to the X display. Each user of X in our layer (the lock-key
// reader, the Pause/Break watcher, every message box) has a connection of its
// own, used by one thread at a time, so no Xlib state is shared between
// threads.
//
// X protocol errors on these connections are ignored (the requests they
// make are best effort: a focus change or a look at a window that has just
// gone). Errors on any other connection (freeglut's) go on to the handler
// that was in place before, Xlib's default one, which ends the process.
#pragma once

#include <X11/Xlib.h>

// The display named by a "-display NAME" pair among the arguments (the
// option freeglut's glutInit also takes), or nullptr when there is none (the
// DISPLAY environment variable then names it). argv[0] is the program.
const char* platform_display_name_from_arguments(int argc, char** argv);

// Sets the display that platform_display_open connects to (nullptr: the
// DISPLAY variable). Call before the first connection is opened.
void platform_display_set_name(const char* name);

// The name set, or the DISPLAY variable, or "" when neither: for messages.
const char* platform_display_name();

// A new connection, or nullptr when the display cannot be opened.
Display* platform_display_open();

// Closes a connection made by platform_display_open (nullptr is ignored).
void platform_display_close(Display* display);
