// Raw bytes at positions of binary and random channels.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "channel_fixture.h"

namespace {

using ChannelBinary = ChannelTest;

// Builds a string of exactly n bytes so buffers holding zero bytes compare whole.
std::string bytes_of(const uint8_t* data, size_t n) { return std::string(reinterpret_cast<const char*>(data), n); }

// With position_given the position is 1-based; bytes past the end come back as zeros and set
// at_end to -1, and a get lying wholly inside the file sets it back to 0.
TEST_F(ChannelBinary, GetFillsWithZerosPastTheEnd) {
    write_file("five.bin", std::string("\1\2\3\4\5", 5));
    open("five.bin", mode_binary, 12);
    // One after the other on the same channel: each get sets or clears the flag.
    const struct {
        int64_t position;
        int32_t length;
        std::string bytes;
        int32_t at_end;
    } steps[] = {
        {1, 4, std::string("\1\2\3\4", 4), 0},
        {4, 4, std::string("\4\5\0\0", 4), -1},
        {1, 1, std::string("\1", 1), 0},
        {100, 4, std::string(4, '\0'), -1},
        {5, 1, std::string("\5", 1), 0},
        {6, 1, std::string(1, '\0'), -1},
        {2, 0, std::string(), 0},
    };
    // Trace on the 5-byte file: 4 bytes at 4 find bytes 4 and 5 then two zeros, so at_end is -1; 1
    // byte at 5 is the last byte and leaves at_end 0; 1 byte at 6 is wholly past the end.
    for (const auto& s : steps) {
        uint8_t buffer[8];
        // 0xEE marks the buffer so a write beyond the requested length shows up in
        // buffer[s.length].
        std::fill(std::begin(buffer), std::end(buffer), 0xEE);
        byte_region region;
        channel_get(12, s.position, byte_region_make(buffer, s.length, &region), true);
        EXPECT_EQ(take_error(), 0) << s.position;
        EXPECT_EQ(bytes_of(buffer, static_cast<size_t>(s.length)), s.bytes) << s.position;
        EXPECT_EQ(buffer[s.length], 0xEE) << "nothing beyond the region";
        EXPECT_EQ(channel_at_end(12), s.at_end) << s.position;
    }
    // The zero-length get at position 2 moved there: the next get goes on from it.
    uint8_t byte = 0;
    byte_region region;
    channel_get(12, 0, byte_region_make(&byte, 1, &region), false);
    EXPECT_EQ(byte, 2);
}

// A put or get without a position continues where the previous transfer ended: two 4-byte puts
// fill bytes 1 to 8, and a 2-byte get at 3 followed by one more byte gives bytes 3, 4 and 5.
TEST_F(ChannelBinary, TransfersWithoutPositionGoOnFromTheLastOne) {
    open("seq.bin", mode_binary, 1);
    // The expected file takes each value's bytes in memory order, low byte first, as on a
    // little-endian host.
    const uint32_t values[] = {0x04030201, 0x08070605};
    byte_region region;
    channel_put(1, 0, byte_region_make(const_cast<uint32_t*>(&values[0]), 4, &region), false);
    channel_put(1, 0, byte_region_make(const_cast<uint32_t*>(&values[1]), 4, &region), false);
    EXPECT_EQ(take_error(), 0);

    uint8_t got[3] = {};
    channel_get(1, 3, byte_region_make(got, 2, &region), true);
    channel_get(1, 0, byte_region_make(got + 2, 1, &region), false);
    EXPECT_EQ(bytes_of(got, 3), std::string("\3\4\5", 3));
    channel_close(1);
    EXPECT_EQ(read_file("seq.bin"), std::string("\1\2\3\4\5\6\7\x08", 8));
}

// With position_given, any position below 1 (INT64_MIN included) gives 63 for both get and put,
// and the file is left as it was.
TEST_F(ChannelBinary, PositionBelowOneIsABadRecordNumber) {
    write_file("f.bin", "abc");
    open("f.bin", mode_binary, 1);
    for (int64_t position : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
        char byte = 0;
        byte_region region;
        channel_get(1, position, byte_region_make(&byte, 1, &region), true);
        EXPECT_EQ(take_error(), 63) << position;
        channel_put(1, position, &region, true);
        EXPECT_EQ(take_error(), 63) << position;
        // The same position without position_given is ignored.
        channel_get(1, position, &region, false);
        EXPECT_EQ(take_error(), 0) << position;
    }
    EXPECT_EQ(read_file("f.bin"), "abc");
}

// 80 banner bytes at 1 and a 4-byte count at 81 give exactly 80 + 4 = 84 bytes, the count's bytes
// in memory order.
TEST_F(ChannelBinary, StlHeaderAndCountMakeAn84ByteFile) {
    open("out.stl", mode_binary, 15);
    char banner[80];
    for (int i = 0; i < 80; ++i) banner[i] = static_cast<char>('A' + i % 26);
    const int32_t face_count = 0x01020304;
    byte_region region;
    channel_put(15, 1, byte_region_make(banner, 80, &region), true);
    channel_put(15, 81, byte_region_make(const_cast<int32_t*>(&face_count), 4, &region), true);
    EXPECT_EQ(take_error(), 0);
    channel_close(15);
    EXPECT_EQ(read_file("out.stl"), std::string(banner, 80) + std::string("\4\3\2\1", 4));
}

// A put at 5 on a 2-byte file fills positions 3 and 4 with zeros.
TEST_F(ChannelBinary, PutPastTheEndExtendsWithZeros) {
    write_file("gap.bin", "ab");
    open("gap.bin", mode_binary, 1);
    char byte = 'z';
    byte_region region;
    channel_put(1, 5, byte_region_make(&byte, 1, &region), true);
    channel_close(1);
    EXPECT_EQ(read_file("gap.bin"), std::string("ab\0\0z", 5));
}

// Error by cause: get or put on an input or output channel gives 54, an access that forbids the
// transfer 75, channel 0, negative or unbound 52, more than a random channel's 128-byte record 59.
TEST_F(ChannelBinary, TransferErrors) {
    write_file("in.txt", "x");
    open("in.txt", mode_input, 1);
    open("out.txt", mode_output, 2);
    // Opened with non-default values in the third argument: the cases show channel 3 then refuses
    // puts and channel 4 refuses gets, both with 75.
    channel_open(str("ro.bin"), mode_binary, 2, 0, 3, 0, false);
    channel_open(str("wo.bin"), mode_binary, 3, 0, 4, 0, false);
    open("rnd.dat", mode_random, 5);
    ASSERT_EQ(take_error(), 0);
    const struct {
        const char* what;
        int32_t channel;
        bool put;
        int32_t length;
        int32_t error;
    } cases[] = {
        {"get on input", 1, false, 1, 54},          {"put on input", 1, true, 1, 54},
        {"get on output", 2, false, 1, 54},         {"put on output", 2, true, 1, 54},
        {"put without write access", 3, true, 1, 75}, {"get without read access", 4, false, 1, 75},
        {"get on channel 0", 0, false, 1, 52},      {"put on an unbound channel", 9, true, 1, 52},
        {"get on a negative channel", -2, false, 1, 52}, {"region longer than the record", 5, true, 129, 59},
        {"get longer than the record", 5, false, 129, 59},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> buffer(static_cast<size_t>(c.length), 7);
        byte_region region;
        byte_region_make(buffer.data(), c.length, &region);
        if (c.put) {
            channel_put(c.channel, 1, &region, true);
        } else {
            channel_get(c.channel, 1, &region, true);
        }
        EXPECT_EQ(take_error(), c.error) << c.what;
    }
    // None of the refused transfers wrote anything, so the random file is still empty after the
    // refused 129-byte put.
    EXPECT_EQ(read_file("in.txt"), "x");
    EXPECT_EQ(read_file("rnd.dat"), "");
}

// While an error is pending, put, raw write and raw read do nothing: the file stays empty,
// last_read_count drops to 0 and the pending 53 is kept.
TEST_F(ChannelBinary, TransfersWaitWhileAnErrorIsPending) {
    open("f.bin", mode_binary, 1);
    raise_error(53);
    char byte = 'x';
    byte_region region;
    channel_put(1, 1, byte_region_make(&byte, 1, &region), true);
    channel_write_raw(1, 0, &byte, 1);
    // Set beforehand so the read that did nothing is seen to reset it.
    last_read_count = 9;
    channel_read_raw(1, 0, &byte, 1);
    EXPECT_EQ(last_read_count, 0);
    EXPECT_EQ(take_error(), 53);
    EXPECT_EQ(read_file("f.bin"), "");
}

// Record n starts at byte (n - 1) * record length, 128 when none is given, and a put without
// position then starts the next record. Trace: record 3 by default lands at 2 * 128 = 256 and the
// next put at 384, though only 4 bytes were written.
TEST_F(ChannelBinary, RandomChannelRecords) {
    const struct {
        const char* what;
        int64_t record_length; // 0: not given
        int64_t record;
        int32_t length;
        size_t offset;     // where the put lands
        size_t next_offset; // where a put without position lands next
    } cases[] = {
        {"default record length", 0, 3, 4, 256, 384},
        {"a full record", 0, 1, 128, 0, 128},
        {"given record length", 16, 2, 4, 16, 32},
        {"one-byte records", 1, 7, 1, 6, 7},
    };
    for (const auto& c : cases) {
        // Each case needs a new empty file, since the size check counts from its start.
        std::filesystem::remove("r.dat");
        // The last argument says whether the record length is given, so 0 with false takes the
        // 128-byte default.
        channel_open(str("r.dat"), mode_random, 0, 0, 1, c.record_length, c.record_length != 0);
        ASSERT_EQ(take_error(), 0) << c.what;
        std::vector<uint8_t> value(static_cast<size_t>(c.length), 'v');
        const uint8_t next = 'n';
        byte_region region;
        channel_put(1, c.record, byte_region_make(value.data(), c.length, &region), true);
        channel_put(1, 0, byte_region_make(const_cast<uint8_t*>(&next), 1, &region), false);
        EXPECT_EQ(take_error(), 0) << c.what;
        channel_close(1);
        const std::string file = read_file("r.dat");
        // The file ends right after the single "n" byte, so its size is next_offset + 1.
        ASSERT_EQ(file.size(), c.next_offset + 1) << c.what;
        EXPECT_EQ(file.substr(c.offset, value.size()), std::string(value.begin(), value.end())) << c.what;
        EXPECT_EQ(file[c.next_offset], 'n') << c.what;
    }
}

// A random get moves to the end of its record, not of the bytes read: one byte of record 2 is
// followed by the first byte of record 3.
TEST_F(ChannelBinary, RandomGetMovesToTheRecordEnd) {
    std::string records;
    for (char r : {'a', 'b', 'c'}) records += std::string(16, r);
    write_file("r.dat", records);
    channel_open(str("r.dat"), mode_random, 0, 0, 1, 16, true);
    char got[2] = {};
    byte_region region;
    channel_get(1, 2, byte_region_make(got, 1, &region), true);
    channel_get(1, 0, byte_region_make(got + 1, 1, &region), false);
    EXPECT_EQ(std::string(got, 2), "bc");

    // Record 4 starts at byte 48, the file's end, so both bytes read as zeros.
    channel_get(1, 4, byte_region_make(got, 2, &region), true);
    EXPECT_EQ(std::string(got, 2), std::string(2, '\0'));
    EXPECT_EQ(channel_at_end(1), -1) << "a record past the end reads as zeros";
    EXPECT_EQ(take_error(), 0);

    // A record number whose byte offset cannot be reached.
    channel_get(1, INT64_MAX, &region, true);
    // The unreachable offset is reported as 54 and nothing is read.
    EXPECT_EQ(take_error(), 54);
}

// Raw transfers ignore the channel's mode and take 0-based offsets, -1 meaning where the last
// transfer ended; "z" at 5 after "abc" leaves zeros at 3 and 4.
TEST_F(ChannelBinary, RawTransfersOnAnyMode) {
    open("out.txt", mode_output, 1);
    channel_write_raw(1, -1, "abc", 3);
    channel_write_raw(1, 5, "z", 1);
    EXPECT_EQ(take_error(), 0);
    channel_close(1);
    EXPECT_EQ(read_file("out.txt"), std::string("abc\0\0z", 6));
    // Channel 1 is left open for appending so that reading it can be refused further down.
    open("out.txt", mode_append, 1);

    write_file("in.txt", "hello");
    open("in.txt", mode_input, 2);
    char buffer[6];
    const struct {
        int32_t offset, count;
        std::string bytes;
        int32_t read_count;
        int32_t error;
    } cases[] = {
        {1, 5, std::string("ello\0", 5), 4, 0},
        {0, 2, "he", 2, 0},
        {-1, 2, "ll", 2, 0},
        {9, 3, std::string(3, '\0'), 0, 0},
        {-2, 1, "", 0, 5},
        {0, -3, "", 0, 0},
    };
    // Trace on "hello": 5 bytes at 1 find 4 and zero the fifth; -1 goes on after the read of 2 at
    // 0, giving "ll"; at 9 nothing is read; -2 gives 5; a negative count reads nothing and raises
    // nothing.
    for (const auto& c : cases) {
        std::fill(std::begin(buffer), std::end(buffer), '#');
        channel_read_raw(2, c.offset, buffer, c.count);
        EXPECT_EQ(take_error(), c.error) << c.offset;
        EXPECT_EQ(last_read_count, c.read_count) << c.offset;
        EXPECT_EQ(std::string(buffer, c.bytes.size()), c.bytes) << c.offset;
    }

    channel_read_raw(1, 0, buffer, 1);
    EXPECT_EQ(take_error(), 75) << "the output channel cannot be read";
    channel_write_raw(2, 0, "x", 1);
    EXPECT_EQ(take_error(), 75) << "the input channel cannot be written";
    channel_read_raw(3, 0, buffer, 1);
    // Channel 3 is not bound at this point, so 52.
    EXPECT_EQ(take_error(), 52);
}

// byte_region_make turns a negative length into 0 and returns the record it filled;
// byte_region_temp gives a record of its own on each call, and all 600 still hold their values
// after the last call.
TEST_F(ChannelBinary, RegionBuilders) {
    int32_t value = 0;
    byte_region record;
    EXPECT_EQ(byte_region_make(&value, -5, &record), &record);
    EXPECT_EQ(record.length, 0) << "a negative length becomes 0";
    EXPECT_EQ(record.address, &value);

    std::vector<byte_region*> made;
    for (int32_t i = 0; i < 600; ++i) made.push_back(byte_region_temp(&value, i - 1));
    for (int32_t i = 0; i < 600; ++i) {
        EXPECT_EQ(made[i]->length, i == 0 ? 0 : i - 1);
        EXPECT_EQ(made[i]->address, &value);
    }
    // Sorting places any repeated pointer next to its copy, so adjacent_find reaching the end
    // proves all 600 records differ.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end()) << "every record is its own";
}

} // namespace
