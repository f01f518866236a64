// Searching, byte codes and comparison, with the error-5 cases and their
// results.
#include <string>

#include "strings_test_support.h"

// Every test runs on strings_fixture, reading its error_state and run_state after each call.
class string_search : public strings_fixture {};

TEST_F(string_search, FindFollowsTheClippingOrder) {
    struct find_case {
        std::string s;
        std::string pattern;
        int32_t start;
        bool has_start;
        int32_t expected;
    };
    // Each case gives the text, the pattern, the start, whether a start is passed, and the 1-based
    // position expected, where 0 means not found. An empty pattern matches at any start from 1 to
    // the length and gives 0 outside that range. For a non-empty pattern, a start below 1 is
    // raised to 1, so -5 and INT32_MIN search from the beginning. Empty text gives 0 even with an
    // empty pattern.
    const find_case cases[] = {
        // Empty pattern.
        {"abc", "", 1, true, 1},
        {"abc", "", 3, true, 3},
        {"abc", "", 4, true, 0},
        {"abc", "", 0, true, 0},  // a start below 1 with an empty pattern
        {"abc", "", -7, true, 0},
        {"abc", "", 0, false, 1}, // no start: 1
        // Empty text.
        {"", "", 1, true, 0},
        {"", "a", 1, false, 0},
        // Ordinary searches.
        {"abcabc", "bc", 0, false, 2},
        {"abcabc", "bc", 3, true, 5},
        {"abcabc", "bc", -5, true, 2},
        {"abcabc", "c", 6, true, 6},
        {"abcabc", "bc", 6, true, 0}, // the pattern no longer fits
        {"abcabc", "abc", 7, true, 0},
        {"abcabc", "x", 1, true, 0},
        {"abc", "abcd", 1, false, 0},
        {"abc", "abc", 1, false, 1},
        {"aaab", "aab", 1, false, 2}, // a partial match does not skip the next start
        {"abc", "b", INT32_MAX, true, 0},
        {"abc", "b", INT32_MIN, true, 2},
        // Any byte, compared unsigned.
        {std::string("a\0b\0c", 5), std::string("\0c", 2), 1, false, 4},
        {"\x7f\x80\xff", "\xff", 1, false, 3},
    };
    for (const find_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.s) + " / " + testing::PrintToString(c.pattern) + " from " +
                     std::to_string(c.start));
        byte_string* s = literal(c.s);
        byte_string* pattern = literal(c.pattern);
        // Without has_start the start value is ignored and the search begins at 1.
        EXPECT_EQ(string_find(c.start, s, pattern, c.has_start), c.expected);
        // Operands are not released by a search.
        EXPECT_TRUE(s->temporary);
        EXPECT_TRUE(pattern->temporary);
    }
    // No start, however far out of range, raises an error in a search.
    EXPECT_EQ(error_state.error_pending, 0);
}

TEST_F(string_search, ByteCodesAndTheirIllegalCalls) {
    struct code_case {
        const char* what;
        int32_t (*operation)(byte_string*);
        int32_t expected;
        int32_t error;
    };
    // The text is 'a', byte 200 and a zero byte; a position outside 1 to 3 returns 0 and leaves
    // error 5 pending.
    const code_case cases[] = {
        {"code at 1", [](byte_string* t) { return string_code_at(t, 1); }, 'a', 0},
        {"code at 2 is unsigned", [](byte_string* t) { return string_code_at(t, 2); }, 200, 0},
        {"code at 3 is a zero byte", [](byte_string* t) { return string_code_at(t, 3); }, 0, 0},
        {"code at 0", [](byte_string* t) { return string_code_at(t, 0); }, 0, 5},
        {"code at 4", [](byte_string* t) { return string_code_at(t, 4); }, 0, 5},
        {"code at -1", [](byte_string* t) { return string_code_at(t, -1); }, 0, 5},
        {"first code", [](byte_string* t) { return string_first_code(t); }, 'a', 0},
    };
    // \xc8 is stored in a signed char but must be read back as 200.
    const std::string bytes("a\xc8\0", 3);
    byte_string* s = literal(bytes);
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no error pending, so the error seen is that case's own.
        clear_runtime_error();
        EXPECT_EQ(c.operation(s), c.expected);
        EXPECT_EQ(error_state.error_pending, c.error);
    }
    EXPECT_TRUE(s->temporary); // look-ups release nothing

    clear_runtime_error();
    byte_string* empty = literal("");
    // The first code of empty text returns 0, sets error 5 and raises the pending event, without
    // releasing the operand.
    EXPECT_EQ(string_first_code(empty), 0);
    EXPECT_EQ(error_state.error_pending, 5);
    EXPECT_EQ(run_state.event_pending.load(), 1);
    EXPECT_TRUE(empty->temporary);
}

TEST_F(string_search, FromCodeGivesOneByteOrIllegalCall) {
    struct from_code_case {
        int32_t code;
        std::string expected;
        int32_t error;
    };
    // Codes 0 to 255 give one byte, zero included; anything else gives an empty temporary and
    // error 5.
    const from_code_case cases[] = {
        {0, std::string(1, '\0'), 0}, {65, "A", 0}, {255, "\xff", 0},
        {-1, "", 5},                  {256, "", 5}, {INT32_MIN, "", 5},
    };
    for (const from_code_case& c : cases) {
        SCOPED_TRACE(c.code);
        clear_runtime_error();
        byte_string* s = string_from_code(c.code);
        EXPECT_EQ(bytes_of(s), c.expected);
        EXPECT_TRUE(s->temporary);
        EXPECT_EQ(error_state.error_pending, c.error);
    }
}

TEST_F(string_search, FirstErrorOfAStatementWins) {
    error_state.error_pending = 62;
    // Code 300 would raise error 5, but the error already pending (62) is kept; the result is
    // still empty.
    byte_string* s = string_from_code(300);
    EXPECT_EQ(bytes_of(s), "");
    EXPECT_EQ(error_state.error_pending, 62);
}

TEST_F(string_search, EqualityIsSameLengthAndSameBytes) {
    struct equal_case {
        std::string a;
        std::string b;
        int32_t equal;
    };
    // Strings are equal only when the length and every byte match, so a trailing space, letter
    // case and zero bytes all count. Results are -1 for true and 0 for false, and string_not_equal
    // always gives the other one.
    const equal_case cases[] = {
        {"a", "a ", 0},
        {"", "", -1},
        {"abc", "abc", -1},
        {"abc", "abd", 0},
        {"abc", "ab", 0},
        {std::string("a\0", 2), std::string("a\0", 2), -1},
        {std::string("a\0b", 3), std::string("a\0c", 3), 0},
        {"\x80", "\x7f", 0},
        {"ABC", "abc", 0},
    };
    for (const equal_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " vs " + testing::PrintToString(c.b));
        byte_string* a = literal(c.a);
        byte_string* b = literal(c.b);
        EXPECT_EQ(string_equal(a, b), c.equal);
        EXPECT_EQ(string_not_equal(a, b), c.equal == -1 ? 0 : -1);
        EXPECT_TRUE(a->temporary);
        EXPECT_TRUE(b->temporary);
    }
}
