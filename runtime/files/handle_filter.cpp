// The line filter of a slot: hand-overs, filtered at once or by a worker.
#include "runtime/files/handle_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

// Room for need bytes at *bytes, up to the largest a filter works with.
bool make_room(uint8_t** bytes, int32_t* capacity, int64_t need) {
    return handle_bytes_grow(bytes, capacity, need, INT32_MAX);
}

// Filters length bytes of text and writes what the filter made at the end
// of the filtered text so far; *taken gets the bytes of the lines done.
handle_status filter_and_write_text(handle_filter_state& f, const uint8_t* text, int32_t length, bool last,
                                    int32_t* taken) {
    *taken = 0;
    if (!make_room(&f.out, &f.out_capacity, 2 * static_cast<int64_t>(length) + handle_filter_spare))
        return handle_other_failure;
    const int32_t count = f.filter(text, length, last, f.out, taken);
    if (count == 0) return handle_ok;
    int32_t done = 0;
    const handle_status status = handle_os.write_at(f.os_handle, f.written_end, f.out, count, &done);
    f.written_end += done;
    if (status != handle_ok) return status;
    return done < count ? handle_short_write : handle_ok;
}

// The text held, by the worker while busy: what the filter leaves stays at
// the front of the text.
handle_status filter_and_write(handle_filter_state& f, bool last) {
    int32_t taken = 0;
    const handle_status status = filter_and_write_text(f, f.text, f.text_length, last, &taken);
    const int32_t left = f.text_length - taken;
    if (left > 0 && taken > 0) std::memmove(f.text, f.text + taken, static_cast<size_t>(left));
    f.text_length = left;
    return status;
}

void note_failure(handle_filter_state& f, handle_status status) {
    if (status == handle_ok || f.failed) return;
    f.failed = true;
    f.failure = status;
}

void worker_main(handle_filter_state* f) {
    std::unique_lock<std::mutex> hold(f->lock);
    for (;;) {
        f->changed.wait(hold, [f] { return f->busy || f->stop; });
        if (!f->busy) break;
        const bool last = f->last;
        hold.unlock();
        const handle_status status = filter_and_write(*f, last);
        hold.lock();
        note_failure(*f, status);
        f->busy = false;
        f->changed.notify_all();
    }
}

// Waits until the worker has done its hand-over (at once without one).
void wait_idle(handle_filter_state* f, std::unique_lock<std::mutex>& hold) {
    f->changed.wait(hold, [f] { return !f->busy; });
}

} // namespace

handle_status handle_filter_hand_over(handle_filter_state* f, const uint8_t* bytes, int32_t length, bool last,
                                     int32_t* kept) {
    *kept = 0;
    std::unique_lock<std::mutex> hold(f->lock);
    wait_idle(f, hold);
    if (f->failed) {
        // Nothing more is written after a failure; it is reported once.
        f->text_length = 0;
        return std::exchange(f->failure, handle_ok);
    }
    if (!f->started && !last && f->filtered > handle_filter_worker_after) {
        try {
            f->worker = std::thread(worker_main, f);
            f->started = true;
        } catch (const std::system_error&) {
            // No thread to be had: the text is filtered here, at once.
        }
    }
    if (!f->started) {
        // At once, where the text lies: the line not yet complete stays
        // with the caller, in front of the text to come.
        int32_t taken = 0;
        note_failure(*f, filter_and_write_text(*f, bytes, length, last, &taken));
        *kept = f->failed ? 0 : length - taken;
        // The line kept comes again with the next hand-over: counted then.
        f->filtered += taken;
        return std::exchange(f->failure, handle_ok);
    }
    if (!make_room(&f->text, &f->text_capacity, static_cast<int64_t>(f->text_length) + length)) {
        note_failure(*f, handle_other_failure);
        return std::exchange(f->failure, handle_ok);
    }
    if (length > 0) std::memcpy(f->text + f->text_length, bytes, static_cast<size_t>(length));
    f->text_length += length;
    f->busy = true;
    f->last = last;
    f->changed.notify_all();
    return handle_ok;
}

handle_status handle_filter_finish(handle_filter_state* f) {
    {
        std::unique_lock<std::mutex> hold(f->lock);
        wait_idle(f, hold);
        f->stop = true;
        f->changed.notify_all();
    }
    if (f->started) f->worker.join();
    f->started = false;
    // Joined: nothing else touches the state now.
    return std::exchange(f->failure, handle_ok);
}

void handle_filter_free(handle_filter_state* f) {
    (void)handle_filter_finish(f);
    std::free(f->text);
    std::free(f->out);
    delete f;
}
