// Showing the newest frame in the window: the freeglut display, timer and
// reshape callbacks.
//
// Thread safety: window thread only. Frames come from the service thread
// through the frame slots (frame.h); this side only takes the newest ready
// one with frame_take_newest and reads the pixels of the slot it shows.
#pragma once

// Shows the newest frame: keeps the client area at the frame's size while
// windowed, applies a pending full-screen request, places the frame for the
// current mode and swaps buffers unless the program is paused. Returns at
// once when called again from inside itself, and without drawing when no
// newer frame-building pass, full-screen request or reshape has come since
// the last drawing.
void display_callback();

// Asks for a redraw, hands Pause and Break keys on (window_break_keys_poll),
// sleeps 4 ms and arms itself again 12 ms later: about 60 redraw requests a
// second. The first one is armed 8 ms after start-up.
void redisplay_timer(int value);

// Notes the new client size; the next display_callback reacts to it.
void reshape_callback(int width, int height);

// Records the client size the window was created with.
void window_display_start(int width, int height);

// The window is gone (closed): nothing more is drawn or asked for.
void window_display_closed();

// Whether the OpenGL implementation has the framebuffer-object extension,
// asked once by start-up. The display draws straight into the window and
// does not need it.
extern bool window_framebuffer_objects;
