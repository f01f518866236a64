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
//   4. The acquire/release pairs on the state word publish the pixels.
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
    uint32_t* pixels = nullptr; // width*height words 0xAARRGGBB, rows from the top
    int32_t width = 0, height = 0;
    int64_t capacity = 0;       // words allocated
};

extern frame_slot frame_slots[3];

// Sequence number of the newest frame-building pass, whether it produced a
// frame or found nothing changed. Written by the service thread.
extern std::atomic<uint64_t> latest_pass_number;

// Blink counter, incremented on every frame pass; bit 3 is the blink phase.
extern std::atomic<uint32_t> blink_counter;

// One frame-building pass over the shown text screen (service thread).
void build_frame();

// Window thread: makes the newest ready frame the shown one (older ready and
// shown slots become free) and returns the shown slot, or nullptr when no
// frame has been built yet.
frame_slot* frame_take_newest();
