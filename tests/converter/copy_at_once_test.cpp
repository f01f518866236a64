// Lines of the copy taken at once: the bytes written are the cleaned lines,
// and the variables are those the statements leave after the last line
// taken; lines that need the statements are left to them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "converter/converter_state.h"
#include "converter/copy_at_once.h"
#include "converter/copy_cleaning.h"
#include "converter/copy_scans.h"
#include "copy_model.h"
#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const byte_string& s) {
    return std::string(reinterpret_cast<const char*>(s.bytes), static_cast<size_t>(s.length));
}

byte_string* literal(const std::string& bytes) {
    return string_from_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

struct variables {
    std::string copy_text, current_text, header_text;
    float line_length;
    double scan_index;
    bool operator==(const variables&) const = default;
};

std::ostream& operator<<(std::ostream& out, const variables& v) {
    return out << "copy \"" << v.copy_text << "\" current \"" << v.current_text << "\" header \"" << v.header_text
               << "\" length " << v.line_length << " scan " << v.scan_index;
}

variables now() {
    const converter_state& s = converter;
    return {text_of(s.copy_text), text_of(s.current_text), text_of(s.header_text), s.line_length, s.scan_index};
}

// What the copy's statements do with one line read, one by one: take, trim,
// measure, the space scan, retrim, remeasure, the comma scan.
void clean_stepwise(const std::string& line) {
    converter_state& s = converter;
    const statement_runner run;
    string_assign(&s.copy_text, literal(line));
    string_assign(&s.current_text, &s.copy_text);
    string_assign(&s.current_text, string_trim_left(string_trim_right(&s.current_text)));
    s.line_length = static_cast<float>(s.current_text.length);
    copy_scan(run, {316, 317, 318, 319}, copy_scan_spaces);
    string_assign(&s.current_text, string_trim_left(string_trim_right(&s.current_text)));
    s.line_length = static_cast<float>(s.current_text.length);
    copy_scan(run, {325, 326, 327, 328}, copy_scan_commas);
}

TEST(CopyCleanLine, SameAsTrimAndBothScans) {
    // Lines over an alphabet rich in spaces and commas, short and long (the
    // long ones past any sixteen-byte stretch, some past the longest done
    // with shuffles), against the scans' whole results applied in the
    // statements' order; both ways of cleaning.
    std::mt19937 random(3);
    const std::string alphabet = "    ,,ab1.-";
    for (int i = 0; i < 40000; ++i) {
        std::string line(static_cast<size_t>(i % 500 == 0 ? 1000 + random() % 100 : i % 3 == 0 ? random() % 90 : random() % 20), ' ');
        for (char& c : line) c = alphabet[random() % alphabet.size()];
        const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
        const int32_t length = static_cast<int32_t>(line.size());

        int32_t first = 0, last = length;
        while (first < last && bytes[first] == ' ') ++first;
        while (last > first && bytes[last - 1] == ' ') --last;
        std::vector<uint8_t> collapsed(line.size() + 1), expected(line.size() + 1), cleaned(line.size() + 1);
        const int32_t collapsed_length = copy_model_collapse_space_runs(bytes + first, last - first, collapsed.data());
        const int32_t expected_length = copy_model_drop_spaces_before_commas(collapsed.data(), collapsed_length, expected.data());

        // The padded way reads and writes up to sixteen bytes further.
        std::string padded_line = line + std::string(16, ' ');
        std::vector<uint8_t> padded_room(line.size() + 17);
        for (int way = 0; way < 3; ++way) {
            const copy_cleaning c =
                way == 0 ? copy_clean_line(bytes, length, cleaned.data())
                : way == 1 ? copy_clean_line_portable(bytes, length, cleaned.data())
                           : copy_clean_line_padded(reinterpret_cast<const uint8_t*>(padded_line.data()), length,
                                                    padded_room.data());
            if (way == 2) std::copy(padded_room.begin(), padded_room.begin() + c.length, cleaned.begin());
            ASSERT_EQ(std::string(cleaned.begin(), cleaned.begin() + c.length),
                      std::string(expected.begin(), expected.begin() + expected_length))
                << '"' << line << '"';
            EXPECT_EQ(c.retrimmed, collapsed_length) << '"' << line << '"';
            EXPECT_EQ(c.cut, expected_length < last - first) << '"' << line << '"';
        }
    }
}

class CopyAtOnce : public testing::Test {
protected:
    void SetUp() override {
        error_state = {};
        converter.at_once = true;
        old_dir_ = fs::current_path();
        fs::current_path(folder_.path());
    }
    void TearDown() override {
        error_state = {};
        channel_close_all();
        fs::current_path(old_dir_);
    }

    // Opens the temporary file on 13 and the final file on 12 as the copy
    // does, and copies the first line by the statements' operations, which
    // leaves a block held for 13 and a run of bytes held for 12.
    void start_copy(const std::string& temporary) {
        std::ofstream(folder_.at("TEMP1.TMP"), std::ios::binary) << temporary;
        channel_open(literal("TEMP1.TMP"), mode_input, 2, 0, 13, 0, false);
        channel_open(literal("OUT.WRL"), mode_output, 3, 0, 12, 0, false);
        channel_read_line(13, &converter.copy_text);
        clean_stepwise(text_of(converter.copy_text));
        channel_print(12, &converter.current_text, false, false, true);
        ASSERT_EQ(error_state.error_pending, 0);
    }

    std::string written() {
        channel_close(12);
        std::ifstream in(folder_.at("OUT.WRL"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    temp_folder folder_;
    fs::path old_dir_;
};

TEST_F(CopyAtOnce, TakesTheHeldLinesAndLeavesTheLastOnesVariables) {
    // Lines with cuts by either scan, with none, empty ones and both kinds
    // of line end. The last line of each file ends two bytes before the file
    // does: a read after it looks past the held bytes, so it is left to the
    // statements, and the line before it is the last taken at once: one
    // without a cut (header_text keeps what an earlier line's cut made), one
    // with a comma cut, two with space cuts only.
    const std::vector<std::vector<std::string>> files = {
        {"   first  line ,", "  12.5000   -3.0000     7.2500,", "", " 1 ,  2 ,  3 , -1,", "a,b", "plain", "last"},
        {"head", "x     ,   y", "  9 , 8 ,", "last"},
        {"head", "a,b", "  spaced    out  ", "last"},
        {"head", "cut before ,", "two  spaces", "last"},
        // Control bytes that end no line, in the first sixteen bytes and beyond.
        {"head", "tab\there \x01 , and a longer stretch\x1f  beyond sixteen bytes\x7f\xff", "last"},
    };
    for (const std::vector<std::string>& lines : files) {
        std::string temporary;
        for (size_t i = 0; i < lines.size(); ++i) temporary += lines[i] + (i % 2 == 0 ? "\r\n" : "\n");

        // The statements' variables after the next-to-last line.
        start_copy(temporary);
        string_assign(&converter.header_text, literal("from before"));
        std::string expected_text = text_of(converter.current_text) + "\r\n";
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            clean_stepwise(lines[i]);
            expected_text += text_of(converter.current_text) + "\r\n";
        }
        const variables expected = now();
        TearDown();
        SetUp();

        start_copy(temporary);
        string_assign(&converter.header_text, literal("from before"));
        copy_lines_at_once();
        EXPECT_EQ(now(), expected) << lines[1];
        channel_read_line(13, &converter.copy_text);
        EXPECT_EQ(text_of(converter.copy_text), "last") << "the position after the lines taken";
        EXPECT_EQ(written(), expected_text);
        TearDown();
        SetUp();
    }
}

TEST_F(CopyAtOnce, LeavesEveryLineToTheStatementsWhenSomethingWaits) {
    const std::string temporary = "one\r\ntwo  ,\r\nthree\r\nfour\r\n";
    start_copy(temporary);
    const variables before = now();
    for (int waiting = 0; waiting < 3; ++waiting) {
        if (waiting == 0) error_state.error_pending = 75;
        if (waiting == 1) run_state.event_pending.store(1);
        if (waiting == 2) converter.at_once = false;
        copy_lines_at_once();
        EXPECT_EQ(now(), before);
        error_state.error_pending = 0;
        run_state.event_pending.store(0);
        converter.at_once = true;
    }
    EXPECT_EQ(written(), "one\r\n");
}

TEST_F(CopyAtOnce, ByteTwentySixAfterALineLeavesItToTheStatements) {
    // The look at the byte after the line end meets the end-of-file byte:
    // the end flag the statements would see is theirs to set.
    start_copy("one\r\ntwo\r\n\x1a rest\r\n");
    copy_lines_at_once();
    EXPECT_EQ(text_of(converter.copy_text), "one");
    EXPECT_EQ(written(), "one\r\n");
}

} // namespace
