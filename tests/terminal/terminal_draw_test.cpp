// The picture written to the terminal, read back through a small terminal
// reader: glyphs, colours, only the changed cells, the cursor, blinking and
// the notice of a terminal too small.
#include <gtest/gtest.h>

#include <string>

#include "../console/console_test_support.h"
#include "frontends/terminal/terminal_draw.h"
#include "frontends/terminal/terminal_view.h"
#include "runtime/console/cp437_unicode.h"
#include "terminal_reader.h"

namespace {

// SGR codes of the console's colours on a 16-colour terminal, by colour
// number: black, blue, green, cyan, red, magenta, brown (yellow), light grey,
// then the bright eight.
constexpr int foreground_sgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// Only eight backgrounds exist, so attribute bit 7 takes no part in the background index.
constexpr int background_sgr[8] = {40, 44, 42, 46, 41, 45, 43, 47};

// Same layout as the view: a character byte and an attribute byte per cell, with 1-based column
// and row.
void set_cell(terminal_view& view, int column, int row, uint8_t character, uint8_t attribute) {
    uint8_t* cell = &view.cells[2 * ((row - 1) * terminal_columns + (column - 1))];
    cell[0] = character;
    cell[1] = attribute;
}

// A view of every character and every colour pair.
terminal_view pattern() {
    // Cell i gets character i%256 and attribute (i/7)%128. Over the 80 by 25 cells, every
    // character and every attribute below 128 appears, which is all 16 foregrounds on all 8
    // backgrounds. No blink bit is set.
    terminal_view view;
    for (int i = 0; i < terminal_columns * terminal_rows; ++i) {
        view.cells[2 * i] = static_cast<uint8_t>(i % 256);
        view.cells[2 * i + 1] = static_cast<uint8_t>((i / 7) % 128);
    }
    return view;
}

void expect_reader_shows(const terminal_reader& reader, const terminal_view& view) {
    for (int row = 1; row <= terminal_rows; ++row) {
        for (int column = 1; column <= terminal_columns; ++column) {
            const uint8_t* cell = &view.cells[2 * ((row - 1) * terminal_columns + (column - 1))];
            const reader_cell& seen = reader.cells[row - 1][column - 1];
            // The glyph must be the byte's Unicode mapping. The foreground must be the SGR of the
            // low four bits and the background the SGR of bits 4 to 6, so attribute 0x1E gives 93
            // on 44.
            ASSERT_EQ(seen.glyph, cp437_unicode[cell[0]]) << "column " << column << ", row " << row;
            ASSERT_EQ(seen.foreground, foreground_sgr[cell[1] & 15]) << "column " << column << ", row " << row;
            ASSERT_EQ(seen.background, background_sgr[cell[1] >> 4 & 7]) << "column " << column << ", row " << row;
        }
    }
}

TEST(TerminalCp437, GlyphsOfKnownBytes) {
    struct row {
        uint8_t byte;
        char32_t glyph;
        const char* utf8;
    };
    // Each row gives a byte, its code point and the UTF-8 bytes that cp437_append_glyph must
    // append. Byte 0 shows as a plain space.
    const row rows[] = {
        {0, U' ', " "},         {1, U'\u263A', "\xE2\x98\xBA"}, {27, U'\u2190', "\xE2\x86\x90"},
        {'A', U'A', "A"},       {127, U'\u2302', "\xE2\x8C\x82"}, {0x82, U'\u00E9', "\xC3\xA9"},
        {0xB0, U'\u2591', "\xE2\x96\x91"}, {0xC9, U'\u2554', "\xE2\x95\x94"}, {0xDB, U'\u2588', "\xE2\x96\x88"},
        {0xE1, U'\u00DF', "\xC3\x9F"}, {0xFE, U'\u25A0', "\xE2\x96\xA0"}, {0xFF, U'\u00A0', "\xC2\xA0"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(cp437_unicode[r.byte], r.glyph) << int(r.byte);
        std::string out;
        cp437_append_glyph(out, r.byte);
        EXPECT_EQ(out, r.utf8) << int(r.byte);
    }
}

TEST(TerminalCp437, EveryByteHasItsOwnGlyphExceptTheBlanks) {
    // 0 and 32 are both blank; all others differ.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            if (!(a == 0 && b == 32)) {
                EXPECT_NE(cp437_unicode[a], cp437_unicode[b]) << a << " " << b;
            }
}

TEST(TerminalDraw, FirstDrawShowsEveryCellWithItsGlyphAndColours) {
    terminal_shown shown;
    std::string out;
    const terminal_view view = pattern();
    // The first draw on a fresh terminal_shown clears the terminal and writes every cell.
    terminal_draw(shown, view, out);
    terminal_reader reader;
    reader.feed(out);
    EXPECT_EQ(reader.clears, 1);
    EXPECT_EQ(reader.cells_written, terminal_columns * terminal_rows);
    expect_reader_shows(reader, view);
}

TEST(TerminalDraw, RedrawWritesOnlyTheChangedCells) {
    terminal_shown shown;
    std::string out;
    terminal_view view = pattern();
    terminal_draw(shown, view, out);
    terminal_reader reader;
    reader.feed(out);

    // Four changes: the first cell, two adjacent cells and the last cell.
    set_cell(view, 1, 1, 'X', 0x1E);
    set_cell(view, 40, 12, 'Y', 0x0F);
    set_cell(view, 41, 12, 'Z', 0x0F);
    set_cell(view, 80, 25, 0xDB, 0x4A); // the bottom-right cell
    out.clear();
    terminal_draw(shown, view, out);
    // Only the count is reset. The reader keeps its cells, so the check covers the redraw laid
    // over the first picture.
    reader.cells_written = 0;
    reader.feed(out);
    EXPECT_EQ(reader.cells_written, 4);
    // Still one clear, because a redraw of changed cells does not clear the terminal.
    EXPECT_EQ(reader.clears, 1);
    expect_reader_shows(reader, view);

    // A colour change alone is a change too.
    set_cell(view, 2, 2, view.cells[2 * 81], 0x21);
    out.clear();
    terminal_draw(shown, view, out);
    reader.cells_written = 0;
    reader.feed(out);
    EXPECT_EQ(reader.cells_written, 1);
    expect_reader_shows(reader, view);
}

TEST(TerminalDraw, NothingChangedWritesNothing) {
    terminal_shown shown;
    std::string out;
    const terminal_view view = pattern();
    terminal_draw(shown, view, out);
    out.clear();
    terminal_draw(shown, view, out);
    // When nothing has changed since the last draw, not even cursor output is written.
    EXPECT_EQ(out, "");
}

TEST(TerminalDraw, CursorStandsOnItsCellWhileShown) {
    terminal_shown shown;
    std::string out;
    terminal_view view = pattern();
    view.cursor_shown = true;
    view.cursor_column = 7;
    view.cursor_row = 3;
    terminal_draw(shown, view, out);
    terminal_reader reader;
    reader.feed(out);
    EXPECT_TRUE(reader.cursor_visible);
    EXPECT_EQ(reader.column, 7);
    EXPECT_EQ(reader.row, 3);

    // Moved by a typed key: the cell written, the cursor after it.
    set_cell(view, 7, 3, 'k', 7);
    view.cursor_column = 8;
    out.clear();
    terminal_draw(shown, view, out);
    // The reader is fed again without a reset, so its cursor state results from both outputs.
    reader.feed(out);
    EXPECT_TRUE(reader.cursor_visible);
    EXPECT_EQ(reader.column, 8);
    EXPECT_EQ(reader.row, 3);

    view.cursor_shown = false;
    out.clear();
    terminal_draw(shown, view, out);
    reader.feed(out);
    EXPECT_FALSE(reader.cursor_visible);
}

TEST(TerminalDraw, InvalidShownDrawsInFull) {
    terminal_shown shown;
    std::string out;
    const terminal_view view = pattern();
    terminal_draw(shown, view, out);
    // Clearing valid makes the next draw forget what was shown, so it clears and writes every
    // cell.
    shown.valid = false;
    out.clear();
    terminal_draw(shown, view, out);
    terminal_reader reader;
    reader.feed(out);
    EXPECT_EQ(reader.clears, 1);
    EXPECT_EQ(reader.cells_written, terminal_columns * terminal_rows);
}

class TerminalView : public console_test {};

TEST_F(TerminalView, CopiesTheScreenAndItsCursor) {
    print("Name? ab", 0);
    screen.cursor_visible = 1;
    terminal_view view;
    // false is the blink phase off.
    terminal_view_of_screen(screen, false, view);
    EXPECT_EQ(view.cells[0], 'N');
    EXPECT_EQ(view.cells[1], 7);
    EXPECT_EQ(view.cells[2 * 7], 'b');
    // "Name? ab" is eight characters, so the cursor stands in column 9.
    EXPECT_EQ(view.cursor_column, 9);
    EXPECT_EQ(view.cursor_row, 1);
    EXPECT_TRUE(view.cursor_shown);
    screen.cursor_visible = 0;
    terminal_view_of_screen(screen, false, view);
    EXPECT_FALSE(view.cursor_shown);
}

TEST_F(TerminalView, BlinkingCharactersVanishWhileThePhaseIsOn) {
    screen.foreground = 16 + 14; // yellow, blinking
    screen.background = 1;
    print("B", 0);
    screen.foreground = 7;
    screen.background = 0;
    print("s", 0);
    terminal_view off, on;
    terminal_view_of_screen(screen, false, off);
    terminal_view_of_screen(screen, true, on);
    EXPECT_EQ(off.cells[0], 'B');
    EXPECT_EQ(off.cells[1], 0x1E); // the blink bit is applied, not passed on
    EXPECT_EQ(on.cells[0], ' ');
    EXPECT_EQ(on.cells[1], 0x1E); // a blank in the cell's colours
    EXPECT_EQ(on.cells[2], 's');  // steady characters stay
    EXPECT_EQ(off.cells[2], 's');

    // Across a change of phase only the blinking cell is written again.
    terminal_shown shown;
    std::string out;
    // After this draw, shown holds the phase-off picture, which the next draw is compared against.
    terminal_draw(shown, off, out);
    out.clear();
    terminal_draw(shown, on, out);
    terminal_reader reader;
    reader.feed(out);
    // Only cell 1,1 differs between the phases. It is written as a blank on blue, SGR 44.
    EXPECT_EQ(reader.cells_written, 1);
    EXPECT_EQ(reader.cells[0][0].glyph, U' ');
    EXPECT_EQ(reader.cells[0][0].background, 44);
}

TEST(TerminalSizeFits, EightyByTwentyFiveOrMore) {
    EXPECT_TRUE(terminal_size_fits(80, 25));
    EXPECT_TRUE(terminal_size_fits(200, 60));
    EXPECT_TRUE(terminal_size_fits(0, 0)); // not reported
    EXPECT_FALSE(terminal_size_fits(79, 25));
    EXPECT_FALSE(terminal_size_fits(80, 24));
}

TEST(TerminalDrawTooSmall, NoticeFitsTheTerminalAndTheNextDrawIsFull) {
    terminal_shown shown;
    std::string out;
    terminal_draw(shown, pattern(), out);
    out.clear();
    // A 30 by 10 terminal, so the notice must wrap within 30 columns.
    terminal_draw_too_small(shown, 30, 10, out);
    terminal_reader reader;
    reader.feed(out);
    std::string text;
    for (int row = 1; row <= 10; ++row) {
        const std::u32string glyphs = reader.row_glyphs(row);
        // Nothing beyond the terminal's 30 columns.
        for (int column = 30; column < terminal_reader::columns; ++column)
            EXPECT_EQ(glyphs[static_cast<size_t>(column)], U' ') << "row " << row;
        std::string line;
        for (char32_t g : glyphs.substr(0, 30)) line.push_back(static_cast<char>(g));
        // Each row is trimmed of trailing spaces and joined with a single space, so a sentence
        // wrapped over rows can still be found.
        text += line.substr(0, line.find_last_not_of(' ') + 1) + " ";
    }
    EXPECT_NE(text.find("plyconv needs a terminal of at least 80 columns and 25 rows;"), std::string::npos) << text;
    EXPECT_NE(text.find("this one has 30 columns and 10 rows."), std::string::npos) << text;
    // Drawing the notice leaves shown invalid, so the next picture is drawn in full.
    EXPECT_FALSE(shown.valid);

    out.clear();
    terminal_draw(shown, pattern(), out);
    reader.cells_written = 0;
    reader.feed(out);
    EXPECT_EQ(reader.cells_written, terminal_columns * terminal_rows);
}

} // namespace
