// The full-screen state of the display window and the Alt+Enter cycle.
//
// Thread safety: window thread only. key_down (which runs the cycle for
// Alt+Enter) and the window's display callback (which applies a pending
// request) both run there, so the record is plain.
#pragma once

#include <cstdint>

enum full_screen_mode : int32_t {
    full_screen_windowed = 0,
    full_screen_stretched = 1, // the frame fills the whole screen
    full_screen_aspect = 2,    // the largest rectangle with the frame's aspect, centred
};

struct full_screen_state {
    int32_t mode = full_screen_windowed; // the mode the window is in
    int32_t smoothing = 0;               // 1: linear filtering when the frame is scaled
    int32_t requested = -1;              // mode still to be applied, -1 when none
};

extern full_screen_state full_screen;

// Alt+Enter. Starting from the requested mode if one is pending, else the
// current one: windowed -> stretched; stretched -> stretched smoothed ->
// aspect kept -> aspect kept smoothed -> windowed (smoothing as it was).
// A resulting mode other than the current one becomes the request; one
// equal to it withdraws any request. A changed smoothing flag alone takes
// effect at the next redraw.
void full_screen_cycle();

// For the display callback: the pending request (or -1), which becomes the
// current mode and is cleared.
int32_t full_screen_take_request();
