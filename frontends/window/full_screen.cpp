/*
 * Holds the window's full-screen mode, smoothing flag and pending mode request; the cycle only
 * records a request, which the display callback later applies by taking it.
 */
#include "frontends/window/full_screen.h"

full_screen_state full_screen;

void full_screen_cycle() {
    const int32_t from = full_screen.requested != -1 ? full_screen.requested : full_screen.mode;
    int32_t to = from;
    if (from == full_screen_windowed) {
        to = full_screen_stretched;
        full_screen.smoothing = 0;
    } else if (full_screen.smoothing == 0) {
        full_screen.smoothing = 1; // same mode, now smoothed
    } else if (from == full_screen_stretched) {
        to = full_screen_aspect;
        full_screen.smoothing = 0;
    } else {
        to = full_screen_windowed; // smoothing stays as it was
    }
    // Pressing on from a pending request back to the current mode leaves nothing pending:
    // windowed, then four presses ending at windowed, gives -1.
    full_screen.requested = to != full_screen.mode ? to : -1;
}

int32_t full_screen_take_request() {
    const int32_t request = full_screen.requested;
    if (request != -1) full_screen.mode = request;
    full_screen.requested = -1;
    return request;
}
