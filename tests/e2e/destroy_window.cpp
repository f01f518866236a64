// Test helper: destroys a window from another X client, as a misbehaving
// program or a window tool can, without the close box and without asking
// its owner.
//
//   e2e_destroy_window WINDOW_ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: e2e_destroy_window WINDOW_ID\n", stderr);
        return 64;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("e2e_destroy_window: cannot open the display\n", stderr);
        return 2;
    }
    XDestroyWindow(display, std::strtoul(argv[1], nullptr, 0));
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
