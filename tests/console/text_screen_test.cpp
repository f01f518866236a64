// The text screen model: printing, wrap, the held cursor, control codes,
// scrolling of the print view, views, clearing and scratch pages.
#include <chrono>
#include <string>
#include <vector>

#include "console_test_support.h"

namespace {

using text_screen_test = console_test;

// The screen is 25 rows of 80 cells. Attribute 7 is light grey on black. The print view leaves row
// 25 out, so scrolling never reaches it.
TEST_F(text_screen_test, StartsBlankInLightGreyOnBlackWithViewOfRows1To24) {
    for (int32_t row = 1; row <= 25; ++row) {
        for (int32_t column = 1; column <= 80; ++column) {
            ASSERT_EQ(cell_character(screen, column, row), 32);
            ASSERT_EQ(cell_attribute(screen, column, row), 7);
        }
    }
    EXPECT_EQ(screen.view_top, 1);
    EXPECT_EQ(screen.view_bottom, 24);
    EXPECT_EQ(cursor_of(), (cursor_at{1, 1}));
    EXPECT_EQ(screen.palette[7], 0xFFAAAAAAu);
    EXPECT_EQ(screen.palette[9], 0xFF5555FFu);
}

// A full row holds the cursor in column 80 instead of moving it to row 2. The line end then only
// moves it down once, so no blank row appears, whether it comes in the same call or later.
TEST_F(text_screen_test, EightyCharactersAndALineEndMakeOneRow) {
    const std::string line(80, 'a');
    struct split {
        const char* name;
        bool line_end_in_same_call;
    };
    for (const split& way : {split{"line end in a following empty print", false}, split{"same call", true}}) {
        SCOPED_TRACE(way.name);
        console_reset();
        if (way.line_end_in_same_call) {
            print(line, 1);
        } else {
            print(line, 0);
            EXPECT_EQ(cursor_of(), (cursor_at{80, 1}));
            EXPECT_EQ(screen.holding, 1);
            print("", 1);
        }
        print("next", 1);
        EXPECT_EQ(row_text(1), line);
        EXPECT_EQ(row_text(2), "next");
        EXPECT_EQ(cursor_of(), (cursor_at{1, 3}));
    }
}

// The 81st byte ends the hold and lands in column 1 of row 2, leaving the cursor in column 2.
TEST_F(text_screen_test, EightyFirstCharacterWrapsToColumn1OfTheNextRow) {
    print(std::string(80, 'a') + "b", 0);
    EXPECT_EQ(row_text(1), std::string(80, 'a'));
    EXPECT_EQ(row_text(2), "b");
    EXPECT_EQ(cursor_of(), (cursor_at{2, 2}));
    EXPECT_EQ(screen.holding, 0);
}

// An empty print without a line end keeps the hold. "x" first moves to row 2, so the 80th cell
// keeps its 'a'.
TEST_F(text_screen_test, HeldCursorMovesOnOnlyWhenSomethingFollows) {
    print(std::string(80, 'a'), 0);
    print("", 0); // nothing to print, no line end: nothing changes
    EXPECT_EQ(cursor_of(), (cursor_at{80, 1}));
    EXPECT_EQ(screen.holding, 1);
    print("x", 0);
    EXPECT_EQ(row_text(1), std::string(80, 'a')); // column 80 not overwritten
    EXPECT_EQ(row_text(2), "x");
    EXPECT_EQ(cursor_of(), (cursor_at{2, 2}));
    EXPECT_EQ(screen.holding, 0);
}

TEST_F(text_screen_test, PrintingPastRow24ScrollsRows1To24AndLeavesRow25) {
    screen_set_view(25, 25);
    print("status row", 0);
    screen_set_view(1, 24);
    for (int32_t i = 1; i <= 25; ++i) print("line " + std::to_string(i), 1);
    // 25 lines in a 24-row view: two scrolls (after lines 24 and 25).
    EXPECT_EQ(row_text(1), "line 3");
    EXPECT_EQ(row_text(23), "line 25");
    EXPECT_EQ(row_text(24), "");
    EXPECT_EQ(row_text(25), "status row");
    EXPECT_EQ(cursor_of(), (cursor_at{1, 24}));
}

// In view 3-5, "a", "b" and "c" fill rows 3 to 5, and the line end after "c" scrolls "a" out. The
// new bottom row is blanked with background times 16 plus foreground: 1*16+14 = 0x1E.
TEST_F(text_screen_test, ScrollingBlanksTheBottomRowInTheCurrentColours) {
    screen_set_view(3, 5);
    screen.foreground = 14;
    screen.background = 1;
    print("a", 1);
    print("b", 1);
    print("c", 1);
    print("d", 0); // the line end after c scrolled: d lands on row 5
    EXPECT_EQ(row_text(3), "b");
    EXPECT_EQ(row_text(4), "c");
    EXPECT_EQ(row_text(5), "d");
    EXPECT_EQ(cell_attribute(screen, 2, 5), 0x1E); // blank filled as 14 on 1
    EXPECT_EQ(cell_attribute(screen, 2, 6), 7);    // below the view: untouched
}

// A new line is started when column + length - 1 exceeds 80. This does not happen at column 1,
// where the item wraps anyway, or while the cursor is held, where it moves on by itself.
TEST_F(text_screen_test, MakeFitStartsANewLineOnlyWhenTheItemWouldNotFit) {
    struct fit_case {
        int32_t column;
        int32_t length;
        bool holding;
        bool new_line;
    };
    const fit_case cases[] = {
        {60, 30, false, true},  // 60 + 30 - 1 = 89 > 80
        {51, 30, false, false}, // 51 + 30 - 1 = 80 fits
        {52, 30, false, true},
        {1, 100, false, false}, // at column 1 the item just wraps as it prints
        {80, 5, true, false},   // the held cursor moves on by itself
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column) + ", length " + std::to_string(c.length));
        console_reset();
        screen.cursor_column = static_cast<int16_t>(c.column);
        screen.cursor_row = 3;
        screen.holding = c.holding ? 1 : 0;
        const std::string item(static_cast<size_t>(c.length), 'x');
        // The byte_string points straight at the item's bytes; only its length matters to the fit
        // check.
        byte_string text{.bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(item.data())), .length = c.length};
        screen_make_fit(&text);
        EXPECT_EQ(cursor_of(), c.new_line ? (cursor_at{1, 4}) : (cursor_at{c.column, 3}));
    }
}

// A tab fills spaces up to the next column of the form 8k+1. From 70 that is 73, three spaces.
TEST_F(text_screen_test, TabMovesToTheNextMultipleOf8PlusOne) {
    struct tab_case {
        int32_t column;
        cursor_at after;
        int32_t spaces;
    };
    const tab_case cases[] = {
        {1, {9, 1}, 8},
        {8, {9, 1}, 1},
        {9, {17, 1}, 8},
        {70, {73, 1}, 3},
    };
    for (const tab_case& c : cases) {
        SCOPED_TRACE("tab at column " + std::to_string(c.column));
        console_reset();
        // Row 1 is filled with '#' so that the spaces the tab writes show, and so that the cell
        // just after them can be checked to still hold '#'.
        for (int32_t column = 1; column <= 80; ++column) print("#", 0);
        screen.cursor_column = static_cast<int16_t>(c.column);
        screen.cursor_row = 1;
        // Printing 80 bytes left the cursor held; the hold is dropped so the tab starts from the
        // set column.
        screen.holding = 0;
        print("\t", 0);
        EXPECT_EQ(cursor_of(), c.after);
        const std::string row = row_text(1);
        EXPECT_EQ(row.substr(static_cast<size_t>(c.column - 1), static_cast<size_t>(c.spaces)),
                  std::string(static_cast<size_t>(c.spaces), ' '));
        EXPECT_EQ(row[static_cast<size_t>(c.column - 1 + c.spaces)], '#');
    }
}

// From 75 the next tab stop would be 81, past the row. The tab fills 75-80 and then acts like a
// character reaching column 81: held in column 80 if nothing follows, wrapped if more follows.
TEST_F(text_screen_test, TabReachingColumn81WrapsLikeACharacter) {
    screen.cursor_column = 75;
    print("\t", 0); // last byte, no line end: held in column 80
    EXPECT_EQ(cursor_of(), (cursor_at{80, 1}));
    EXPECT_EQ(screen.holding, 1);
    console_reset();
    screen.cursor_column = 75;
    print("\tx", 0); // more follows: wraps
    EXPECT_EQ(row_text(2), "x");
}

// Each script is printed from a fresh screen with no line end. 29 from column 1 goes back to
// column 80 of the row above. 30 stops at the view's top. 8 and 27 are stored as glyphs rather
// than acted on.
TEST_F(text_screen_test, ControlCodesMoveTheCursorAndStoreNothing) {
    struct script {
        const char* name;
        std::string text;
        std::vector<std::string> rows; // rows 1.. expected
        cursor_at cursor;
    };
    const std::vector<script> scripts = {
        {"13 and 10 start new lines", "ab\rcd\nef", {"ab", "cd", "ef"}, {3, 3}},
        {"11 goes to column 1 of the view's top", "ab\rcd\x0bX", {"Xb", "cd"}, {2, 1}},
        {"12 clears", "ab\rcd\x0cX", {"X", ""}, {2, 1}},
        {"28 moves right over a cell", "a\x1c" "b", {"a b"}, {4, 1}},
        {"29 moves left", "ab\x1d" "c", {"ac"}, {3, 1}},
        {"29 at column 1 of row 2 goes to column 80 of row 1", "\r\x1dZ", {std::string(79, ' ') + "Z"}, {80, 1}},
        {"30 moves up inside the view", "\rab\x1e" "c", {"  c", "ab"}, {4, 1}},
        {"30 on the view's top row does nothing", "a\x1e" "b", {"ab"}, {3, 1}},
        {"31 moves down", "a\x1f" "b", {"a", " b"}, {3, 2}},
        {"8 and 27 are glyphs", "a\x08\x1b" "b", {"a\x08\x1b" "b"}, {5, 1}},
    };
    for (const script& s : scripts) {
        SCOPED_TRACE(s.name);
        console_reset();
        print(s.text, 0);
        // Only the listed rows are compared; rows after them are not checked.
        for (size_t i = 0; i < s.rows.size(); ++i) EXPECT_EQ(row_text(static_cast<int32_t>(i + 1)), s.rows[i]) << "row " << i + 1;
        EXPECT_EQ(cursor_of(), s.cursor);
    }
}

// 28 at the very last cell of the view neither wraps nor scrolls. On an earlier row it goes on to
// column 1 of the next row.
TEST_F(text_screen_test, CursorRightAtTheEndOfTheViewsLastRowDoesNothing) {
    screen_set_view(1, 2);
    screen.cursor_column = 80;
    screen.cursor_row = 2;
    print("\x1c", 0);
    EXPECT_EQ(cursor_of(), (cursor_at{80, 2}));
    screen.cursor_row = 1;
    print("\x1c", 0); // on an earlier row it goes round to the next row
    EXPECT_EQ(cursor_of(), (cursor_at{1, 2}));
}

// The steady clock measures the pause, so changes to the wall clock cannot shorten it. The bell
// writes no cell, so "b" lands in column 2.
TEST_F(text_screen_test, BellPausesAQuarterSecondAndLeavesNoMark) {
    const auto start = std::chrono::steady_clock::now();
    print("a\x07" "b", 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(screen_bell_pause_ms));
    EXPECT_EQ(row_text(1), "ab");
    EXPECT_EQ(cursor_of(), (cursor_at{3, 1}));
}

// Setting the view to row 25 puts the cursor there. An empty line in a one-row view scrolls that
// row blank, and row 1 outside the view is untouched. The 25-byte prompt then ends with the cursor
// in column 26.
TEST_F(text_screen_test, EndPromptViewOnRow25ClearsItWithAnEmptyLine) {
    print(std::string(80, 'x'), 1); // row 1
    screen_set_view(25, 25);
    print("old prompt", 0);
    screen_set_view(25, 25);
    print("", 1);
    EXPECT_EQ(row_text(25), "");
    EXPECT_EQ(cursor_of(), (cursor_at{1, 25}));
    EXPECT_EQ(row_text(1), std::string(80, 'x'));
    print("Press any key to continue", 0);
    EXPECT_EQ(row_text(25), "Press any key to continue");
    EXPECT_EQ(cursor_of(), (cursor_at{26, 25}));
}

// The four views cover a top of 0, a top above the bottom, a bottom past 25, and a negative top.
// Each raises error 5 and leaves the view and cursor as they were.
TEST_F(text_screen_test, InvalidViewRaisesError5AndChangesNothing) {
    const cursor_at before{7, 3};
    struct view {
        int32_t top, bottom;
    };
    for (const view v : {view{0, 5}, view{6, 5}, view{1, 26}, view{-1, 3}}) {
        SCOPED_TRACE(std::to_string(v.top) + ", " + std::to_string(v.bottom));
        console_reset();
        screen.cursor_column = static_cast<int16_t>(before.column);
        screen.cursor_row = static_cast<int16_t>(before.row);
        screen_set_view(v.top, v.bottom);
        EXPECT_EQ(error_state.error_pending, 5);
        EXPECT_EQ(screen.view_top, 1);
        EXPECT_EQ(screen.view_bottom, 24);
        EXPECT_EQ(cursor_of(), before);
    }
}

// Setting a view moves the cursor to column 1 of its top and drops the hold left by the 80-byte
// print. Resetting gives the full 25 rows.
TEST_F(text_screen_test, SetAndResetViewPutTheCursorAtTheTopAndReleaseAHeldCursor) {
    print(std::string(80, 'a'), 0);
    screen_set_view(5, 10);
    EXPECT_EQ(cursor_of(), (cursor_at{1, 5}));
    EXPECT_EQ(screen.holding, 0);
    screen_reset_view();
    EXPECT_EQ(screen.view_top, 1);
    EXPECT_EQ(screen.view_bottom, 25);
    EXPECT_EQ(cursor_of(), (cursor_at{1, 1}));
}

// Clearing blanks only the view, rows 3-5, and row 25; rows 2 and 6 keep their text. Foreground 20
// is 16+4, which gives blink 0x80 and colour 4, and background 2 gives 0x20. The cursor goes to
// the view's top.
TEST_F(text_screen_test, ClearBlanksTheViewAndTheLastRowInTheCurrentColours) {
    for (int32_t row = 1; row <= 24; ++row) print("text", 1);
    screen_set_view(25, 25);
    print("bottom", 0);
    screen_set_view(3, 5);
    screen.foreground = 20; // colour 4, blinking
    screen.background = 2;
    screen_clear();
    EXPECT_EQ(row_text(2), "text");
    EXPECT_EQ(row_text(3), "");
    EXPECT_EQ(row_text(5), "");
    EXPECT_EQ(row_text(6), "text");
    EXPECT_EQ(row_text(25), "");
    EXPECT_EQ(cell_attribute(screen, 1, 4), 0x80 | 0x20 | 4);
    EXPECT_EQ(cell_attribute(screen, 1, 25), 0x80 | 0x20 | 4);
    EXPECT_EQ(cursor_of(), (cursor_at{1, 3}));
}

// Foreground 30 is 16+14: blink 0x80, background 5 as 0x50, and colour 14.
TEST_F(text_screen_test, PrintedCharactersTakeTheAttributeOfTheCurrentColours) {
    screen.foreground = 30; // 14 blinking
    screen.background = 5;
    print("a", 0);
    EXPECT_EQ(cell_attribute(screen, 1, 1), 0x80 | 0x50 | 14);
}

// The page is taken before the error so that the refused free can be checked afterwards. It is
// freed for real once the error is cleared.
TEST_F(text_screen_test, OperationsDoNothingWhileAnErrorIsPending) {
    const int32_t page = screen_snapshot();
    error_state.error_pending = 62;
    print("abc", 1);
    screen_set_view(3, 4);
    screen_clear();
    EXPECT_EQ(screen_snapshot(), 0);
    screen_free(page);
    error_state.error_pending = 0;
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(cursor_of(), (cursor_at{1, 1}));
    EXPECT_EQ(screen.view_top, 1);
    EXPECT_NE(screen_page(page), nullptr); // not freed
    screen_free(page);
}

// A snapshot numbers its page from 1 upward and copies both cells and cursor.
TEST_F(text_screen_test, ScratchPagesCopyCellsAndLeaveTheScreenAlone) {
    print("hello", 0);
    const int32_t copy = screen_snapshot();
    ASSERT_GT(copy, 0);
    text_screen* page = screen_page(copy);
    EXPECT_EQ(row_text(1, *page), "hello");
    EXPECT_EQ(cursor_of(*page), (cursor_at{6, 1}));

    // The text points at a string literal, so it is marked read-only.
    byte_string more{.bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(" world")), .length = 6, .read_only = true};
    // Printing to a scratch page moves only that page's cursor and cells; the screen keeps
    // "hello".
    screen_print_page(copy, &more, 0);
    EXPECT_EQ(row_text(1, *page), "hello world");
    EXPECT_EQ(row_text(1), "hello");
    EXPECT_EQ(cursor_of(), (cursor_at{6, 1}));

    // Page 0 is the screen itself. Copying to it takes cells only, so the screen's cursor stays at
    // column 6.
    screen_copy(copy, 0);
    EXPECT_EQ(row_text(1), "hello world");
    EXPECT_EQ(cursor_of(), (cursor_at{6, 1})); // cells only, not the cursor

    screen_copy(copy, copy); // onto itself: nothing
    EXPECT_EQ(error_state.error_pending, 0);
    screen_free(copy);
    EXPECT_EQ(screen_page(copy), nullptr);
}

// Changing the page's row count makes the two sizes differ. The rows are restored before the free
// so the page is released as it was made.
TEST_F(text_screen_test, CopyBetweenPagesOfDifferentSizeRaisesError5) {
    const int32_t copy = screen_snapshot();
    screen_page(copy)->rows = 24; // a page of another size
    screen_copy(copy, 0);
    EXPECT_EQ(error_state.error_pending, 5);
    error_state.error_pending = 0;
    screen_page(copy)->rows = 25;
    screen_copy(copy, 99); // no such page
    EXPECT_EQ(error_state.error_pending, 5);
    error_state.error_pending = 0;
    screen_free(copy);
}

// Each entry keeps the row number and the row's text at the moment the hook ran.
std::vector<std::pair<int32_t, std::string>> rows_done;

void record_row_done(int32_t row) { rows_done.emplace_back(row, row_text(row)); }

// In a two-row view, leaving row 2 reports "two" before the scroll moves it up. The 81st 'x'
// leaves a full row 2 and reports it too. The scratch page print adds nothing, so exactly three
// entries are expected.
TEST_F(text_screen_test, RowDoneHookSeesTheRowBeingLeftBeforeScrolling) {
    rows_done.clear();
    screen_set_row_done_hook(record_row_done);
    screen_set_view(1, 2);
    print("one", 1);
    print("two", 1); // leaving row 2 scrolls the view
    print(std::string(81, 'x'), 0);
    const int32_t copy = screen_snapshot();
    byte_string line{.bytes = reinterpret_cast<uint8_t*>(const_cast<char*>("z")), .length = 1, .read_only = true};
    screen_print_page(copy, &line, 1); // a scratch page never reports rows
    screen_free(copy);
    screen_set_row_done_hook(nullptr);

    const std::vector<std::pair<int32_t, std::string>> expected = {
        {1, "one"}, {2, "two"}, {2, std::string(80, 'x')}};
    EXPECT_EQ(rows_done, expected);
}

} // namespace
