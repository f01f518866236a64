// Display frames: the text screen turned into 640x400 pixels by the service
// thread and handed to the window thread through three slots.
//
// Thread safety / invariants
// - Slot states: 1 free, 2 being built, 3 ready, 4 shown. The service thread
//   moves a slot 1->2, 3->2 (oldest ready, when none is free), 2->3 and 2->1;
//   the window thread moves 3->4, 3->1 and 4->1. Every move out of state 3 is
//   a compare-and-exchange, so neither thread can overtake the other's.
// - The service thread writes the pixels only of the slot it holds in state
//   2; the window thread reads the pixels only of the slot it holds in state
//   4. The acquire/release pairs on the state word publish the pixels: the
//   builder stores 3 with release after drawing and the window's 3->4
//   exchange acquires it; the window stores 1 with release when it is done
//   with a shown slot and the builder acquires the 1 before drawing into it.
// - A slot's sequence number is written by the builder while it holds the
//   slot in state 2 and read by the window for the slot it holds in state 4.
//   Both threads also compare the numbers of slots they do not hold while
//   they look for the oldest or newest frame; for that they use a relaxed
//   atomic copy, scan_sequence, since the other thread may be taking that
//   very slot. Such a read is only a hint: the exchange on the state settles
//   who wins.
// - latest_pass_number is stored (release) after the slot it names is
//   marked ready, so a window thread that loads it with acquire also sees
//   that slot's state.
// - build_frame reads the text screen without a lock while the program
//   thread prints: a frame may show a line half printed, the next one shows
//   it whole. It takes one copy of the cells per pass and draws from that.
#pragma once

#include <atomic>
#include <cstdint>

enum frame_slot_state : int32_t {
    slot_free = 1,
    slot_building = 2,
    slot_ready = 3,
    slot_shown = 4,
};

struct frame_slot {
    std::atomic<int32_t> state{slot_free};
    uint64_t sequence = 0;      // written by the owner of state 2, read after an acquire of state 3/4
    std::atomic<uint64_t> scan_sequence{0}; // the same number, for surveys of slots not held (relaxed)
    uint32_t* pixels = nullptr; // width*height words 0xAARRGGBB, rows from the top
    int32_t width = 0, height = 0;
    int64_t capacity = 0;       // words allocated
};

inline constexpr int32_t frame_slot_count = 3;

extern frame_slot frame_slots[frame_slot_count];

// Sequence number of the newest frame-building pass, whether it produced a
// frame or found nothing changed. Written by the service thread.
extern std::atomic<uint64_t> latest_pass_number;

// Blink counter, one count per frame pass; bit 3 is the blink phase (on for
// 8 passes, off for 8). Written by the service thread only.
extern std::atomic<uint32_t> blink_counter;

inline constexpr int32_t frame_blink_phase(uint32_t counter) { return static_cast<int32_t>(counter >> 3 & 1); }

// The cursor of the text screen's only shape (lines 4 to 4) is this one
// pixel row of the 16-row cell, counted from 0 at the top, across all 8
// pixels of the cell.
inline constexpr int32_t frame_cursor_pixel_row = 14;

// One frame-building pass over the shown text screen (service thread), with
// the blink phase of the counter as the pass begins; the pass then counts
// itself on the blink counter. Picks a slot (a free one, else the oldest
// ready one; an alert and no pass when there is none); when nothing visible
// changed (cells, palette, blink phase, cursor cell) it frees the slot again
// and keeps the frame shown; otherwise it draws, in part over a copy of the
// newest frame or in full, and marks the slot ready. Publishes the pass's
// sequence number either way, and ends a line editor's wait (autodisplay
// -1 becomes 0) when the wait had begun before the pass did, so that the
// frame shows the finished line.
void build_frame();

// A frame pass that does not build (autodisplay 0) counts the blink all the
// same, so that blinking keeps its pace.
void frame_count_blink();

// Window thread: makes the newest ready frame the shown one (older ready and
// shown slots become free) and returns the shown slot, or nullptr when no
// frame has been built yet. The slot's pixels stay valid until the next
// call.
frame_slot* frame_take_newest();

// Frees every slot and forgets the last drawn frame, the pass numbers and
// the blink count. For start-up and tests, while neither the service nor
// the window thread is using the slots.
void frame_reset();
