// Raw mode, the program's screen and output on a POSIX terminal.
#include "frontends/terminal/terminal_tty.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

enum tty_state : int32_t { never_entered = 0, active = 1, set_aside = 2, restored = 3 };

std::atomic<int32_t> state{never_entered};
// The terminal has its saved settings (true until it is first made raw). A
// thread that finds the state restored but this not yet set knows that
// another thread is in the middle of putting them back (and may be cut off
// by an end at once): it puts them back too.
std::atomic<bool> put_back_done{true};
std::atomic_flag output_lock = ATOMIC_FLAG_INIT;
termios saved{};

// Alternate screen on, automatic wrap off, cursor hidden, colours reset.
constexpr char enter_screen[] = "\033[?1049h\033[?7l\033[?25l\033[0m\033[H\033[2J";
// Colours reset, cursor shown, automatic wrap on, alternate screen off.
constexpr char leave_screen[] = "\033[0m\033[?25h\033[?7h\033[?1049l";

void write_all(const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(1, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return; // the terminal is gone: nothing more to do
        bytes += w;
        n -= static_cast<size_t>(w);
    }
}

// Takes the output lock, waiting at most about 100 ms; true when taken.
bool take_output_lock_briefly() {
    for (int i = 0; i < 100; ++i) {
        // Acquire: what the last holder wrote is done before we write.
        if (!output_lock.test_and_set(std::memory_order_acquire)) return true;
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void give_output_lock() {
    // Release: our writes are finished before the next holder starts.
    output_lock.clear(std::memory_order_release);
}

bool raw_mode() {
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    // read returns what is there; the loop waits with poll.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return ::tcsetattr(0, TCSADRAIN, &raw) == 0;
}

// Leaves the program's screen and puts the saved settings back.
void put_back() {
    const bool locked = take_output_lock_briefly();
    write_all(leave_screen, sizeof leave_screen - 1);
    ::tcsetattr(0, TCSADRAIN, &saved);
    // Release: the settings are back before anyone sees this.
    put_back_done.store(true, std::memory_order_release);
    if (locked) give_output_lock();
}

} // namespace

bool terminal_tty_usable() { return ::isatty(0) == 1 && ::isatty(1) == 1; }

bool terminal_tty_enter() {
    if (::isatty(0) != 1 || ::tcgetattr(0, &saved) != 0) return false;
    if (!raw_mode()) return false;
    put_back_done.store(false, std::memory_order_release);
    write_all(enter_screen, sizeof enter_screen - 1);
    // Release: saved is complete before any thread can see the state.
    state.store(active, std::memory_order_release);
    return true;
}

bool terminal_tty_write(const std::string& bytes) {
    // Acquire: pairs with the release of the previous holder.
    while (output_lock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    // Relaxed: the lock orders this load with the restore's exchange, which
    // runs while holding it (or after giving up on it, when the process is
    // ending anyway).
    const bool on = state.load(std::memory_order_relaxed) == active;
    if (on) write_all(bytes.data(), bytes.size());
    give_output_lock();
    return on;
}

void terminal_tty_restore() {
    // Acq_rel: the exchange sees the saved settings published by enter, and
    // only the first caller gets 1 or 2 back.
    const int32_t before = state.exchange(restored, std::memory_order_acq_rel);
    // Acquire: pairs with the release in put_back.
    if (before == active || (before == restored && !put_back_done.load(std::memory_order_acquire))) put_back();
    // A terminal set aside already has its settings back.
}

void terminal_tty_set_aside() {
    int32_t expected = active;
    // Acq_rel: as in restore; only an active terminal is set aside.
    if (state.compare_exchange_strong(expected, set_aside, std::memory_order_acq_rel)) put_back();
}

bool terminal_tty_take_back() {
    int32_t expected = set_aside;
    // Acq_rel: as in restore. The settings may have changed while the
    // process was stopped: they are saved anew.
    if (!state.compare_exchange_strong(expected, active, std::memory_order_acq_rel)) return false;
    if (::tcgetattr(0, &saved) != 0 || !raw_mode()) {
        state.store(restored, std::memory_order_release);
        return false;
    }
    put_back_done.store(false, std::memory_order_release);
    while (output_lock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    write_all(enter_screen, sizeof enter_screen - 1);
    give_output_lock();
    return true;
}

bool terminal_tty_active() { return state.load(std::memory_order_acquire) == active; }

bool terminal_tty_is_set_aside() { return state.load(std::memory_order_acquire) == set_aside; }

void terminal_tty_size(int32_t& width, int32_t& height) {
    winsize size{};
    if (::ioctl(1, TIOCGWINSZ, &size) != 0 && ::ioctl(0, TIOCGWINSZ, &size) != 0) {
        width = height = 0;
        return;
    }
    width = size.ws_col;
    height = size.ws_row;
}
