// Bytes of the file echoed on standard output by a batch run: a control
// byte shows as the console shows it, its code page 437 glyph in UTF-8,
// never as itself, so that a crafted file cannot drive the terminal.
#include <gtest/gtest.h>

#include "batch_runner.h"
#include "expected_output.h"
#include "ply_fixture.h"

namespace {

struct echo_case {
    const char* name;
    std::string format_line; // line 2 of the header
    std::string row;         // the row that echoes it
};

const echo_case echo_cases[] = {
    // A colour and a window title set with escape sequences (the bell that
    // ends the title is left out of the echo).
    {"EscapeSequences", "format \x1b[31mred\x1b]0;title\a 1.0", "format \u2190[31mred\u2190]0;title 1.0"},
    {"DeleteAndSmileys", std::string("format \x7f\x01\x02 1.0"), "format \u2302\u263a\u263b 1.0"},
    {"ArrowsAndMore", std::string("format \x1a\x18\x19\x1b\x08\x0e 1.0"), "format \u2192\u2191\u2193\u2190\u25d8\u266b 1.0"},
    {"NulByte", std::string("format a\0b 1.0", 14), "format a b 1.0"},
};

class BatchEcho : public testing::TestWithParam<echo_case> {};

TEST_P(BatchEcho, ControlBytesShowAsTheirGlyphs) {
    const echo_case& c = GetParam();
    temp_folder folder;
    folder.write("in.ply", ply_lines({"ply", c.format_line, "comment", "element vertex 3", "element face 1",
                                      "end_header"}));

    const batch_result run = run_batch(folder, "in.ply", "out");

    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out, rows_text(dialogue_rows("in.ply", "out"),
                                 {"This program only reads little endian binary 'ply' files", "This file is of type:",
                                  c.row, "VERTEX NOT FOUND!", "FACE NOT FOUND!", "CAN NOT PROCESS FILE"}));
    for (const char byte : run.out) {
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_TRUE(code == '\n' || (code >= 32 && code != 127)) << "byte " << int(code) << " on standard output";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchEcho, testing::ValuesIn(echo_cases),
                         [](const testing::TestParamInfo<echo_case>& info) { return std::string(info.param.name); });

} // namespace
