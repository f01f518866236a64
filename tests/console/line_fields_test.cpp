// The field rules of typed lines.
#include <gtest/gtest.h>

#include <string>

#include "runtime/console/line_fields.h"

namespace {

// One row of the split table: a typed text, how many targets it is split for, and the split the
// test expects.
struct field_case {
    const char* text;
    // How many fields the line may hold; one more comma than this makes the line refused.
    int32_t targets;
    bool acceptable;
    int32_t field_number; // of the last field present (when acceptable)
    const char* field;    // its bytes (when acceptable)
};

// Commas separate fields, and more fields than targets is refused. A quote as a field's first byte
// encloses it, so commas and spaces inside belong to the field. After a closing quote only a comma
// may follow. A quote that is never closed takes the rest of the text. A quote anywhere else is an
// ordinary byte.
const field_case field_cases[] = {
    {"", 1, true, 1, ""},
    {"abc", 1, true, 1, "abc"},
    {" lead and trail ", 1, true, 1, " lead and trail "},
    {"a,b", 1, false, 0, ""},
    {",", 1, false, 0, ""},
    {"a,b", 2, true, 2, "b"},
    {"a,", 2, true, 2, ""},
    {"a,b,c", 2, false, 0, ""},
    {"\"my file.ply\"", 1, true, 1, "my file.ply"},
    {"\"a,b\"", 1, true, 1, "a,b"},
    {"\"ab\"c", 1, false, 0, ""},
    {"\"ab\" ", 1, false, 0, ""},
    {"\"ab", 1, true, 1, "ab"},     // never closed: the rest
    {"\"ab,cd", 1, true, 1, "ab,cd"},
    {"\"", 1, true, 1, ""},
    {"\"\"", 1, true, 1, ""},
    {"x\"y\"", 1, true, 1, "x\"y\""}, // not first: ordinary bytes
    {" \"a\"", 1, true, 1, " \"a\""},
    {"\"a\",b", 2, true, 2, "b"},
    {"\"a\",", 1, false, 0, ""},
    {"a,\"b,c\"", 2, true, 2, "b,c"},
};

TEST(line_fields, SplitByCommasAndQuotes) {
    for (const field_case& c : field_cases) {
        SCOPED_TRACE(std::string("text [") + c.text + "], targets " + std::to_string(c.targets));
        const std::string text = c.text;
        // The splitter works on raw bytes and a 32-bit length, so the std::string is viewed as
        // uint8_t without copying.
        const line_field_split split = line_fields_split(reinterpret_cast<const uint8_t*>(text.data()),
                                                         static_cast<int32_t>(text.size()), c.targets);
        EXPECT_EQ(split.acceptable, c.acceptable);
        // A refused split has no position worth checking, so only accepted texts go on to compare
        // the field.
        if (!c.acceptable || !split.acceptable) continue;
        EXPECT_EQ(split.field_number, c.field_number);
        // start and length index into the text and leave the quotes out: "\"a,b\"" with one target
        // gives start 1 and length 3, which is "a,b".
        EXPECT_EQ(text.substr(static_cast<size_t>(split.start), static_cast<size_t>(split.length)), c.field);
    }
}

} // namespace
