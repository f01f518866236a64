// The terminal loop on the process's first thread.
#include "frontends/terminal/terminal_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/terminal/terminal_box_slot.h"
#include "frontends/terminal/terminal_draw.h"
#include "frontends/terminal/terminal_input.h"
#include "frontends/terminal/terminal_press.h"
#include "frontends/terminal/terminal_signals.h"
#include "frontends/terminal/terminal_tty.h"
#include "frontends/terminal/terminal_view.h"
#include "runtime/console/text_screen.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/program/startup.h"

namespace {

using loop_clock = std::chrono::steady_clock;

// About 30 pictures a second, drawn only when something changed.
constexpr auto frame_interval = std::chrono::milliseconds(33);
// How long the terminal stays set aside for a stop that does not come.
constexpr auto stop_grace = std::chrono::milliseconds(250);
// How long a lone Escape waits for the rest of a sequence.
constexpr auto escape_wait = std::chrono::milliseconds(40);

struct terminal_loop {
    terminal_input input;
    bool input_open = true;              // false once standard input has ended
    bool ending = false;                 // the program must end: boxes are answered as by Escape
    loop_clock::time_point started;
    loop_clock::time_point next_frame;
    loop_clock::time_point escape_deadline;
    terminal_view screen_view;           // the text screen as last copied
    bool have_screen_view = false;
    terminal_shown shown;
    loop_clock::time_point set_aside_seen; // when the loop first found the terminal set aside
    bool set_aside_noted = false;
    int32_t width = 0, height = 0;       // the terminal's size
    bool too_small_drawn = false;
    std::vector<terminal_key> keys;
};

terminal_loop loop;

const char* program_name(char** argv) {
    const char* name = argv != nullptr && argv[0] != nullptr ? argv[0] : "plyconv";
    const char* slash = std::strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}

void hand_on(const terminal_key& key) {
    if (const terminal_box* box = terminal_box_posted()) {
        // While a box is open the console takes no keys, as in the window.
        const int32_t answer = terminal_box_answer(box->style, key);
        if (answer >= 0) terminal_box_answer_posted(answer);
        return;
    }
    terminal_press_key(key);
}

// Reads what the terminal sent (when poll found something) and hands the
// keys on; a sequence left waiting past its time is taken as typed.
void read_keys(loop_clock::time_point now, short events) {
    loop.keys.clear();
    if (loop.input_open && (events & (POLLIN | POLLHUP | POLLERR)) != 0) {
        uint8_t bytes[256];
        const ssize_t n = ::read(0, bytes, sizeof bytes);
        if (n > 0) {
            terminal_input_decode(loop.input, bytes, static_cast<int32_t>(n), loop.keys);
            if (terminal_input_waiting(loop.input)) loop.escape_deadline = now + escape_wait;
        } else if ((n == 0 && (events & (POLLHUP | POLLERR)) != 0) || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone (hung up): end as on SIGHUP. Relaxed:
            // polled flags (run_state.h).
            loop.input_open = false;
            loop.ending = true;
            run_state.exit_code.store(128 + SIGHUP, std::memory_order_relaxed);
            run_request_end();
        }
    }
    if (terminal_input_waiting(loop.input) && now >= loop.escape_deadline) terminal_input_flush(loop.input, loop.keys);
    for (const terminal_key& key : loop.keys) hand_on(key);
}

void draw(loop_clock::time_point now) {
    // Set aside for a stop: taken back when the process goes on, or when
    // the stop never came (the system discards it for a process whose
    // group no job-control shell watches) and the loop still runs a while
    // later; a process that really stops runs no loop meanwhile.
    const bool continued = terminal_signals_take_continued();
    if (terminal_tty_is_set_aside()) {
        if (!loop.set_aside_noted) {
            loop.set_aside_noted = true;
            loop.set_aside_seen = now;
        }
        if (continued || now - loop.set_aside_seen > stop_grace) {
            loop.set_aside_noted = false;
            terminal_signals_catch_stops_again();
            if (terminal_tty_take_back()) {
                loop.shown.valid = false;
                loop.too_small_drawn = false;
            }
        }
    }
    if (terminal_signals_take_resized() || loop.width == 0) {
        int32_t width = 0, height = 0;
        terminal_tty_size(width, height);
        if (width != loop.width || height != loop.height) {
            loop.width = width;
            loop.height = height;
            loop.shown.valid = false;
            loop.too_small_drawn = false;
        }
    }
    std::string out;
    if (!terminal_size_fits(loop.width, loop.height)) {
        if (!loop.too_small_drawn) terminal_draw_too_small(loop.shown, loop.width, loop.height, out);
        loop.too_small_drawn = true;
    } else {
        // The picture follows the screen while the program lets it and is
        // not paused; otherwise the last copy stays, as the window keeps its
        // frame. Relaxed: polled flags.
        const int32_t autodisplay = run_state.autodisplay.load(std::memory_order_relaxed);
        const bool paused = (run_state.suspended.load(std::memory_order_relaxed) & 1) != 0;
        const int64_t elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - loop.started).count();
        if ((autodisplay != 0 && !paused) || !loop.have_screen_view) {
            terminal_view_of_screen(screen, terminal_blink_on(elapsed), loop.screen_view);
            loop.have_screen_view = true;
        }
        terminal_view view = loop.screen_view;
        if (const terminal_box* box = terminal_box_posted()) terminal_box_draw(*box, view);
        terminal_draw(loop.shown, view, out);
        // A line editor that waits for one more picture has it now.
        if (autodisplay == -1) {
            int32_t expected = -1;
            run_state.autodisplay.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
        }
    }
    if (!out.empty()) terminal_tty_write(out);
}

// One pass: wait for keys until the next picture is due, hand them on, draw.
void pass() {
    auto now = loop_clock::now();
    auto until = loop.next_frame;
    if (terminal_input_waiting(loop.input) && loop.escape_deadline < until) until = loop.escape_deadline;
    const int64_t wait_ms =
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count());
    pollfd in{0, POLLIN, 0};
    if (loop.input_open) {
        ::poll(&in, 1, static_cast<int>(wait_ms));
    } else {
        run_sleep_ms(static_cast<int32_t>(wait_ms));
    }
    now = loop_clock::now();
    read_keys(now, loop.input_open ? in.revents : 0);
    if (terminal_signals_ending()) loop.ending = true;
    if (loop.ending) {
        if (const terminal_box* box = terminal_box_posted())
            terminal_box_answer_posted(terminal_box_escape_answer(box->style));
    }
    if (now >= loop.next_frame) {
        draw(now);
        loop.next_frame += frame_interval;
        if (loop.next_frame < now) loop.next_frame = now + frame_interval;
    }
}

// A box shown from this very thread: the loop runs here until it is
// answered.
void serve_box_here() {
    while (terminal_box_posted() != nullptr) pass();
}

} // namespace

bool terminal_usable() { return terminal_tty_usable(); }

void terminal_run(int argc, char** argv, void (*program)()) {
    if (!terminal_tty_usable()) {
        std::fprintf(stderr, "%s: --terminal needs standard input and output to be a terminal\n", program_name(argv));
        process_end(1);
    }
    startup_prepare(argc, argv, {.change_to_program_folder = false});
    terminal_signals_install();
    if (!terminal_tty_enter()) {
        std::fprintf(stderr, "%s: cannot set the terminal up: %s\n", program_name(argv), std::strerror(errno));
        process_end(1);
    }
    // Every way out puts the terminal back: the exit sequence, a critical
    // error's end, a signal.
    process_end_add_signal_safe_hook(terminal_tty_restore);
    terminal_box_slot_attach(serve_box_here);
    message_box_set_handler(terminal_message_box);

    loop.started = loop_clock::now();
    loop.next_frame = loop.started;
    service_hooks hooks;
    hooks.before_exit = terminal_tty_restore;
    startup_start_threads(program, hooks);
    for (;;) pass();
}
