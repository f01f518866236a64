// Assignment to variable-length and fixed strings, the storage take-over of
// temporaries, and the life of temporaries across statement ends.
#include <cstring>
#include <string>

#include "strings_test_support.h"

// Every test here runs on strings_fixture, whose mark is the baseline that
// string_temporaries_height() is compared with to show that a test left no temporaries behind.
class string_assign_test : public strings_fixture {};

TEST_F(string_assign_test, FixedStringPadsWithSpacesOrCuts) {
    // The first 50 bytes are 'a' and the last 50 are 'b', so cutting to 80 keeps 50 'a' and 30 'b'
    // and shows that bytes are dropped from the right.
    const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
    struct fixed_case {
        const char* what;
        std::string source;
        std::string expected;
    };
    // Each case fills an 80-byte fixed string. A shorter source is padded with spaces: "abc" gives
    // 3 bytes and 77 spaces. A longer source keeps only its first 80 bytes. A zero byte counts as
    // content, not as an end.
    const fixed_case cases[] = {
        {"short", "abc", "abc" + std::string(77, ' ')},
        {"empty", "", std::string(80, ' ')},
        {"exact", std::string(80, 'z'), std::string(80, 'z')},
        {"long", hundred, hundred.substr(0, 80)},
        {"zero bytes kept", std::string("a\0b", 3), std::string("a\0b", 3) + std::string(77, ' ')},
    };
    for (const fixed_case& c : cases) {
        SCOPED_TRACE(c.what);
        fixed_string<80> f;
        // string_assign returns its destination, so the result must be the fixed string itself;
        // the length check after it shows the fixed length never follows the source.
        EXPECT_EQ(string_assign(f.str(), literal(c.source)), f.str());
        EXPECT_EQ(f.value.length, 80);
        EXPECT_EQ(bytes_of(f.str()), c.expected);
    }
}

TEST_F(string_assign_test, FixedStringOverwritesEarlierContent) {
    fixed_string<6> f;
    string_assign(f.str(), literal("abcdef"));
    // The shorter second assignment must pad over all six earlier bytes, giving "xy" and four
    // spaces rather than "xycdef".
    string_assign(f.str(), literal("xy"));
    EXPECT_EQ(bytes_of(f.str()), "xy    ");
    // A writable temporary is copied into the fixed storage, not taken over.
    string_assign(f.str(), string_concat(literal("12"), literal("34567")));
    // The seven-byte concatenation is cut to the six fixed bytes, and bytes still pointing at
    // storage shows the temporary's buffer was not taken over.
    EXPECT_EQ(bytes_of(f.str()), "123456");
    EXPECT_EQ(f.value.bytes, f.storage);
}

// Before any assignment the storage holds zeros, not spaces; trims remove only 0x20, so both trims
// hand back the operand itself and leave the zeros in place.
TEST_F(string_assign_test, UnassignedFixedStringHoldsZerosAndTrimsToItself) {
    fixed_string<80> f;
    EXPECT_EQ(bytes_of(f.str()), std::string(80, '\0'));
    EXPECT_EQ(string_trim_left(f.str()), f.str());
    EXPECT_EQ(string_trim_right(f.str()), f.str());
    EXPECT_EQ(bytes_of(f.str()), std::string(80, '\0'));
}

TEST_F(string_assign_test, FixedStringCopiedToVariableKeepsTrailingSpaces) {
    fixed_string<80> f;
    string_assign(f.str(), literal("abc"));
    byte_string v;
    string_assign(&v, f.str());
    EXPECT_EQ(v.length, 80);
    EXPECT_EQ(bytes_of(&v), "abc" + std::string(77, ' '));
    // The variable gets its own copy of all 80 bytes, padding included, rather than sharing the
    // fixed storage.
    EXPECT_NE(v.bytes, f.storage);
    // Trimming the variable yields "abc" as a new result, while v keeps all 80 bytes, as the next
    // check shows.
    EXPECT_EQ(bytes_of(string_trim_left(string_trim_right(&v))), "abc");
    EXPECT_EQ(bytes_of(&v), "abc" + std::string(77, ' '));
    string_release(&v);
}

TEST_F(string_assign_test, FixedStringComparesWithAllItsBytes) {
    fixed_string<5> f;
    string_assign(f.str(), literal("abc"));
    // Comparison uses all five fixed bytes, so the padded "abc  " differs from "abc" and equals
    // "abc  "; true is -1 and false is 0.
    EXPECT_EQ(string_equal(f.str(), literal("abc")), 0);
    EXPECT_EQ(string_not_equal(f.str(), literal("abc")), -1);
    EXPECT_EQ(string_equal(f.str(), literal("abc  ")), -1);
    EXPECT_EQ(string_not_equal(f.str(), literal("abc  ")), 0);
}

TEST_F(string_assign_test, BoundFixedStringsUseCallerStorage) {
    uint8_t storage[4] = {'w', 'x', 'y', 'z'};
    // fixed_string_bind wraps the caller's array; the last argument sets the temporary flag, false
    // here, so f is not a temporary.
    byte_string* f = fixed_string_bind(storage, 4, false);
    EXPECT_TRUE(f->fixed);
    EXPECT_FALSE(f->temporary);
    string_assign(f, literal("ab"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(storage), 4), "ab  ");

    // A bound temporary is copied from and released; the storage stays.
    byte_string v;
    // Binding the first three bytes as a temporary: assignment copies "ab " and releases the
    // temporary, as the height check shows, while the caller's array keeps its bytes.
    string_assign(&v, fixed_string_bind(storage, 3, true));
    EXPECT_EQ(bytes_of(&v), "ab ");
    EXPECT_EQ(string_temporaries_height(), mark);
    // Releasing a bound fixed string leaves the caller's bytes as they were.
    string_release(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(storage), 4), "ab  ");
    string_release(&v);
}

TEST_F(string_assign_test, VariableTakesOverWritableTemporary) {
    byte_string v;
    byte_string* t = string_concat(literal("abc"), literal("def"));
    uint8_t* t_bytes = t->bytes;
    // The concatenation is a writable temporary, so assignment moves its storage into v and takes
    // it off the temporaries list.
    EXPECT_EQ(string_assign(&v, t), &v);
    EXPECT_EQ(v.bytes, t_bytes); // taken over, not copied
    EXPECT_EQ(bytes_of(&v), "abcdef");
    EXPECT_EQ(string_temporaries_height(), mark); // no longer a temporary

    // The statement end and later temporaries must not touch the storage
    // that now belongs to the variable.
    release_statement_temporaries(mark);
    for (int i = 0; i < 8; ++i) string_fill(6, 'x');
    EXPECT_EQ(bytes_of(&v), "abcdef");
    string_release(&v);
}

TEST_F(string_assign_test, VariableCopiesLiteralAndReleasesIt) {
    char text[] = "hello";
    byte_string v;
    // string_from_text makes a read-only temporary over the caller's bytes; assignment copies
    // them, so the later write to text[0] does not show in v.
    string_assign(&v, string_from_text(text));
    EXPECT_NE(v.bytes, reinterpret_cast<uint8_t*>(text));
    EXPECT_EQ(string_temporaries_height(), mark);
    text[0] = 'j';
    EXPECT_EQ(bytes_of(&v), "hello");
    string_release(&v);
}

TEST_F(string_assign_test, VariableCopyCases) {
    byte_string v;
    byte_string w;
    string_assign(&v, literal("abcdef"));
    // The capacity after a six-byte assignment is the baseline for showing that a shorter
    // assignment reuses the storage.
    const int32_t capacity = v.capacity;

    // Shorter content reuses the storage.
    string_assign(&v, literal("xy"));
    EXPECT_EQ(bytes_of(&v), "xy");
    EXPECT_EQ(v.capacity, capacity);

    // A variable source is copied and stays as it was.
    string_assign(&w, &v);
    EXPECT_EQ(bytes_of(&w), "xy");
    EXPECT_NE(w.bytes, v.bytes);
    string_assign(&w, literal("zz"));
    EXPECT_EQ(bytes_of(&v), "xy");

    // Self-assignment and a source inside the destination's own bytes.
    string_assign(&v, &v);
    EXPECT_EQ(bytes_of(&v), "xy");
    string_assign(&v, literal("abcdef"));
    // The source points into v's own bytes, "cde" at offset 2 of "abcdef"; the expected result
    // requires correct copying although source and destination overlap.
    string_assign(&v, string_from_bytes(v.bytes + 2, 3));
    EXPECT_EQ(bytes_of(&v), "cde");

    // Longer content than the storage holds, then empty.
    const std::string long_text(1000, 'q');
    // 1000 bytes exceed the capacity held so far, so the storage has to grow.
    string_assign(&v, literal(long_text));
    EXPECT_EQ(bytes_of(&v), long_text);
    string_assign(&v, literal(""));
    EXPECT_EQ(v.length, 0);

    string_release(&v);
    string_release(&w);
    // After release a variable is empty with a null bytes pointer.
    EXPECT_EQ(w.length, 0);
    EXPECT_EQ(w.bytes, nullptr);
}

TEST_F(string_assign_test, AssignmentWorksWhileAnErrorIsPending) {
    // A pending error code must neither stop assignment nor be changed or cleared by it.
    error_state.error_pending = 53;
    byte_string v;
    fixed_string<3> f;
    string_assign(&v, literal("abc"));
    string_assign(f.str(), literal("x"));
    EXPECT_EQ(bytes_of(&v), "abc");
    EXPECT_EQ(bytes_of(f.str()), "x  ");
    EXPECT_EQ(error_state.error_pending, 53);
    string_release(&v);
}

TEST_F(string_assign_test, StatementEndReleasesOnlyTemporariesAboveTheMark) {
    byte_string v;
    string_assign(&v, literal("kept"));
    // made_before is pushed below inner_mark, so the inner statement end must leave it on the list
    // with its bytes intact.
    byte_string* made_before = string_concat(literal("outer"), literal(" temporary"));
    const int32_t inner_mark = string_temporaries_height();

    string_fill(3, 'a');
    string_concat(literal("b"), literal("c"));
    // string_mid consumes the string_fill temporary; releasing its result early still leaves the
    // other two temporaries above inner_mark, hence the greater-than check.
    byte_string* consumed = string_mid(string_fill(5, 'd'), 2, 2, true);
    string_release(consumed); // released before the statement end
    EXPECT_GT(string_temporaries_height(), inner_mark);

    release_statement_temporaries(inner_mark);
    EXPECT_EQ(string_temporaries_height(), inner_mark);
    EXPECT_TRUE(made_before->temporary);
    // New temporaries may reuse storage freed at the inner statement end; made_before and v still
    // reading their text shows that none of that storage was theirs.
    for (int i = 0; i < 8; ++i) string_fill(16, 'z'); // reuse what was released
    EXPECT_EQ(bytes_of(made_before), "outer temporary");
    EXPECT_EQ(bytes_of(&v), "kept");

    release_statement_temporaries(mark);
    EXPECT_EQ(string_temporaries_height(), mark);
    EXPECT_EQ(bytes_of(&v), "kept");
    string_release(&v);
}

TEST_F(string_assign_test, TemporariesConsumedInALoopDoNotGrowTheList) {
    for (int i = 0; i < 10000; ++i) {
        byte_string* s = string_concat(literal("ab"), literal("cd"));
        // string_upper consumes its writable temporary and string_release frees the result, so
        // 10000 rounds end at the starting height.
        string_release(string_upper(s));
    }
    EXPECT_EQ(string_temporaries_height(), mark);
}

TEST_F(string_assign_test, NewStringsAreVariablesOrTemporariesAsAsked) {
    // The second argument picks the kind: false gives a variable that is not put on the
    // temporaries list, while true pushes exactly one entry.
    byte_string* variable = string_new(5, false);
    EXPECT_EQ(variable->length, 5);
    EXPECT_FALSE(variable->temporary);
    EXPECT_EQ(string_temporaries_height(), mark);
    std::memcpy(variable->bytes, "12345", 5);

    byte_string* temporary = string_new(3, true);
    EXPECT_TRUE(temporary->temporary);
    EXPECT_EQ(string_temporaries_height(), mark + 1);
    // A negative length gives an empty string rather than a failure.
    EXPECT_EQ(string_new(-4, true)->length, 0);

    // Releasing the temporaries must leave the string_new variable, whose bytes were written
    // directly, untouched.
    release_statement_temporaries(mark);
    EXPECT_EQ(bytes_of(variable), "12345");
    string_release(variable);
}

TEST_F(string_assign_test, LiteralsAreReadOnlyTemporariesOverTheirBytes) {
    static const char text[] = "abc\0def";
    // string_from_text points at the caller's bytes and stops at the first zero byte, giving
    // length 3; string_from_bytes takes a count and keeps the zero and what follows. Null text and
    // a negative count both give empty.
    byte_string* s = string_from_text(text);
    EXPECT_EQ(s->bytes, reinterpret_cast<const uint8_t*>(text)); // not copied
    EXPECT_EQ(s->length, 3);
    EXPECT_TRUE(s->read_only);
    EXPECT_TRUE(s->temporary);
    EXPECT_EQ(bytes_of(string_from_bytes(text, 7)), std::string("abc\0def", 7));
    EXPECT_EQ(string_from_text(nullptr)->length, 0);
    EXPECT_EQ(string_from_bytes(text, -2)->length, 0);
}
