// The frame builder (service thread) and the hand-over of frames to the
// window thread.
#include "runtime/console/frame.h"

#include <cstring>
#include <vector>

#include "runtime/console/text_screen.h"
#include "runtime/console/vga_font.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"

frame_slot frame_slots[frame_slot_count];
std::atomic<uint64_t> latest_pass_number{0};
std::atomic<uint32_t> blink_counter{0};

namespace {

constexpr int32_t palette_entries = 256;
constexpr uint8_t blink_bit = 0x80;

// What the last drawn frame showed (service thread only).
struct frame_builder_memory {
    std::vector<uint8_t> cells;            // 2 bytes per cell
    uint32_t palette[palette_entries] = {};
    int32_t blink_phase = 0;
    int32_t cursor_column = -1, cursor_row = -1; // 0-based cell
    int32_t columns = 0, rows = 0, cell_height = 0;
    bool has_base = false;                 // the last frame can serve as the base of the next
};

frame_builder_memory last_drawn;
std::vector<uint8_t> pass_cells; // the cells read by this pass
uint64_t next_sequence = 1;

// A free slot (the last found), else the oldest ready one; nullptr if none.
// The slot returned is in state 2.
frame_slot* take_slot() {
    for (;;) {
        frame_slot* free_slot = nullptr;
        frame_slot* oldest_ready = nullptr;
        for (frame_slot& slot : frame_slots) {
            // Acquire: a slot the window freed is one it has finished reading.
            const int32_t state = slot.state.load(std::memory_order_acquire);
            if (state == slot_free) free_slot = &slot;
            if (state == slot_ready &&
                (oldest_ready == nullptr || slot.scan_sequence.load(std::memory_order_relaxed) <
                                                oldest_ready->scan_sequence.load(std::memory_order_relaxed)))
                oldest_ready = &slot;
        }
        if (free_slot != nullptr) {
            // Relaxed: the window thread never moves a slot out of state 1,
            // and it ignores slots in state 2.
            free_slot->state.store(slot_building, std::memory_order_relaxed);
            return free_slot;
        }
        if (oldest_ready == nullptr) return nullptr;
        int32_t expected = slot_ready;
        // Acquire on success to pair with any earlier release of the slot;
        // on failure the window has just taken it, so look again.
        if (oldest_ready->state.compare_exchange_strong(expected, slot_building, std::memory_order_acquire,
                                                        std::memory_order_relaxed))
            return oldest_ready;
    }
}

// The newest ready or shown frame other than the one being built.
frame_slot* newest_frame(const frame_slot* building) {
    frame_slot* newest = nullptr;
    for (frame_slot& slot : frame_slots) {
        if (&slot == building) continue;
        // Relaxed: the builder wrote these pixels itself; the window never
        // writes pixels, so whatever state the slot moves to meanwhile they
        // stay as drawn until the builder takes the slot again.
        const int32_t state = slot.state.load(std::memory_order_relaxed);
        if (state != slot_ready && state != slot_shown) continue;
        if (newest == nullptr ||
            slot.scan_sequence.load(std::memory_order_relaxed) > newest->scan_sequence.load(std::memory_order_relaxed))
            newest = &slot;
    }
    return newest;
}

void ensure_capacity(frame_slot& slot, int32_t width, int32_t height) {
    const int64_t words = static_cast<int64_t>(width) * height;
    if (slot.capacity < words) {
        delete[] slot.pixels;
        slot.pixels = new uint32_t[static_cast<size_t>(words)];
        slot.capacity = words;
    }
    slot.width = width;
    slot.height = height;
}

void draw_cell(frame_slot& slot, int32_t column, int32_t row, int32_t cell_height, uint8_t character,
               uint8_t attribute, int32_t blink_phase, bool draw_cursor, const uint32_t* palette) {
    const int32_t own_foreground = attribute & 15;
    const int32_t background = attribute >> 4 & 7;
    // A blinking character takes its background colour in the on phase.
    const int32_t foreground = (attribute & blink_bit) != 0 && blink_phase != 0 ? background : own_foreground;
    const uint32_t ink = palette[foreground];
    const uint32_t paper = palette[background];
    uint32_t* top_left = slot.pixels + static_cast<int64_t>(row) * cell_height * slot.width + column * vga_font_width;
    for (int32_t y = 0; y < cell_height; ++y) {
        uint32_t* pixel = top_left + static_cast<int64_t>(y) * slot.width;
        const uint8_t bits = y < vga_font_rows ? vga_font_8x16[character * vga_font_rows + y] : 0;
        for (int32_t x = 0; x < vga_font_width; ++x) pixel[x] = (bits >> (7 - x) & 1) != 0 ? ink : paper;
    }
    if (draw_cursor && frame_cursor_pixel_row < cell_height) {
        uint32_t* pixel = top_left + static_cast<int64_t>(frame_cursor_pixel_row) * slot.width;
        for (int32_t x = 0; x < vga_font_width; ++x) pixel[x] = palette[own_foreground];
    }
}

void publish_pass(uint64_t sequence) {
    // Release: see the header; the slot's state was stored before this.
    latest_pass_number.store(sequence, std::memory_order_release);
}

// The line editor's wait for one more frame: -1 becomes 0. An exchange, so
// that a 1 the program thread stored meanwhile is not overwritten.
void end_frame_wait() {
    int32_t expected = -1;
    // Relaxed: the program thread needs the value only, no data of ours.
    run_state.autodisplay.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
}

} // namespace

void build_frame() {
    // Acquire: when the line editor waits for a frame (-1), everything it
    // printed before its release store of -1 is seen by the reads of the
    // screen below. Only a pass that saw the -1 as it began ends the wait,
    // so the frame that ends it shows the finished line.
    const bool line_editor_waits = run_state.autodisplay.load(std::memory_order_acquire) == -1;
    // Relaxed: only this thread counts; readers only want a recent value.
    const int32_t blink_phase = frame_blink_phase(blink_counter.fetch_add(1, std::memory_order_relaxed));

    frame_slot* slot = take_slot();
    if (slot == nullptr) {
        show_alert("Software frame buffer: Failed to find available frame");
        return;
    }
    const uint64_t sequence = next_sequence++;
    slot->sequence = sequence;
    slot->scan_sequence.store(sequence, std::memory_order_relaxed);

    const int32_t columns = screen.columns;
    const int32_t rows = screen.rows;
    const int32_t cell_height = screen.cell_height;
    const int32_t cell_bytes = columns * rows * 2;
    pass_cells.assign(screen.cells, screen.cells + cell_bytes);
    const int32_t cursor_column = screen.cursor_column - 1;
    const int32_t cursor_row = screen.cursor_row - 1;
    const bool cursor_visible = screen.cursor_visible == 1;
    uint32_t palette[palette_entries];
    std::memcpy(palette, screen.palette, sizeof palette);

    bool full = !last_drawn.has_base || last_drawn.columns != columns || last_drawn.rows != rows ||
                last_drawn.cell_height != cell_height ||
                std::memcmp(palette, last_drawn.palette, sizeof palette) != 0;
    const bool phase_changed = blink_phase != last_drawn.blink_phase;
    const bool cursor_moved = cursor_column != last_drawn.cursor_column || cursor_row != last_drawn.cursor_row;
    if (!full && !phase_changed && !cursor_moved && pass_cells == last_drawn.cells) {
        // Nothing visible changed: the frame already shown stays.
        slot->state.store(slot_free, std::memory_order_relaxed);
        publish_pass(sequence);
        if (line_editor_waits) end_frame_wait();
        return;
    }

    ensure_capacity(*slot, columns * vga_font_width, rows * cell_height);
    if (!full) {
        const frame_slot* base = newest_frame(slot);
        if (base == nullptr || base->width != slot->width || base->height != slot->height) {
            show_alert("Text Screen Update: Failed to locate previous frame's data for comparison");
            full = true;
        } else {
            std::memcpy(slot->pixels, base->pixels, static_cast<size_t>(slot->width) * slot->height * sizeof(uint32_t));
        }
    }

    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const int32_t at = 2 * (row * columns + column);
            const uint8_t character = pass_cells[at];
            const uint8_t attribute = pass_cells[at + 1];
            const bool is_cursor_cell = column == cursor_column && row == cursor_row;
            if (!full) {
                const bool same = character == last_drawn.cells[at] && attribute == last_drawn.cells[at + 1];
                const bool was_cursor_cell = column == last_drawn.cursor_column && row == last_drawn.cursor_row;
                if (same && ((attribute & blink_bit) == 0 || !phase_changed) && (!is_cursor_cell || !phase_changed) &&
                    (!was_cursor_cell || !cursor_moved))
                    continue;
            }
            draw_cell(*slot, column, row, cell_height, character, attribute, blink_phase,
                      is_cursor_cell && cursor_visible && blink_phase != 0, palette);
        }
    }

    last_drawn.cells.swap(pass_cells);
    std::memcpy(last_drawn.palette, palette, sizeof palette);
    last_drawn.blink_phase = blink_phase;
    last_drawn.cursor_column = cursor_column;
    last_drawn.cursor_row = cursor_row;
    last_drawn.columns = columns;
    last_drawn.rows = rows;
    last_drawn.cell_height = cell_height;
    last_drawn.has_base = true;

    // Release: the pixels are drawn before the window can take the slot.
    slot->state.store(slot_ready, std::memory_order_release);
    publish_pass(sequence);
    if (line_editor_waits) end_frame_wait();
}

void frame_count_blink() {
    // Relaxed: only the service thread counts.
    blink_counter.fetch_add(1, std::memory_order_relaxed);
}

frame_slot* frame_take_newest() {
    for (;;) {
        frame_slot* shown = nullptr;
        frame_slot* newest_ready = nullptr;
        uint64_t newest_sequence = 0;
        for (frame_slot& slot : frame_slots) {
            // Relaxed: only a survey; the exchange below acquires the frame.
            const int32_t state = slot.state.load(std::memory_order_relaxed);
            const uint64_t sequence = slot.scan_sequence.load(std::memory_order_relaxed);
            if (state == slot_shown) shown = &slot;
            if (state == slot_ready && (newest_ready == nullptr || sequence > newest_sequence)) {
                newest_ready = &slot;
                newest_sequence = sequence;
            }
        }
        if (newest_ready == nullptr ||
            (shown != nullptr && newest_sequence <= shown->scan_sequence.load(std::memory_order_relaxed)))
            return shown;

        int32_t expected = slot_ready;
        // Acquire: pairs with the builder's release of state 3, so the
        // pixels are complete. On failure the builder has just taken the
        // slot back; survey again.
        if (!newest_ready->state.compare_exchange_strong(expected, slot_shown, std::memory_order_acquire,
                                                         std::memory_order_relaxed))
            continue;
        // Held now: its own number is the one to compare with (the survey's
        // may be stale if the builder recycled the slot meanwhile).
        newest_sequence = newest_ready->sequence;
        for (frame_slot& slot : frame_slots) {
            if (&slot == newest_ready) continue;
            const int32_t state = slot.state.load(std::memory_order_relaxed);
            if (state == slot_shown) {
                // Release: we are done reading its pixels before the builder
                // may draw into it. Only this thread moves a slot out of 4.
                slot.state.store(slot_free, std::memory_order_release);
            } else if (state == slot_ready && slot.scan_sequence.load(std::memory_order_relaxed) < newest_sequence) {
                // Superseded before it was shown. If the builder takes it
                // first the exchange fails, and that is as good.
                int32_t ready = slot_ready;
                slot.state.compare_exchange_strong(ready, slot_free, std::memory_order_release,
                                                   std::memory_order_relaxed);
            }
        }
        return newest_ready;
    }
}

void frame_reset() {
    // Relaxed: no other thread uses the slots now (see the header).
    for (frame_slot& slot : frame_slots) {
        slot.state.store(slot_free, std::memory_order_relaxed);
        slot.sequence = 0;
        slot.scan_sequence.store(0, std::memory_order_relaxed);
    }
    latest_pass_number.store(0, std::memory_order_relaxed);
    blink_counter.store(0, std::memory_order_relaxed);
    last_drawn = frame_builder_memory{};
    next_sequence = 1;
}
