// Opening and closing our X connections; the error filter that keeps a
// failed best-effort request on one of them from ending the process, and the
// watches on the end of the console window and of the X server.
#include "frontends/window/platform_display.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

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
// Each connection's socket, for a look at whether the server has closed it
// that does not touch the Display (which its thread may be closing), and
// whether it has broken. A slot is claimed by remember() before it sets
// them and publishes the connection, and given back by forget() once it
// has taken them away.
std::atomic<bool> slot_claimed[connection_slots];
std::atomic<int> connection_sockets[connection_slots];
std::atomic<bool> connection_broken[connection_slots];
// Set once the thread that met a connection's break has looked into it (and
// told `lost` when the server has gone): what platform_display_broken says.
std::atomic<bool> connection_looked_into[connection_slots];

XErrorHandler previous_handler = nullptr;
XIOErrorHandler previous_io_handler = nullptr;
std::once_flag filter_installed;

// GLX's error numbers for a drawable or window it does not know, as offsets
// from the extension's first error number.
constexpr int glx_bad_drawable = 2;
constexpr int glx_bad_current_drawable = 11;
constexpr int glx_bad_window = 12;

// The watched window. Set once by platform_display_watch_window before the
// window's end can be met, on the thread that owns the window's connection;
// read by the error handlers. Relaxed: the handlers that read them run on
// that same thread (its connection's errors), or on our own connections,
// whose errors are ignored before these are looked at.
std::atomic<unsigned long> watched_window{0};
std::atomic<int> glx_first_error{-1}; // -1: the display has no GLX
void (*window_gone_callback)() = nullptr;
std::atomic<bool> window_gone_told{false};

// The watch on the server: set once by platform_display_watch_server
// before other threads use connections; the flag says whether `lost` has
// been called. Relaxed: only which caller comes first matters.
void (*server_lost_callback)() = nullptr;
std::atomic<bool> server_lost_told{false};

// How long a break met on one connection is looked into: a server that
// goes closes all its connections within this (they go together, as its
// process ends), one cut by another client leaves the others open.
constexpr int server_look_ms = 100;

bool is_ours(Display* display) {
    for (auto& slot : connections) {
        // Acquire pairs with the release store in remember(): a connection
        // can only produce errors after it was opened and remembered by the
        // same thread that now handles its error.
        if (slot.load(std::memory_order_acquire) == display) return true;
    }
    return false;
}

// The slot of one of our connections, or -1.
int slot_of(Display* display) {
    for (int i = 0; i < connection_slots; ++i) {
        // Acquire: see is_ours.
        if (connections[i].load(std::memory_order_acquire) == display) return i;
    }
    return -1;
}

// Whether the X server has gone: our connections other than the one that
// broke (which may be none of ours) have been closed by it too. A socket
// whose other end has closed reports a hang-up; the sockets are looked at
// for a while, as a server that ends closes them one after the other.
// With no other connection to look at, the break is taken for the server's.
bool server_gone(Display* broken) {
    if (server_lost_told.load(std::memory_order_relaxed)) return true;
    pollfd sockets[connection_slots];
    nfds_t count = 0;
    for (int i = 0; i < connection_slots; ++i) {
        // Acquire: the socket was stored before the connection was published.
        Display* display = connections[i].load(std::memory_order_acquire);
        const int socket = connection_sockets[i].load(std::memory_order_relaxed);
        if (display == nullptr || display == broken || socket < 0) continue;
        if (connection_broken[i].load(std::memory_order_relaxed)) continue;
        sockets[count++] = pollfd{socket, POLLRDHUP, 0};
    }
    if (count == 0) return true;
    const timespec step = {0, 10 * 1000 * 1000};
    for (int waited = 0; waited <= server_look_ms; waited += 10) {
        if (::poll(sockets, count, 0) > 0) {
            for (nfds_t i = 0; i < count; ++i)
                if (sockets[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
        }
        ::nanosleep(&step, nullptr);
    }
    return false;
}

void tell_server_lost() {
    if (!server_lost_told.exchange(true, std::memory_order_relaxed)) server_lost_callback();
}

// Whether the error says that the watched window no longer exists.
bool names_the_window_gone(const XErrorEvent* event) {
    const unsigned long window = watched_window.load(std::memory_order_relaxed);
    if (window == 0 || event->resourceid != window) return false;
    if (event->error_code == BadWindow || event->error_code == BadDrawable) return true;
    const int glx = glx_first_error.load(std::memory_order_relaxed);
    return glx >= 0 && (event->error_code == glx + glx_bad_drawable ||
                        event->error_code == glx + glx_bad_current_drawable ||
                        event->error_code == glx + glx_bad_window);
}

int filter_errors(Display* display, XErrorEvent* event) {
    if (is_ours(display)) return 0;
    if (names_the_window_gone(event)) {
        platform_display_window_gone();
        return 0;
    }
    return previous_handler != nullptr ? previous_handler(display, event) : 0;
}

// A connection has broken. Xlib ends the process when this returns, so
// once the server is watched it never does: the thread that met the break
// waits here until the process ends (nothing that thread would do with the
// connection could succeed). One of ours is marked broken, for whoever
// waits on its thread (a box's caller). The watched window's connection
// (freeglut's) takes the window with it. Either way the server may have
// gone: then `lost` is told, else `gone` for the window's; whoever they
// tell ends the process.
int broken_connection(Display* display) {
    const int slot = slot_of(display);
    if (slot >= 0 && server_lost_callback != nullptr) {
        connection_broken[slot].store(true, std::memory_order_release);
        if (server_gone(display)) tell_server_lost();
        // Only now may the connection's waiter take the break for a box
        // gone: had it answered before the server's end was told, its
        // answer would have ended the program as if the user had chosen.
        connection_looked_into[slot].store(true, std::memory_order_release);
        for (;;) ::pause();
    }
    if (slot < 0 && watched_window.load(std::memory_order_relaxed) != 0 && window_gone_callback != nullptr) {
        if (server_lost_callback != nullptr && server_gone(nullptr))
            tell_server_lost();
        else
            platform_display_window_gone();
        for (;;) ::pause();
    }
    return previous_io_handler != nullptr ? previous_io_handler(display) : 0;
}

void remember(Display* display) {
    for (int i = 0; i < connection_slots; ++i) {
        bool free = false;
        // Acquire: pairs with the release in forget(); the slot's last user
        // is done with it.
        if (!slot_claimed[i].compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
        connection_sockets[i].store(ConnectionNumber(display), std::memory_order_relaxed);
        connection_broken[i].store(false, std::memory_order_relaxed);
        connection_looked_into[i].store(false, std::memory_order_relaxed);
        // Release: see is_ours; the socket and the broken flag are set
        // before the connection is published.
        connections[i].store(display, std::memory_order_release);
        return;
    }
}

void forget(Display* display) {
    for (int i = 0; i < connection_slots; ++i) {
        if (connections[i].load(std::memory_order_relaxed) != display) continue;
        // Relaxed: the connection is closed right after by this thread; no
        // other data is published through the slot.
        connections[i].store(nullptr, std::memory_order_relaxed);
        connection_sockets[i].store(-1, std::memory_order_relaxed);
        slot_claimed[i].store(false, std::memory_order_release);
        return;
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
        previous_io_handler = XSetIOErrorHandler(broken_connection);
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

void platform_display_watch_window(unsigned long window, void (*gone)()) {
    // The GLX error numbers on this display, asked on a connection of our
    // own (the window's is busy on its thread's behalf).
    if (Display* display = platform_display_open()) {
        int opcode = 0, first_event = 0, first_error = 0;
        if (XQueryExtension(display, "GLX", &opcode, &first_event, &first_error))
            glx_first_error.store(first_error, std::memory_order_relaxed);
        platform_display_close(display);
    }
    window_gone_callback = gone;
    watched_window.store(window, std::memory_order_relaxed);
}

void platform_display_window_gone() {
    // Relaxed: only which caller comes first matters.
    if (window_gone_told.exchange(true, std::memory_order_relaxed)) return;
    if (window_gone_callback != nullptr) window_gone_callback();
}

void platform_display_watch_server(void (*lost)()) { server_lost_callback = lost; }

bool platform_display_broken(Display* display) {
    const int slot = slot_of(display);
    // Acquire: pairs with the release in broken_connection; the server's
    // end, when it has gone, was told before.
    return slot >= 0 && connection_looked_into[slot].load(std::memory_order_acquire);
}
