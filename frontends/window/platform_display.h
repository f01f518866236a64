// Connections to the X display. Each user of X in our layer (the lock-key
// reader, the Pause/Break watcher, every message box) has a connection of its
// own, used by one thread at a time, so no Xlib state is shared between
// threads.
//
// X protocol errors on these connections are ignored (the requests they
// make are best effort: a focus change or a look at a window that has just
// gone). Errors on any other connection (freeglut's) go on to the handler
// that was in place before, Xlib's default one, which ends the process;
// so does a connection that breaks. The exceptions are the end of the
// watched window (platform_display_watch_window) and of the X server
// (platform_display_watch_server).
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

// Watches the end of a window that another X client may bring about: it may
// destroy the window (XDestroyWindow), or cut the connection the window was
// made on (XKillClient, which is what "xdotool windowkill" does). Either way
// `gone` is called once, on the thread that meets the end, and the process
// is not ended by Xlib:
// - an X error that says this window no longer exists (BadWindow,
//   BadDrawable, GLX's bad drawable and bad window errors, naming it) is
//   ignored on every connection, since the connection that draws in the
//   window goes on asking for it until it learns that it is gone;
// - when a connection that is not one of ours breaks (the one the window
//   was made on), the thread that meets it calls `gone` and then waits for
//   ever, so that the process is ended by whoever `gone` tells.
// The destruction itself is seen by whoever selects StructureNotify on the
// window (DestroyNotify) and is told by platform_display_window_gone.
// Call once, on the thread that owns the window's connection, after the
// window exists.
void platform_display_watch_window(unsigned long window, void (*gone)());

// The watched window has gone: calls `gone` unless it was called already.
void platform_display_window_gone();

// Watches the X server itself. When it goes away (killed, or the ssh
// connection that carries it ends), every connection to it breaks. From
// this call on, a broken connection never ends the process through Xlib,
// and the thread that meets the break never comes back from the Xlib call
// it was in: it waits there until the process ends. So our connections are
// used only on threads the end of the program does not wait for (the
// window thread, the lock-key thread of platform_keys_watch, a box's own
// thread). Before it waits, the thread marks one of ours broken
// (platform_display_broken) and looks into the break: when our other
// connections have been closed by the server too, the server has gone and
// `lost` is called, once. Otherwise only that one connection was cut (by
// another client): for the watched window's, the window has gone (as
// platform_display_watch_window says); for one of ours, whoever waits on
// its thread then sees it broken.
// Call once, before the connections are used by other threads; `lost` must
// return quickly.
void platform_display_watch_server(void (*lost)());

// Whether a connection of ours has broken (its server gone, or the
// connection cut by another client), once the break has been looked into:
// when the server has gone, `lost` has been told before this says so. Any
// thread.
bool platform_display_broken(Display* display);
