// The mouse state of the window, recorded by freeglut's mouse callbacks.
// The program never reads it. Window thread only.
#pragma once

#include <cstdint>

struct window_mouse_state {
    int32_t x = 0, y = 0;  // last position in the client area, pixels from the top-left
    uint32_t buttons = 0;  // bit n: button n (GLUT_LEFT_BUTTON = 0, ...) held
    int32_t wheel = 0;     // wheel steps, up positive, added up since start
};

extern window_mouse_state window_mouse;

void window_mouse_button(int button, int state, int x, int y);
void window_mouse_motion(int x, int y);
void window_mouse_wheel(int wheel, int direction, int x, int y);
