// The line filter of a slot (handle_filter_lines): the text a slot's write
// buffer gathers is handed over here whenever the buffer is full and at the
// close, filtered line by line and written at the end of the filtered text
// so far. A line not yet complete is kept back for the next hand-over.
//
// While the text is small each hand-over is filtered at once, where it lies,
// and the line not yet complete stays with the caller. Once the text has
// passed handle_filter_worker_after bytes, a worker thread of the slot
// filters and writes each hand-over (a copy of it) while the program
// thread goes on printing; a hand-over then waits only while the worker is
// still busy with the one before. An OS failure of the worker is kept and reported by
// the next hand-over or the close, and the slot writes nothing more after
// it (as an unfiltered slot's failed write loses its bytes).
//
// Thread safety: the functions are called by the thread that owns the slot;
// the state a worker shares with it is guarded by the state's lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "runtime/files/handle_buffer.h"
#include "runtime/files/handle_os.h"

// See handle_filter_lines (handle_transfers.h).
using handle_line_filter = int32_t (*)(const uint8_t* text, int32_t length, bool last, uint8_t* out,
                                       int32_t* taken);
inline constexpr int32_t handle_filter_spare = 32;

// Text filtered at once before a worker is started: below it a thread
// costs more than it saves.
inline constexpr int64_t handle_filter_worker_after = 1024 * 1024;
// The write buffer of a slot whose text a worker takes.
inline constexpr int32_t handle_filter_worker_bytes = 256 * 1024;

struct handle_filter_state {
    handle_line_filter filter = nullptr;
    int64_t os_handle = -1;

    // Guarded by lock while a worker runs; the worker touches the text,
    // out and written_end only while busy.
    std::mutex lock;
    std::condition_variable changed;
    std::thread worker;
    bool started = false;  // a worker runs
    bool busy = false;     // the worker has a hand-over to do
    bool last = false;     // ... and it ends the text
    bool stop = false;     // the worker is to end
    handle_status failure = handle_ok; // the first OS failure, not yet reported
    bool failed = false;   // a failure happened: nothing more is written

    uint8_t* text = nullptr; // the worker's: the line kept back, then the text handed over
    int32_t text_length = 0;
    int32_t text_capacity = 0;
    uint8_t* out = nullptr; // the filtered text on its way to the OS
    int32_t out_capacity = 0;
    int64_t written_end = 0; // OS offset after the filtered text written so far
    int64_t filtered = 0;    // bytes of text filtered at once so far (owner only)
    int32_t buffer_capacity = 0; // of the slot's write buffer; grows for a line longer than it (owner only)
};

// Hands length bytes of text over (last: they end it). *kept gets the bytes
// at the end that the filter left, done at once, for the caller to hand
// over again in front of the next text (0 when a worker took them all).
// Returns the failure of an earlier hand-over not yet reported, or one of
// this one when it was done at once; handle_ok otherwise.
handle_status handle_filter_hand_over(handle_filter_state* f, const uint8_t* bytes, int32_t length, bool last,
                                     int32_t* kept);

// Waits until every hand-over is done, then ends the worker. Returns the
// failure not yet reported, or handle_ok.
handle_status handle_filter_finish(handle_filter_state* f);

// Ends the worker, doing nothing more, and frees the state.
void handle_filter_free(handle_filter_state* f);
