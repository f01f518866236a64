// The watcher of the console window on its own connection to the display.
#include "frontends/window/window_break_keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "frontends/window/platform_display.h"
#include "runtime/console/keyboard.h"

namespace {

Display* watch_display = nullptr;
unsigned long watched = 0;

// The code entered for the last press, so that its release removes the same
// code even when Ctrl was let go in between.
int32_t pressed_code = 0;

} // namespace

int32_t window_break_key_code(unsigned long keysym, bool ctrl_held) {
    if (keysym == XK_Break) return key_code_ctrl_break;
    if (keysym == XK_Pause) return ctrl_held ? key_code_ctrl_break : key_code_pause;
    if (keysym == XK_Scroll_Lock && ctrl_held) return key_code_ctrl_break;
    return 0;
}

bool window_break_keys_watch(unsigned long window) {
    watch_display = platform_display_open();
    if (watch_display == nullptr) return false;
    watched = window;
    // Key and structure events may be selected by any number of clients:
    // freeglut keeps receiving them on its own connection.
    XSelectInput(watch_display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XFlush(watch_display);
    return true;
}

void window_break_keys_poll() {
    if (watch_display == nullptr) return;
    while (XPending(watch_display) > 0) {
        XEvent event{};
        XNextEvent(watch_display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == watched) {
            platform_display_window_gone();
            continue;
        }
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        // The keysym as the modifiers of the event select it (Break is the
        // Ctrl level of the Pause key on most keymaps).
        KeySym keysym = NoSymbol;
        char bytes[8];
        XLookupString(&event.xkey, bytes, sizeof bytes, &keysym, nullptr);
        const int32_t code = window_break_key_code(keysym, (event.xkey.state & ControlMask) != 0);
        if (event.type == KeyPress) {
            if (code == 0) continue;
            pressed_code = code;
            key_down(code);
        } else {
            // Scroll Lock's release gives no code when Ctrl was let go first.
            if (code == 0 && keysym != XK_Scroll_Lock) continue;
            if (pressed_code != 0 || code != 0) key_up(pressed_code != 0 ? pressed_code : code);
            pressed_code = 0;
        }
    }
}
