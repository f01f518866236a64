// Frames: the glyphs and palette, pixels of built frames against an
// independent rendering of the cells, blinking, the cursor row, partial
// redraws, and the slot states between the builder and the window.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console_test_support.h"
#include "runtime/console/palette.h"
#include "runtime/console/vga_font.h"

namespace {

constexpr int32_t frame_width = 640, frame_height = 400;

int32_t glyph_pixels(uint8_t glyph) {
    int32_t set = 0;
    for (int32_t y = 0; y < vga_font_rows; ++y)
        for (int32_t x = 0; x < vga_font_width; ++x) set += vga_font_pixel(glyph, y, x) ? 1 : 0;
    return set;
}

TEST(vga_font, GlyphsStandInCodePage437Order) {
    EXPECT_EQ(glyph_pixels(0), 0);
    EXPECT_EQ(glyph_pixels(32), 0);
    EXPECT_EQ(glyph_pixels(0xDB), 128); // full block
    // The three shades grow darker in order; the light one covers a quarter.
    EXPECT_EQ(glyph_pixels(0xB0), 32);
    EXPECT_LT(glyph_pixels(0xB0), glyph_pixels(0xB1));
    EXPECT_LT(glyph_pixels(0xB1), glyph_pixels(0xB2));
    EXPECT_LT(glyph_pixels(0xB2), glyph_pixels(0xDB));
    // Left and right half blocks 0xDD and 0xDE; upper and lower halves
    // 0xDF and 0xDC fill the cell together without overlapping.
    for (int32_t y = 0; y < 16; ++y) {
        EXPECT_EQ(vga_font_8x16[0xDD * 16 + y], 0xF0) << y;
        EXPECT_EQ(vga_font_8x16[0xDE * 16 + y], 0x0F) << y;
        EXPECT_EQ(vga_font_8x16[0xDF * 16 + y] | vga_font_8x16[0xDC * 16 + y], 0xFF) << y;
        EXPECT_EQ(vga_font_8x16[0xDF * 16 + y] & vga_font_8x16[0xDC * 16 + y], 0x00) << y;
    }
    // The smiley (1) and its inverse (2) are mirror-symmetric faces, and 2
    // is filled where 1 is only outlined.
    for (uint8_t face : {uint8_t{1}, uint8_t{2}}) {
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(vga_font_pixel(face, y, x), vga_font_pixel(face, y, 7 - x)) << int{face} << ", " << y;
    }
    EXPECT_GT(glyph_pixels(2), glyph_pixels(1));
}

TEST(palette, SixteenCgaColoursWithOpaqueAlpha) {
    const uint32_t expected[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
                                   0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                   0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(palette_cga16[i], expected[i]) << i;
}

// The frame a full drawing of the current screen must give, computed
// independently from the cells, the glyphs and the palette.
std::vector<uint32_t> expected_frame(int32_t blink_phase) {
    std::vector<uint32_t> pixels(static_cast<size_t>(frame_width * frame_height));
    for (int32_t row = 1; row <= 25; ++row) {
        for (int32_t column = 1; column <= 80; ++column) {
            const uint8_t character = cell_character(screen, column, row);
            const uint8_t attribute = cell_attribute(screen, column, row);
            const bool blinking_off = (attribute & 0x80) != 0 && blink_phase == 1;
            const uint32_t ink = screen.palette[blinking_off ? (attribute >> 4 & 7) : (attribute & 15)];
            const uint32_t paper = screen.palette[attribute >> 4 & 7];
            const bool cursor_here = screen.cursor_visible == 1 && blink_phase == 1 &&
                                     column == screen.cursor_column && row == screen.cursor_row;
            for (int32_t y = 0; y < 16; ++y) {
                for (int32_t x = 0; x < 8; ++x) {
                    uint32_t colour = vga_font_pixel(character, y, x) ? ink : paper;
                    if (cursor_here && y == 14) colour = screen.palette[attribute & 15];
                    pixels[static_cast<size_t>(((row - 1) * 16 + y) * frame_width + (column - 1) * 8 + x)] = colour;
                }
            }
        }
    }
    return pixels;
}

// The newest frame the builder made (ready or shown), or nullptr.
frame_slot* newest_built() {
    frame_slot* newest = nullptr;
    for (frame_slot& slot : frame_slots) {
        const int32_t state = slot.state.load();
        if ((state == slot_ready || state == slot_shown) && (newest == nullptr || slot.sequence > newest->sequence))
            newest = &slot;
    }
    return newest;
}

std::vector<uint32_t> pixels_of(const frame_slot* slot) {
    return std::vector<uint32_t>(slot->pixels, slot->pixels + static_cast<size_t>(slot->width) * slot->height);
}

// Builds one frame with the given blink phase.
void build_with_phase(int32_t phase) {
    blink_counter.store(phase == 1 ? 8u : 0u);
    build_frame();
}

// Counts pixels that differ, so a failure says how much.
int32_t differing_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
}

uint32_t pixel(const frame_slot* slot, int32_t x, int32_t y) { return slot->pixels[y * slot->width + x]; }

using frame_test = console_test;

TEST_F(frame_test, FirstFrameOfABlankScreenIs640By400Black) {
    build_frame();
    const frame_slot* slot = newest_built();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->state.load(), slot_ready);
    EXPECT_EQ(slot->width, frame_width);
    EXPECT_EQ(slot->height, frame_height);
    EXPECT_EQ(slot->sequence, 1u);
    EXPECT_EQ(latest_pass_number.load(), 1u);
    for (uint32_t p : pixels_of(slot)) ASSERT_EQ(p, 0xFF000000u);
}

TEST_F(frame_test, CellsAreDrawnAsGlyphTimesPalette) {
    print("Hello, world \x01\x02\xB0\xB1\xB2\xDB", 1);
    for (int32_t colour = 0; colour < 32; ++colour) {
        screen.foreground = static_cast<uint8_t>(colour);
        screen.background = static_cast<uint8_t>(colour % 8);
        print(std::string(1, static_cast<char>('A' + colour % 26)), 0);
    }
    screen.foreground = 7;
    screen.background = 0;
    print("", 1);
    for (int32_t c = 0; c < 256; ++c) print(std::string(1, static_cast<char>((c == 7 || (c >= 9 && c <= 13) || (c >= 28 && c <= 31)) ? '.' : c)), 0);
    build_with_phase(0);
    EXPECT_EQ(differing_pixels(pixels_of(newest_built()), expected_frame(0)), 0);
}

TEST_F(frame_test, BlinkingCharacterTakesItsBackgroundInTheOnPhase) {
    screen.foreground = 16 + 14; // yellow, blinking
    screen.background = 1;
    print("\xDB", 0);
    const frame_slot* off = nullptr;
    build_with_phase(0);
    off = newest_built();
    EXPECT_EQ(pixel(off, 3, 5), palette_cga16[14]); // the full block shows
    build_with_phase(1);
    const frame_slot* on = newest_built();
    ASSERT_NE(on, off);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(pixel(on, x, y), palette_cga16[1]) << x << ", " << y;
    EXPECT_EQ(differing_pixels(pixels_of(on), expected_frame(1)), 0);
}

TEST_F(frame_test, CursorIsPixelRow14InTheCellsForegroundWhileVisibleAndPhaseOn) {
    screen.foreground = 16 + 12; // light red, blinking: the cursor keeps the colour
    screen.background = 2;
    print("ab", 0); // cursor at column 3 of row 1
    screen.cursor_column = 2;     // over the b
    struct cursor_case {
        const char* name;
        int32_t visible, phase;
        bool drawn;
    };
    const cursor_case cases[] = {
        {"visible, phase on", 1, 1, true},
        {"visible, phase off", 1, 0, false},
        {"hidden, phase on", 0, 1, false},
    };
    for (const cursor_case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_reset();
        screen.cursor_visible = static_cast<uint8_t>(c.visible);
        build_with_phase(c.phase);
        const frame_slot* slot = newest_built();
        for (int32_t x = 8; x < 16; ++x) {
            const uint32_t row14 = pixel(slot, x, 14);
            if (c.drawn)
                EXPECT_EQ(row14, palette_cga16[12]) << x;
            else
                EXPECT_EQ(row14, vga_font_pixel('b', 14, x - 8) && c.phase == 0 ? palette_cga16[12] : palette_cga16[2]) << x;
        }
        EXPECT_EQ(differing_pixels(pixels_of(slot), expected_frame(c.phase)), 0);
    }
}

TEST_F(frame_test, PartialRedrawsEqualAFullDrawing) {
    // A run of changes, each followed by a pass; after every pass the newest
    // frame must be what a full drawing of the screen gives. The window
    // takes every other frame, so the base comes from ready and from shown
    // slots.
    screen.cursor_visible = 1;
    struct step {
        const char* name;
        void (*change)();
        int32_t phase;
    };
    // A cursor that moves to an unchanged cell is drawn there only from the
    // next phase change, so every move here comes with one or with a hidden
    // cursor.
    const step steps[] = {
        {"first frame", [] { print("first line", 1); }, 1},
        {"a line printed, phase off", [] { print("second line", 1); }, 0},
        {"phase on: the cursor shows", [] {}, 1},
        {"blinking text, phase off", [] {
             screen.foreground = 20;
             print("blink", 0);
             screen.foreground = 7;
         }, 0},
        {"phase on: blink hides, cursor shows", [] {}, 1},
        {"cursor moves with the phase changing", [] { print("\r", 0); }, 0},
        {"cursor moves while hidden", [] {
             screen.cursor_visible = 0;
             print("xyz", 0);
         }, 1},
        {"shown again, phase off", [] { screen.cursor_visible = 1; }, 0},
        {"phase on", [] {}, 1},
        {"same phase, cells change under the cursor", [] { print("\x1d" "Q", 0); print("\x1d", 0); }, 1},
        {"scrolling", [] { for (int i = 0; i < 30; ++i) print("scroll " + std::to_string(i), 1); }, 0},
        {"palette change", [] { screen.palette[7] = palette_cga16[10]; }, 1},
        {"clear", [] { print("\x0c", 0); }, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        steps[i].change();
        build_with_phase(steps[i].phase);
        frame_slot* built = newest_built();
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->sequence, latest_pass_number.load());
        EXPECT_EQ(differing_pixels(pixels_of(built), expected_frame(steps[i].phase)), 0);
        if (i % 2 == 1) frame_take_newest();
    }
    EXPECT_TRUE(recorded_boxes().empty());
}

TEST_F(frame_test, MovedCursorLeavesAtOnceAndAppearsAtTheNextPhaseChange) {
    screen.cursor_visible = 1;
    print("ab", 0);
    build_with_phase(1); // cursor drawn at column 3
    EXPECT_EQ(pixel(newest_built(), 16, 14), palette_cga16[7]);

    print("c", 0); // the c covers the old cursor cell; the cursor moves to column 4
    build_with_phase(1);
    const frame_slot* moved = newest_built();
    EXPECT_EQ(pixel(moved, 24, 14), palette_cga16[0]); // not drawn in its new cell yet

    build_with_phase(0);
    build_with_phase(1);
    EXPECT_EQ(pixel(newest_built(), 24, 14), palette_cga16[7]);
}

TEST_F(frame_test, NothingChangedFreesTheSlotAndPublishesThePass) {
    build_with_phase(0);
    frame_slot* first = newest_built();
    build_with_phase(0);
    EXPECT_EQ(latest_pass_number.load(), 2u);
    EXPECT_EQ(newest_built(), first);
    int32_t free_slots = 0;
    for (frame_slot& slot : frame_slots) free_slots += slot.state.load() == slot_free ? 1 : 0;
    EXPECT_EQ(free_slots, 2);
}

TEST_F(frame_test, SlotsCycleBetweenBuilderAndWindow) {
    EXPECT_EQ(frame_take_newest(), nullptr); // nothing built yet

    build_with_phase(0);
    frame_slot* a = newest_built();
    EXPECT_EQ(a->state.load(), slot_ready);
    EXPECT_EQ(frame_take_newest(), a);
    EXPECT_EQ(a->state.load(), slot_shown);
    EXPECT_EQ(frame_take_newest(), a); // no newer frame: the same stays shown

    print("1", 0);
    build_with_phase(0);
    frame_slot* b = newest_built();
    print("2", 0);
    build_with_phase(0);
    frame_slot* c = newest_built();
    EXPECT_EQ(b->state.load(), slot_ready);
    EXPECT_EQ(c->state.load(), slot_ready);
    EXPECT_EQ(a->state.load(), slot_shown);

    // No slot free: the builder takes the oldest ready one (b).
    print("3", 0);
    build_with_phase(0);
    EXPECT_EQ(newest_built(), b);
    EXPECT_EQ(b->sequence, 4u);
    EXPECT_EQ(differing_pixels(pixels_of(b), expected_frame(0)), 0);

    // The window shows the newest (b) and frees the older shown and ready ones.
    EXPECT_EQ(frame_take_newest(), b);
    EXPECT_EQ(b->state.load(), slot_shown);
    EXPECT_EQ(a->state.load(), slot_free);
    EXPECT_EQ(c->state.load(), slot_free);
}

TEST_F(frame_test, NoSlotAvailableAlertsAndSkipsThePass) {
    build_with_phase(0);
    for (frame_slot& slot : frame_slots) slot.state.store(slot_shown); // none free or ready
    run_state.autodisplay.store(-1);
    build_with_phase(0);
    EXPECT_EQ(latest_pass_number.load(), 1u);
    EXPECT_EQ(run_state.autodisplay.load(), -1); // a skipped pass ends no wait
    ASSERT_EQ(recorded_boxes().size(), 1u);
    EXPECT_EQ(recorded_boxes()[0], "Alert: Software frame buffer: Failed to find available frame");
    for (frame_slot& slot : frame_slots) slot.state.store(slot_free);
}

TEST_F(frame_test, MissingBaseFrameAlertsAndDrawsInFull) {
    print("before", 0);
    build_with_phase(0);
    newest_built()->state.store(slot_free); // the last frame is gone
    print(" after", 0);
    build_with_phase(0);
    ASSERT_EQ(recorded_boxes().size(), 1u);
    EXPECT_EQ(recorded_boxes()[0], "Alert: Text Screen Update: Failed to locate previous frame's data for comparison");
    EXPECT_EQ(differing_pixels(pixels_of(newest_built()), expected_frame(0)), 0);
}

TEST_F(frame_test, EveryPassEndsTheLineEditorsWait) {
    for (bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "a frame built" : "nothing changed");
        run_state.autodisplay.store(-1);
        if (changed) print("x", 0);
        build_with_phase(0);
        EXPECT_EQ(run_state.autodisplay.load(), 0);
    }
    run_state.autodisplay.store(1);
    build_with_phase(0);
    EXPECT_EQ(run_state.autodisplay.load(), 1);
}

TEST_F(frame_test, BlinkCounterCountsEveryPass) {
    build_frame();
    build_frame();
    frame_count_blink();
    EXPECT_EQ(blink_counter.load(), 3u);
    EXPECT_EQ(frame_blink_phase(7), 0);
    EXPECT_EQ(frame_blink_phase(8), 1);
    EXPECT_EQ(frame_blink_phase(15), 1);
    EXPECT_EQ(frame_blink_phase(16), 0);
}

TEST_F(frame_test, WindowAlwaysShowsAWholeFrame) {
    // The builder alternates the blink phase on every pass while the window
    // takes the newest frame as fast as it can; every frame it holds must be
    // exactly one of the two pictures, never a mix (which would mean both
    // threads worked on one slot).
    screen.foreground = 16 + 15;
    screen.background = 4;
    for (int32_t i = 0; i < 12; ++i) print("blinking text fills the rows ", 0);
    screen.cursor_visible = 1;
    const std::vector<uint32_t> pictures[2] = {expected_frame(0), expected_frame(1)};
    constexpr int32_t passes = 400;
    std::atomic<bool> done{false};
    std::thread service([&] {
        for (int32_t i = 0; i < passes; ++i) {
            blink_counter.store(static_cast<uint32_t>(i % 2) * 8u);
            build_frame();
        }
        done.store(true);
    });
    int32_t checked = 0;
    while (!done.load()) {
        const frame_slot* shown = frame_take_newest();
        if (shown == nullptr) continue;
        const std::vector<uint32_t> pixels = pixels_of(shown);
        ASSERT_TRUE(pixels == pictures[0] || pixels == pictures[1]) << "frame " << shown->sequence;
        ++checked;
    }
    service.join();
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(recorded_boxes().empty());
}

} // namespace
