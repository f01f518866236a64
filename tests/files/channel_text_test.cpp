// Printing items and reading lines on channels; the end-of-file test.
#include <string>
#include <vector>

#include "channel_fixture.h"

namespace {

using ChannelText = ChannelTest;

// Each item holds the arguments of one print call: the text, then whether a space follows, whether
// to move to the next zone, and whether to end the line with 13 10.
struct print_item {
    std::string text;
    bool trailing_space = false;
    bool next_zone = false;
    bool end_line = false;
};

std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Zones are 14 columns wide. After "abc", 11 spaces reach column 14. After 13 bytes, one space
// reaches it. After exactly 14 bytes the column is already on a boundary, so a full 14 spaces
// follow. A 13 resets the column to 0, while a 10 neither resets nor counts: in "ab\nc" only a, b
// and c count, giving 3 + 11 = 14. A trailing space counts toward the zone.
TEST_F(ChannelText, PrintedItemsSpacesAndLineEnds) {
    const struct {
        const char* what;
        std::vector<print_item> items;
        std::string bytes;
    } cases[] = {
        {"a line", {{"abc", false, false, true}}, "abc\r\n"},
        {"next zone after 3 bytes", {{"abc", false, true}, {"x"}}, "abc" + spaces(11) + "x"},
        {"next zone after 13 bytes", {{"1234567890123", false, true}, {"x"}}, "1234567890123 x"},
        {"next zone after 14 bytes", {{"12345678901234", false, true}, {"x"}}, "12345678901234" + spaces(14) + "x"},
        {"two zones", {{"a", false, true}, {"b", false, true}, {"c"}}, "a" + spaces(13) + "b" + spaces(13) + "c"},
        {"a number item", {{" 17", true}, {", "}}, " 17 , "},
        {"number then zone", {{"abc", true, true}, {"x"}}, "abc" + spaces(11) + "x"},
        {"13 resets the column", {{"ab\rc", false, true}, {"x"}}, "ab\rc" + spaces(13) + "x"},
        {"10 leaves the column", {{"ab\nc", false, true}, {"x"}}, "ab\nc" + spaces(11) + "x"},
        {"10s after the last 13", {{"a\nb\rcd\n\ne", false, true}, {"x"}}, "a\nb\rcd\n\ne" + spaces(11) + "x"},
        {"a line end resets the column", {{"abc", false, false, true}, {"x", false, true}, {"y"}},
         "abc\r\nx" + spaces(13) + "y"},
        {"an empty item with a line end", {{"", false, false, true}}, "\r\n"},
        {"an empty item moving to the next zone", {{"", false, true}, {"x"}}, spaces(14) + "x"},
        {"bytes 0 and 26 are printed as they are", {{std::string("a\0\x1a", 3), false, false, true}},
         std::string("a\0\x1a\r\n", 5)},
    };
    for (const auto& c : cases) {
        open("out.txt", mode_output, 13);
        for (const auto& item : c.items) {
            // All items go to one line sequence on channel 13, so the column carries from one
            // print call to the next.
            channel_print(13, str(item.text), item.trailing_space, item.next_zone, item.end_line);
        }
        EXPECT_EQ(take_error(), 0) << c.what;
        channel_close(13);
        EXPECT_EQ(read_file("out.txt"), c.bytes) << c.what;
    }
}

// Print works only on output channels. Input and binary channels give 54 and their files stay as
// they were. Output opened with access 2 gives 75, and 0 or an unbound number gives 52. A negative
// number is ignored silently.
TEST_F(ChannelText, PrintErrors) {
    write_file("in.txt", "x");
    open("in.txt", mode_input, 1);
    open("bin.dat", mode_binary, 2);
    channel_open(str("readonly.txt"), mode_output, 2, 0, 3, 0, false);
    ASSERT_EQ(take_error(), 0);
    const struct {
        const char* what;
        int32_t channel;
        int32_t error;
    } cases[] = {
        {"input channel", 1, 54}, {"binary channel", 2, 54}, {"output without write access", 3, 75},
        {"channel 0", 0, 52},     {"unbound channel", 9, 52}, {"negative channel does nothing", -1, 0},
    };
    for (const auto& c : cases) {
        channel_print(c.channel, str("abc"), false, false, true);
        EXPECT_EQ(take_error(), c.error) << c.what;
    }
    EXPECT_EQ(read_file("in.txt"), "x");
    EXPECT_EQ(read_file("bin.dat"), "");
}

TEST_F(ChannelText, PrintDoesNothingWhileAnErrorIsPending) {
    open("out.txt", mode_output, 13);
    raise_error(62);
    // While 62 is pending the whole item is dropped, its space, zone move and line end included.
    // After take_error clears it, printing works again.
    channel_print(13, str("lost"), true, true, true);
    EXPECT_EQ(take_error(), 62);
    channel_print(13, str("kept"), false, false, true);
    channel_close(13);
    EXPECT_EQ(read_file("out.txt"), "kept\r\n");
}

// Reads lines the way the converter copies a file: while not at the end.
std::vector<std::string> read_all_lines(int32_t channel) {
    std::vector<std::string> lines;
    byte_string* line = string_new(0, false);
    // The cap of 100 lines ends a loop whose end test never turns true. An error raised by a read
    // ends it too and stays pending for the caller's take_error.
    while (channel_at_end(channel) == 0 && lines.size() < 100) {
        channel_read_line(channel, line);
        if (error_state.error_pending != 0) break;
        // The line is copied by its stored length, so byte 0 inside it survives.
        lines.emplace_back(reinterpret_cast<const char*>(line->bytes), static_cast<size_t>(line->length));
    }
    string_release(line);
    return lines;
}

struct read_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

// In input mode a pair 13 10 or 10 13 ends one line. A lone 13 or lone 10 ends one line. Two like
// bytes in a row end two lines. Byte 26 ends the file wherever it stands. A line end at the very
// end adds no empty line, but "a\n\r\n" still gives a second, empty line from the lone final 10.
TEST_F(ChannelText, InputLinesEndAtEveryTerminatorAndPair) {
    const read_case cases[] = {
        {"every kind of line end", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "e"}},
        {"two 13s give an empty line", "a\r\rb", {"a", "", "b"}},
        {"two 10s give an empty line", "a\n\nb", {"a", "", "b"}},
        {"a pair then a lone 10", "a\n\r\n", {"a", ""}},
        {"13 10 13 10", "a\r\n\r\n", {"a", ""}},
        {"last line without line end", "one\r\nlast", {"one", "last"}},
        {"last line end is the file's end", "one\r\ntwo\r\n", {"one", "two"}},
        {"byte 26 ends the file", std::string("a\n\x1a" "b\r\n", 6), {"a"}},
        {"byte 26 inside a line", std::string("ab\x1a" "cd", 5), {"ab"}},
        {"byte 26 first", std::string("\x1a" "abc", 4), {}},
        {"empty file", "", {}},
        {"byte 0 is content", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {"only a line end", "\r\n", {""}},
    };
    for (const auto& c : cases) {
        write_file("in.txt", c.bytes);
        open("in.txt", mode_input, 13);
        ASSERT_EQ(take_error(), 0) << c.what;
        EXPECT_EQ(read_all_lines(13), c.lines) << c.what;
        EXPECT_EQ(take_error(), 0) << c.what;
        // After the last line the end test answers -1.
        EXPECT_EQ(channel_at_end(13), -1) << c.what;

        // One more read is past the end: error 62 and an empty target.
        byte_string* line = string_new(0, false);
        string_assign(line, str("old"));
        channel_read_line(13, line);
        EXPECT_EQ(take_error(), 62) << c.what;
        EXPECT_EQ(value_of(line), "") << c.what;
        string_release(line);
        channel_close(13);
    }
}

TEST_F(ChannelText, EndTestBetweenLines) {
    write_file("in.txt", "a\r\nb\r\n");
    open("in.txt", mode_input, 13);
    byte_string* line = string_new(0, false);
    EXPECT_EQ(channel_at_end(13), 0);
    channel_read_line(13, line);
    // Each read looks past its terminator, so the end test turns -1 straight after the last line
    // is read, not on a further read.
    EXPECT_EQ(channel_at_end(13), 0) << "the look-ahead found more text and cleared the flag";
    channel_read_line(13, line);
    EXPECT_EQ(value_of(line), "b");
    EXPECT_EQ(channel_at_end(13), -1) << "the look-ahead after the last pair met the end";
    EXPECT_EQ(take_error(), 0);
    string_release(line);
}

TEST_F(ChannelText, FixedTargetIsCutOrPadded) {
    write_file("in.txt", "abc\r\n0123456789AB\r\n");
    open("in.txt", mode_input, 13);
    // fixed_string<10> is a ten-byte target: a shorter line is padded with spaces and a longer one
    // is cut to ten bytes.
    fixed_string<10> target;
    channel_read_line(13, target.str());
    EXPECT_EQ(value_of(target.str()), "abc       ");
    channel_read_line(13, target.str());
    EXPECT_EQ(value_of(target.str()), "0123456789");
    channel_read_line(13, target.str());
    EXPECT_EQ(take_error(), 62);
    EXPECT_EQ(value_of(target.str()), spaces(10)) << "past the end the target becomes empty: all spaces";
}

// On a binary channel only 10 ends a line, and only a 13 directly before that 10 is dropped. A
// lone 13 and byte 26 are kept as content.
TEST_F(ChannelText, BinaryChannelLinesEndAtTen) {
    const read_case cases[] = {
        {"13 10 and 10", "a\r\nb\nc", {"a", "b", "c"}},
        {"a lone 13 and byte 26 are content", std::string("a\rb\x1a" "c\n", 6), {std::string("a\rb\x1a" "c", 5)}},
        {"only the 13 right before the 10 goes", "a\r\r\n", {"a\r"}},
        {"10 13 is a line end and a 13", "a\n\rb\n", {"a", "\rb"}},
        {"last line end is the file's end", "x\n", {"x"}},
    };
    for (const auto& c : cases) {
        write_file("in.bin", c.bytes);
        open("in.bin", mode_binary, 12);
        EXPECT_EQ(read_all_lines(12), c.lines) << c.what;
        EXPECT_EQ(take_error(), 0) << c.what;
        byte_string* line = string_new(0, false);
        channel_read_line(12, line);
        EXPECT_EQ(take_error(), 62) << c.what;
        string_release(line);
        channel_close(12);
    }
}

// Read access is checked before the mode: an output channel without read access gives 75, and with
// read access it gives 54. On any of these errors the target keeps "old".
TEST_F(ChannelText, ReadLineErrors) {
    write_file("empty.txt", "");
    open("out.txt", mode_output, 1);
    open("rnd.dat", mode_random, 2);
    channel_open(str("empty.txt"), mode_input, 3, 0, 3, 0, false);  // write only
    channel_open(str("both.txt"), mode_output, 1, 0, 4, 0, false); // read and write
    ASSERT_EQ(take_error(), 0);
    const struct {
        const char* what;
        int32_t channel;
        int32_t error;
    } cases[] = {
        {"output channel: no read access comes first", 1, 75},
        {"output channel with read access", 4, 54},
        {"random channel", 2, 54},
        {"input without read access", 3, 75},
        {"channel 0", 0, 52},
        {"unbound", 5, 52},
        {"negative", -4, 52},
    };
    for (const auto& c : cases) {
        byte_string* line = string_new(0, false);
        string_assign(line, str("old"));
        channel_read_line(c.channel, line);
        EXPECT_EQ(take_error(), c.error) << c.what;
        EXPECT_EQ(value_of(line), "old") << c.what;
        string_release(line);
    }
}

// The end test answers 0 on output channels and on binary channels not yet read. While an error is
// pending it still answers and leaves that error in place. For 0, negative and unbound numbers it
// raises 52 and answers 0.
TEST_F(ChannelText, EndTestOnEveryKindOfChannel) {
    write_file("in.txt", "x");
    open("in.txt", mode_input, 1);
    open("out.txt", mode_output, 2);
    open("bin.dat", mode_binary, 3);
    EXPECT_EQ(channel_at_end(1), 0);
    EXPECT_EQ(channel_at_end(2), 0) << "an output channel";
    EXPECT_EQ(channel_at_end(3), 0) << "a binary channel before any read";
    EXPECT_EQ(take_error(), 0);

    raise_error(75);
    EXPECT_EQ(channel_at_end(1), 0) << "answers while an error is pending";
    EXPECT_EQ(take_error(), 75);

    for (int32_t channel : {0, -1, 9}) {
        EXPECT_EQ(channel_at_end(channel), 0) << channel;
        EXPECT_EQ(take_error(), 52) << channel;
    }
}

TEST_F(ChannelText, CopyLineByLineGivesTheSameFile) {
    // What the converter does with its temporary files: print lines, read
    // them back until the end test, print them into the final file.
    const std::vector<std::string> lines = {"#VRML V2.0 utf8", "", "  point [", " 1.0000  2.0000 -3.0000,",
                                            " 0 , 1 , 2 , -1,", "]"};
    open("TEMP1.TMP", mode_output, 13);
    for (const auto& text : lines) channel_print(13, str(text), false, false, true);
    channel_close(13);
    open("TEMP1.TMP", mode_input, 13);
    open("out.wrl", mode_output, 12);
    fixed_string<80> copy_line;
    // The do/while reads before the first end test, and each fixed 80-byte line is trimmed on the
    // right before printing, so the padding goes while leading spaces and empty lines survive
    // unchanged.
    do {
        channel_read_line(13, copy_line.str());
        byte_string* text = string_new(0, false);
        string_assign(text, copy_line.str());
        channel_print(12, string_trim_right(text), false, false, true);
        string_release(text);
    } while (channel_at_end(13) == 0 && error_state.error_pending == 0);
    EXPECT_EQ(take_error(), 0);
    channel_close(13);
    channel_close(12);
    std::string expected;
    for (const auto& text : lines) expected += text + "\r\n";
    EXPECT_EQ(read_file("out.wrl"), expected);
    // Reading TEMP1.TMP back left its bytes unchanged.
    EXPECT_EQ(read_file("TEMP1.TMP"), expected);
}

} // namespace
