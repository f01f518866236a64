/*
 * Keeps the window's last mouse position, the held buttons as a bit mask and the summed wheel
 * steps in the global window_mouse, updated by each freeglut mouse callback on the window thread.
 */
#include "frontends/window/window_mouse.h"

#include <GL/freeglut.h>

window_mouse_state window_mouse;

void window_mouse_button(int button, int state, int x, int y) {
    window_mouse.x = x;
    window_mouse.y = y;
    if (button < 0 || button >= 32) return;
    if (state == GLUT_DOWN)
        window_mouse.buttons |= 1u << button;
    else
        window_mouse.buttons &= ~(1u << button);
}

void window_mouse_motion(int x, int y) {
    window_mouse.x = x;
    window_mouse.y = y;
}

void window_mouse_wheel(int, int direction, int x, int y) {
    window_mouse.x = x;
    window_mouse.y = y;
    window_mouse.wheel += direction;
}
