// Bytes made text: the causes shown and cut, names in JSON given back
// exactly, the kind of a file that is not PLY.
#include <gtest/gtest.h>

#include <string>

#include "frontends/batch/batch_text.h"

namespace {

struct cause_case {
    const char* name;
    std::string bytes;
    std::string shown;
};

// Printable bytes, the backslash included, are kept as they are; every other byte is written as a
// backslash, x and two lowercase hex digits. The shown text is cut at 200 bytes and "..." added,
// and an escape is never split: 198 bytes plus a four-byte escape would reach 202, so the escape
// is left out whole.
const cause_case cause_cases[] = {
    {"PrintableAsItIs", "CAN NOT PROCESS FILE: a \\ b", "CAN NOT PROCESS FILE: a \\ b"},
    {"ControlAndHighBytes", std::string("a\x1b[2J\x00\x7f\xff z", 10), "a\\x1b[2J\\x00\\x7f\\xff z"},
    {"CutAt200", std::string(250, 'c'), std::string(200, 'c') + "..."},
    {"ExactlyTwoHundredIsNotCut", std::string(200, 'c'), std::string(200, 'c')},
    // An escape that would cross the 200th byte is left out whole.
    {"NeverCutInsideAnEscape", std::string(198, 'c') + "\x01", std::string(198, 'c') + "..."},
};

class BatchTextCause : public testing::TestWithParam<cause_case> {};

TEST_P(BatchTextCause, ShowsEveryByteAsTextAndCutsAt200) {
    EXPECT_EQ(batch_text_cause(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchTextCause, testing::ValuesIn(cause_cases),
                         [](const testing::TestParamInfo<cause_case>& info) { return std::string(info.param.name); });

struct json_case {
    const char* name;
    std::string bytes;
    std::string json;
};

const json_case json_cases[] = {
    {"Plain", "knot.ply", "\"knot.ply\""},
    {"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
    {"ControlBytes", std::string("t\tn\n\x00\x7f", 6), "\"t\\u0009n\\u000a\\u0000\\u007f\""},
    {"ValidUtf8Kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82\""},
    {"LoneByteAsSurrogate", "a\xff" "b", "\"a\\udcffb\""},
    {"CutSequenceAsSurrogates", "x\xe2\x82", "\"x\\udce2\\udc82\""},
    {"OverlongFormAsSurrogates", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
    {"EncodedSurrogateAsSurrogates", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
};

class BatchTextJson : public testing::TestWithParam<json_case> {};

TEST_P(BatchTextJson, IsAStringOfTheBytes) { EXPECT_EQ(batch_text_json(GetParam().bytes), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(Cases, BatchTextJson, testing::ValuesIn(json_cases),
                         [](const testing::TestParamInfo<json_case>& info) { return std::string(info.param.name); });

struct kind_case {
    const char* name;
    std::string head;
    const char* kind;
};

// Some first bytes name a format. Any other head is text when it is printable ASCII, CR, LF and
// tab, or valid UTF-8, and a sequence cut by the end of the head still counts. NUL, escape and
// stray high bytes make it binary data.
const kind_case kind_cases[] = {
    {"Empty", "", "an empty file"},
    {"Gzip", std::string("\x1f\x8b\x08\x00", 4), "gzip data"},
    {"Elf", std::string("\x7f" "ELF\x02\x01\x01\x00", 8), "ELF executable"},
    {"AsciiText", "solid cube\r\n  facet normal 0 0 1\n\tend\n", "text"},
    {"Utf8Text", "Maße \xe2\x80\x94 notes\n", "text"},
    {"Utf8CutByTheEndOfTheHead", "text then \xe2\x82", "text"},
    {"NulIsBinary", std::string("ply\0", 4), "binary data"},
    {"EscapeIsBinary", "\x1b[31mred", "binary data"},
    {"HighBytesAreBinary", "\x80\x81\x82\x83", "binary data"},
};

class BatchTextKind : public testing::TestWithParam<kind_case> {};

TEST_P(BatchTextKind, NamesWhatTheFirstBytesLookLike) {
    const std::string& head = GetParam().head;
    // The function takes a pointer and a length. size() counts the embedded NULs, since these
    // strings were built with explicit lengths.
    EXPECT_EQ(batch_text_file_kind(reinterpret_cast<const uint8_t*>(head.data()), head.size()), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchTextKind, testing::ValuesIn(kind_cases),
                         [](const testing::TestParamInfo<kind_case>& info) { return std::string(info.param.name); });

} // namespace
