// The one box slot between the threads and the terminal loop.
#include "frontends/terminal/terminal_box_slot.h"

#include <unistd.h>

#include <atomic>
#include <thread>

#include "frontends/terminal/terminal_tty.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"

namespace {

enum slot_state : int32_t { slot_free = 0, slot_filling = 1, slot_posted = 2, slot_answered = 3 };

struct box_slot {
    std::atomic<int32_t> state{slot_free};
    terminal_box box;
    int32_t answer = 0;
};

box_slot slot;
void (*serve_on_loop)() = nullptr;
std::thread::id loop_thread;

void write_stderr(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = ::write(2, text.data() + done, text.size() - done);
        if (w <= 0) return;
        done += static_cast<size_t>(w);
    }
}

} // namespace

void terminal_box_slot_attach(void (*serve_here)()) {
    serve_on_loop = serve_here;
    loop_thread = std::this_thread::get_id();
}

int32_t terminal_message_box(const message_box_report& report, int32_t style) {
    if (!terminal_tty_active()) {
        write_stderr(report.caption + ": " + report.text + "\n");
        return button_failed;
    }
    const bool on_loop = serve_on_loop != nullptr && std::this_thread::get_id() == loop_thread;
    for (;;) {
        int32_t expected = slot_free;
        // Acquire: the previous user's release of the slot is seen before
        // we fill it.
        if (slot.state.compare_exchange_weak(expected, slot_filling, std::memory_order_acquire)) break;
        run_sleep_ms(10);
    }
    slot.box = terminal_box{report.text, report.caption, style};
    // Release: the box is complete before the loop can see it posted.
    slot.state.store(slot_posted, std::memory_order_release);
    if (on_loop) {
        serve_on_loop();
    } else {
        // Acquire: pairs with the loop's release of the answer.
        while (slot.state.load(std::memory_order_acquire) != slot_answered) run_sleep_ms(10);
    }
    const int32_t answer = slot.answer;
    // Release: the answer is read before the slot can be filled again.
    slot.state.store(slot_free, std::memory_order_release);
    return answer;
}

const terminal_box* terminal_box_posted() {
    // Acquire: pairs with the caller's release when it posted the box.
    return slot.state.load(std::memory_order_acquire) == slot_posted ? &slot.box : nullptr;
}

void terminal_box_answer_posted(int32_t answer) {
    slot.answer = answer;
    // Release: the answer is written before the caller sees state 3.
    slot.state.store(slot_answered, std::memory_order_release);
}
