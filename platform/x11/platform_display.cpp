// Opening and closing our X connections; the error filter that keeps a
// failed best-effort request on one of them from ending the process.
#include "platform/x11/platform_display.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

const char* display_name = nullptr;

// Our open connections. Sized for the fixed users (lock keys, Pause watcher)
// plus message boxes open at once on the other threads: four threads in all
// can ask for a box, so 8 slots never run out; a connection that finds no
// slot still works, its errors are then just not filtered.
constexpr int connection_slots = 8;
std::atomic<Display*> connections[connection_slots];

XErrorHandler previous_handler = nullptr;
std::once_flag filter_installed;

bool is_ours(Display* display) {
    for (auto& slot : connections) {
        // Acquire pairs with the release store in remember(): a connection
        // can only produce errors after it was opened and remembered by the
        // same thread that now handles its error.
        if (slot.load(std::memory_order_acquire) == display) return true;
    }
    return false;
}

int filter_errors(Display* display, XErrorEvent* event) {
    if (is_ours(display)) return 0;
    return previous_handler != nullptr ? previous_handler(display, event) : 0;
}

void remember(Display* display) {
    for (auto& slot : connections) {
        Display* empty = nullptr;
        // Release: see is_ours.
        if (slot.compare_exchange_strong(empty, display, std::memory_order_release, std::memory_order_relaxed)) return;
    }
}

void forget(Display* display) {
    for (auto& slot : connections) {
        Display* ours = display;
        // Relaxed: the connection is closed right after by this thread; no
        // other data is published through the slot.
        if (slot.compare_exchange_strong(ours, nullptr, std::memory_order_relaxed)) return;
    }
}

} // namespace

const char* platform_display_name_from_arguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) return argv[i + 1];
    }
    return nullptr;
}

void platform_display_set_name(const char* name) { display_name = name; }

const char* platform_display_name() {
    if (display_name != nullptr) return display_name;
    const char* from_environment = std::getenv("DISPLAY");
    return from_environment != nullptr ? from_environment : "";
}

Display* platform_display_open() {
    // Once, before the first of our connections exists: Xlib's thread
    // support (our connections live on several threads), then the error
    // handler, which is process-wide. freeglut sets a handler of its own only
    // for the moment of creating its context and puts the previous one back.
    std::call_once(filter_installed, [] {
        XInitThreads();
        previous_handler = XSetErrorHandler(filter_errors);
    });
    Display* display = XOpenDisplay(display_name);
    if (display != nullptr) remember(display);
    return display;
}

void platform_display_close(Display* display) {
    if (display == nullptr) return;
    // Errors of requests still on their way arrive during the sync, while
    // the connection is still known as ours.
    XSync(display, False);
    forget(display);
    XCloseDisplay(display);
}
