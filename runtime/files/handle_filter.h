// The line filter of a slot (handle_filter_lines): the text a slot's write
// buffer gathers is handed over here whenever the buffer is full and at the
// close, filtered line by line and written at the end of the filtered text
// so far. A line not yet complete is kept back for the next hand-over.
//
// While the text is small nothing more happens: the close filters and
// writes it at once. The first full buffer starts a worker thread of the
// slot, which filters and writes each hand-over while the program thread
// goes on printing; a hand-over waits only while the worker is still busy
// with the one before. An OS failure of the worker is kept and reported by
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

#include "runtime/files/handle_os.h"

// See handle_filter_lines (handle_layer.h).
using handle_line_filter = int32_t (*)(const uint8_t* text, int32_t length, bool last, uint8_t* out,
                                       int32_t* taken);
inline constexpr int32_t handle_filter_spare = 32;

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

    uint8_t* text = nullptr; // the lines kept back, then the text handed over
    int32_t text_length = 0;
    int32_t text_capacity = 0;
    uint8_t* out = nullptr; // the filtered text on its way to the OS
    int32_t out_capacity = 0;
    int64_t written_end = 0; // OS offset after the filtered text written so far
};

// Hands length bytes of text over (last: they end it). Returns the failure
// of an earlier hand-over not yet reported, or one of this one when it was
// done at once; handle_ok otherwise.
handle_status handle_filter_hand_over(handle_filter_state* f, const uint8_t* bytes, int32_t length, bool last);

// Waits until every hand-over is done, then ends the worker. Returns the
// failure not yet reported, or handle_ok.
handle_status handle_filter_finish(handle_filter_state* f);

// Ends the worker, doing nothing more, and frees the state.
void handle_filter_free(handle_filter_state* f);
