// Substrings, trims, case changes, concatenation and runs of one byte: the
// clipping rules byte for byte, on every kind of operand.
#include <cstring>
#include <functional>
#include <string>

#include "strings_test_support.h"

namespace {

// Each derive case is run once for every one of these four kinds of operand.
enum class operand_kind { variable, literal, writable_temporary, fixed_temporary };

constexpr operand_kind all_kinds[] = {operand_kind::variable, operand_kind::literal,
                                      operand_kind::writable_temporary, operand_kind::fixed_temporary};

const char* kind_name(operand_kind kind) {
    switch (kind) {
    case operand_kind::variable: return "variable";
    case operand_kind::literal: return "literal";
    case operand_kind::writable_temporary: return "writable temporary";
    case operand_kind::fixed_temporary: return "fixed temporary";
    }
    return "?";
}

// Makes an operand of one kind holding a text, and keeps what is needed to
// check afterwards that a variable, a literal or a fixed string's storage
// was left untouched.
struct operand_maker {
    byte_string variable;
    std::string text;
    // The fixed temporary's bytes live here, so a case's input must fit in 64 bytes.
    uint8_t fixed_storage[64] = {};

    byte_string* make(operand_kind kind, const std::string& content) {
        text = content;
        switch (kind) {
        // The variable kind holds its own copy of the text, and the variable itself is handed out
        // as the operand.
        case operand_kind::variable: return string_assign(&variable, literal(text));
        case operand_kind::literal: return literal(text);
        case operand_kind::writable_temporary: {
            // A writable temporary from string_new, filled by hand; the copy is skipped for empty
            // text.
            byte_string* s = string_new(static_cast<int32_t>(text.size()), true);
            if (!text.empty()) std::memcpy(s->bytes, text.data(), text.size());
            return s;
        }
        case operand_kind::fixed_temporary:
            if (!text.empty()) std::memcpy(fixed_storage, text.data(), text.size());
            // Bound with temporary set to true, so operations may consume it, while the array
            // keeps the bytes for the later check.
            return fixed_string_bind(fixed_storage, static_cast<int32_t>(text.size()), true);
        }
        return nullptr;
    }

    // The operand's own bytes are as they were made (a temporary operand was
    // consumed, so only what stands behind it can be looked at).
    void expect_source_untouched(operand_kind kind) const {
        if (kind == operand_kind::variable) {
            EXPECT_EQ(bytes_of(&variable), text);
        }
        if (kind == operand_kind::fixed_temporary) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(fixed_storage), text.size()), text);
        }
    }

    // Only the variable kind owns storage the maker must release.
    ~operand_maker() { string_release(&variable); }
};

// One operation, its input, the bytes expected, and whether the result is the operand itself.
struct derive_case {
    const char* what;
    std::function<byte_string*(byte_string*)> operation;
    std::string input;
    std::string expected;
    bool gives_operand_itself; // the whole string, or nothing removed
};

// Positions in mid are 1-based. With a length, a start below 1 still uses up positions: start 0
// with length 3 gives "ab", -1 with 3 gives "a", and 0 with 1 gives "". Start INT32_MIN with
// length INT32_MAX ends at -1 and gives "", so start plus length must not overflow. Without a
// length, a start below 1 gives the whole string. Left and right give "" for counts of zero or
// less, and the operand itself for counts of the length or more.
const derive_case derive_cases[] = {
    // Substring with a length.
    {"mid 3,2", [](byte_string* s) { return string_mid(s, 3, 2, true); }, "abcdef", "cd", false},
    {"mid 0,3", [](byte_string* s) { return string_mid(s, 0, 3, true); }, "abcdef", "ab", false},
    {"mid -1,3", [](byte_string* s) { return string_mid(s, -1, 3, true); }, "abcdef", "a", false},
    {"mid 5,10", [](byte_string* s) { return string_mid(s, 5, 10, true); }, "abcdef", "ef", false},
    {"mid 7,1", [](byte_string* s) { return string_mid(s, 7, 1, true); }, "abcdef", "", false},
    {"mid 6,1", [](byte_string* s) { return string_mid(s, 6, 1, true); }, "abcdef", "f", false},
    {"mid 3,0", [](byte_string* s) { return string_mid(s, 3, 0, true); }, "abcdef", "", false},
    {"mid 3,-4", [](byte_string* s) { return string_mid(s, 3, -4, true); }, "abcdef", "", false},
    {"mid 0,1", [](byte_string* s) { return string_mid(s, 0, 1, true); }, "abcdef", "", false},
    {"mid 1,6", [](byte_string* s) { return string_mid(s, 1, 6, true); }, "abcdef", "abcdef", true},
    {"mid -2,9", [](byte_string* s) { return string_mid(s, -2, 9, true); }, "abcdef", "abcdef", true},
    {"mid 2,max", [](byte_string* s) { return string_mid(s, 2, INT32_MAX, true); }, "abcdef", "bcdef", false},
    {"mid max,max", [](byte_string* s) { return string_mid(s, INT32_MAX, INT32_MAX, true); }, "abcdef", "", false},
    {"mid min,max", [](byte_string* s) { return string_mid(s, INT32_MIN, INT32_MAX, true); }, "abcdef", "", false},
    {"mid min,min", [](byte_string* s) { return string_mid(s, INT32_MIN, INT32_MIN, true); }, "abcdef", "", false},
    // Substring to the end.
    {"mid 3", [](byte_string* s) { return string_mid(s, 3, 0, false); }, "abcdef", "cdef", false},
    {"mid 6", [](byte_string* s) { return string_mid(s, 6, 0, false); }, "abcdef", "f", false},
    {"mid 7", [](byte_string* s) { return string_mid(s, 7, 0, false); }, "abcdef", "", false},
    {"mid 0", [](byte_string* s) { return string_mid(s, 0, 0, false); }, "abcdef", "abcdef", true},
    {"mid min", [](byte_string* s) { return string_mid(s, INT32_MIN, 0, false); }, "abcdef", "abcdef", true},
    {"mid of zero bytes", [](byte_string* s) { return string_mid(s, 2, 2, true); }, std::string("\0\xff\0\x80", 4),
     std::string("\xff\0", 2), false},
    // Left and right.
    {"left 2", [](byte_string* s) { return string_left(s, 2); }, "abcdef", "ab", false},
    {"left 0", [](byte_string* s) { return string_left(s, 0); }, "abcdef", "", false},
    {"left -3", [](byte_string* s) { return string_left(s, -3); }, "abcdef", "", false},
    {"left 6", [](byte_string* s) { return string_left(s, 6); }, "abcdef", "abcdef", true},
    {"left 99", [](byte_string* s) { return string_left(s, 99); }, "abcdef", "abcdef", true},
    {"right 2", [](byte_string* s) { return string_right(s, 2); }, "abcdef", "ef", false},
    {"right 0", [](byte_string* s) { return string_right(s, 0); }, "abcdef", "", false},
    {"right -1", [](byte_string* s) { return string_right(s, -1); }, "abcdef", "", false},
    {"right 7", [](byte_string* s) { return string_right(s, 7); }, "abcdef", "abcdef", true},
    // Trims: only 0x20 is blank.
    {"trim left", [](byte_string* s) { return string_trim_left(s); }, "  ab  ", "ab  ", false},
    {"trim right", [](byte_string* s) { return string_trim_right(s); }, "  ab  ", "  ab", false},
    {"trim left of spaces", [](byte_string* s) { return string_trim_left(s); }, "   ", "", false},
    {"trim right of spaces", [](byte_string* s) { return string_trim_right(s); }, "   ", "", false},
    {"trim left keeps tab", [](byte_string* s) { return string_trim_left(s); }, "\tab", "\tab", true},
    {"trim right keeps cr lf", [](byte_string* s) { return string_trim_right(s); }, "ab\r\n", "ab\r\n", true},
    {"trim left keeps zero", [](byte_string* s) { return string_trim_left(s); }, std::string("\0 a", 3),
     std::string("\0 a", 3), true},
    {"trim right stops at zero", [](byte_string* s) { return string_trim_right(s); }, std::string("a\0  ", 4),
     std::string("a\0", 2), false},
    {"trim left of empty", [](byte_string* s) { return string_trim_left(s); }, "", "", true},
    // Case changes touch only the ASCII letters.
    {"upper", [](byte_string* s) { return string_upper(s); }, "az@[`{AZ\xe1\xc1", "AZ@[`{AZ\xe1\xc1", false},
    {"lower", [](byte_string* s) { return string_lower(s); }, "AZ@[`{az\xc1\xe1", "az@[`{az\xc1\xe1", false},
    {"upper of empty", [](byte_string* s) { return string_upper(s); }, "", "", true},
};

} // namespace

class string_slices : public strings_fixture {};

TEST_F(string_slices, DerivedStringsClipAndKeepVariablesIntact) {
    for (const derive_case& c : derive_cases) {
        for (operand_kind kind : all_kinds) {
            // A fresh maker for each run, so no state carries from one kind or case to the next.
            SCOPED_TRACE(std::string(c.what) + " of " + kind_name(kind));
            operand_maker maker;
            byte_string* s = maker.make(kind, c.input);
            byte_string* result = c.operation(s);
            EXPECT_EQ(bytes_of(result), c.expected);
            // A writable temporary is always changed where it lies and returned, even when bytes
            // are removed; any other kind gives a new temporary unless the whole operand is the
            // result.
            if (c.gives_operand_itself || kind == operand_kind::writable_temporary) {
                // The operand itself, unchanged or (a writable temporary)
                // narrowed where it lies.
                EXPECT_EQ(result, s);
            } else {
                EXPECT_NE(result, s);
                EXPECT_TRUE(result->temporary);
            }
            // For every kind, the variable and the fixed storage must still hold the input, so no
            // operation writes through an operand that is not a writable temporary.
            maker.expect_source_untouched(kind);
            EXPECT_EQ(error_state.error_pending, 0);
        }
    }
}

TEST_F(string_slices, CaseChangeOfLiteralLeavesLiteralBytesAlone) {
    char text[] = "MiXeD";
    // The literal is read-only over the caller's array, so each case change builds a new string
    // and text keeps "MiXeD".
    byte_string* upper = string_upper(string_from_text(text));
    byte_string* lower = string_lower(string_from_text(text));
    EXPECT_EQ(bytes_of(upper), "MIXED");
    EXPECT_EQ(bytes_of(lower), "mixed");
    EXPECT_STREQ(text, "MiXeD");
}

TEST_F(string_slices, InPlaceNarrowingFollowedByFurtherWork) {
    // A writable temporary narrowed twice and then extended keeps the right
    // bytes even though its content no longer starts at its storage.
    byte_string* s = string_concat(literal("  hello world  "), literal("!"));
    // Trimming gives "hello world  !" with its content moved past the start of its storage;
    // positions 7 to 11 then pick "world", and the later concatenation and assignment must read
    // from that shifted start.
    s = string_trim_left(s);
    s = string_mid(s, 7, 5, true);
    EXPECT_EQ(bytes_of(s), "world");
    s = string_concat(s, literal(" again"));
    EXPECT_EQ(bytes_of(s), "world again");
    byte_string variable;
    string_assign(&variable, s);
    EXPECT_EQ(bytes_of(&variable), "world again");
    string_release(&variable);
}

TEST_F(string_slices, ConcatenationJoinsAnyBytes) {
    const std::string a("a\0\xff", 3), b("\x80\0", 2);
    // Zero bytes and high bytes on both sides are carried through unchanged.
    byte_string* joined = string_concat(literal(a), literal(b));
    EXPECT_EQ(bytes_of(joined), a + b);
    EXPECT_TRUE(joined->temporary);
}

TEST_F(string_slices, ConcatenationWithEmptySideReturnsVariableUnreleased) {
    byte_string variable;
    string_assign(&variable, literal("abc"));
    const std::string empty;
    // With one side empty, the other operand itself is returned; here that is the variable, not a
    // copy.
    EXPECT_EQ(string_concat(&variable, literal(empty)), &variable);
    EXPECT_EQ(string_concat(literal(empty), &variable), &variable);

    // The statement end releases only the temporaries; the variable returned
    // as a result keeps its bytes even after new temporaries reuse storage.
    release_statement_temporaries(mark);
    EXPECT_FALSE(variable.temporary);
    // The 40-byte fill may reuse freed storage, yet the variable still reads "abc".
    EXPECT_EQ(bytes_of(string_fill(40, 'x')), std::string(40, 'x'));
    EXPECT_EQ(bytes_of(&variable), "abc");
    string_release(&variable);
}

TEST_F(string_slices, ConcatenationOfTwoEmptyStringsIsEmpty) {
    EXPECT_EQ(bytes_of(string_concat(literal(""), literal(""))), "");
}

TEST_F(string_slices, TextBuiltPieceByPieceKeepsEveryByte) {
    // Long enough to outgrow any storage a temporary starts with.
    std::string expected;
    // Starts from a single zero byte and appends codes 1 to 2999, taken modulo 256. At rounds 700,
    // 1400, 2100 and 2800 the first byte is dropped, so the final length is 2996. expected follows
    // every step.
    byte_string* built = string_from_code(0);
    expected.push_back('\0');
    for (int i = 1; i < 3000; ++i) {
        built = string_concat(built, string_from_code(i % 256));
        expected.push_back(static_cast<char>(i % 256));
        if (i % 700 == 0) {
            built = string_mid(built, 2, 0, false);
            expected.erase(0, 1);
        }
    }
    EXPECT_EQ(bytes_of(built), expected);
}

TEST_F(string_slices, ConcatenationOfATemporaryWithItself) {
    byte_string* s = string_concat(literal("ab"), literal("cd"));
    // The same temporary passed as both operands must still give its bytes twice.
    EXPECT_EQ(bytes_of(string_concat(s, s)), "abcdabcd");
}

TEST_F(string_slices, SpacesAndFillCountNegativeAsZero) {
    struct fill_case {
        int32_t n;
        uint8_t byte;
        std::string expected;
    };
    // Counts below zero give empty, and the fill byte may be zero or 255.
    const fill_case cases[] = {
        {-3, 'x', ""}, {0, 'x', ""}, {3, 'x', "xxx"}, {4, 0, std::string(4, '\0')}, {2, 255, "\xff\xff"},
    };
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(bytes_of(string_fill(c.n, c.byte)), c.expected);
    }
    EXPECT_EQ(bytes_of(string_spaces(-1)), "");
    EXPECT_EQ(bytes_of(string_spaces(5)), "     ");
}

TEST_F(string_slices, OperationsIgnoreAPendingError) {
    // Operations run normally with error 62 pending and leave it as it was.
    error_state.error_pending = 62;
    EXPECT_EQ(bytes_of(string_concat(literal("ab"), literal("cd"))), "abcd");
    EXPECT_EQ(bytes_of(string_mid(literal("abcdef"), 2, 2, true)), "bc");
    EXPECT_EQ(error_state.error_pending, 62);
}
