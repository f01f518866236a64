// Opening, closing, numbering, deleting and renaming through the channel table.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "channel_fixture.h"

namespace {

using ChannelTable = ChannelTest;

// Every mode except input makes the missing file and binds 7. Input raises 53, makes nothing and
// leaves 7 unbound. The end test on 7 then tells the two outcomes apart, because on an unbound
// number it raises 52 instead of answering. The close frees 7 for the next case either way.
TEST_F(ChannelTable, MissingFileIsCreatedEmptyExceptForInput) {
    const struct {
        int32_t mode;
        int32_t error;
    } cases[] = {
        {mode_random_default, 0}, {mode_random, 0}, {mode_binary, 0}, {mode_output, 0}, {mode_append, 0},
        {mode_input, 53},
    };
    for (const auto& c : cases) {
        // The mode code goes into the name, so each case gets its own file and a file made by an
        // earlier case cannot hide a create that failed.
        const std::string name = "new" + std::to_string(c.mode) + ".dat";
        open(name, c.mode, 7);
        EXPECT_EQ(take_error(), c.error) << "mode " << c.mode;
        EXPECT_EQ(exists(name), c.error == 0) << "mode " << c.mode;
        if (c.error == 0) {
            EXPECT_EQ(read_file(name), "") << "mode " << c.mode;
        }
        channel_at_end(7);
        EXPECT_EQ(take_error(), c.error == 0 ? 0 : 52) << "mode " << c.mode << ": bound only after success";
        channel_close(7);
    }
}

TEST_F(ChannelTable, OpenForReadingNeverCreatesAndNeverWrites) {
    std::filesystem::create_directory("folder");
    write_file("in.ply", "hello");
    write_file("locked.ply", "hello");
    ::chmod("locked.ply", 0444);
    const struct {
        const char* name;
        int32_t error; // of the open
    } cases[] = {
        {"in.ply", 0},
        {"locked.ply", 0},     // no write access asked for, so none needed
        {"missing.ply", 53},   // File not found, and not made
        {"nowhere/in.ply", 76}, // Path not found
        {"folder", 70},         // a directory is no file to read
    };
    for (const auto& c : cases) {
        // The arguments are the name and then the channel number; no mode, access or sharing code
        // is passed.
        channel_open_for_reading(str(c.name), 12);
        EXPECT_EQ(take_error(), c.error) << c.name;
        if (c.error != 0) {
            EXPECT_EQ(channel_next_free(), 1) << c.name << ": nothing bound";
            continue;
        }
        char byte = 0;
        byte_region region;
        // The true flag marks the position as given, and positions count from 1, so position 2
        // reads 'e' from "hello".
        channel_get(12, 2, byte_region_make(&byte, 1, &region), true);
        EXPECT_EQ(take_error(), 0) << c.name;
        EXPECT_EQ(byte, 'e') << c.name;
        byte = 'J';
        // The write must be refused with 75, and read_file below confirms "hello" is untouched,
        // also for locked.ply, which has no write permission bits.
        channel_put(12, 1, byte_region_make(&byte, 1, &region), true);
        EXPECT_EQ(take_error(), 75) << c.name << ": no write access";
        channel_close(12);
        EXPECT_EQ(read_file(c.name), "hello") << c.name;
    }
    // Failed opens leave no trace: neither the missing file nor the missing folder has been made.
    EXPECT_FALSE(exists("missing.ply"));
    EXPECT_FALSE(exists("nowhere"));
}

// Each case writes "hello" to old.txt again before opening, so emptying, appending after the last
// byte and keeping in place are all measured against the same five bytes.
TEST_F(ChannelTable, OutputEmptiesAppendAppendsBinaryKeeps) {
    const struct {
        const char* what;
        int32_t mode;
        std::function<void()> use;
        const char* after;
    } cases[] = {
        {"output empties", mode_output, [] {}, ""},
        {"output writes from the start", mode_output, [] { channel_print(1, str("X"), false, false, false); }, "X"},
        {"append writes after the last byte", mode_append,
         [] { channel_print(1, str("X"), false, false, false); }, "helloX"},
        {"binary keeps, position 0", mode_binary,
         [] {
             char byte = 0;
             byte_region region;
             // With the position flag false the read starts at the current position, which on a
             // fresh binary open is the first byte, hence 'h'.
             channel_get(1, 0, byte_region_make(&byte, 1, &region), false);
             EXPECT_EQ(byte, 'h');
         },
         "hello"},
        {"binary writes over at position 0", mode_binary,
         [] {
             char byte = 'J';
             byte_region region;
             // The byte at the current position is replaced in place with no truncation, so
             // "hello" becomes "Jello".
             channel_put(1, 0, byte_region_make(&byte, 1, &region), false);
         },
         "Jello"},
    };
    for (const auto& c : cases) {
        write_file("old.txt", "hello");
        open("old.txt", c.mode, 1);
        ASSERT_EQ(take_error(), 0) << c.what;
        c.use();
        EXPECT_EQ(take_error(), 0) << c.what;
        channel_close(1);
        EXPECT_EQ(read_file("old.txt"), c.after) << c.what;
    }
}

// Every case must fail with nothing bound, and close_all after each case stops anything a case did
// bind from reaching the next one. a.dat being absent at the end shows that none of the failed
// opens created it.
TEST_F(ChannelTable, BadArgumentsAndNamesRaiseTheirErrors) {
    std::filesystem::create_directory("folder");
    write_file("plain.txt", "x");
    // The cases accept mode codes 0 to 5, access codes 0 to 3 and sharing codes 0 to 4, and a
    // given record length must be positive. The row with channel 0 and record length 0 expects 5,
    // not 52, so the record length is checked before the channel number. COM1: to COM255:, in any
    // letter case and with settings after the colon, give 68. COM:, COM256: and a seven-digit
    // number give 64.
    const struct {
        const char* what;
        const char* name;
        int32_t mode, access, sharing, channel;
        int64_t record_length;
        bool given;
        int32_t error;
    } cases[] = {
        {"channel 0", "a.dat", mode_binary, 0, 0, 0, 0, false, 52},
        {"negative channel", "a.dat", mode_binary, 0, 0, -1, 0, false, 52},
        {"mode code above 5", "a.dat", 6, 0, 0, 1, 0, false, 5},
        {"negative mode code", "a.dat", -1, 0, 0, 1, 0, false, 5},
        {"access code above 3", "a.dat", mode_binary, 4, 0, 1, 0, false, 5},
        {"sharing code above 4", "a.dat", mode_binary, 0, 5, 1, 0, false, 5},
        {"record length 0", "a.dat", mode_random, 0, 0, 1, 0, true, 5},
        {"record length -2", "a.dat", mode_random, 0, 0, 1, -2, true, 5},
        {"record length before the channel number", "a.dat", mode_random, 0, 0, 0, 0, true, 5},
        {"missing folder", "nofolder/a.dat", mode_output, 0, 0, 1, 0, false, 76},
        {"missing folder, input", "nofolder/a.dat", mode_input, 0, 0, 1, 0, false, 76},
        {"a file used as a folder", "plain.txt/a.dat", mode_binary, 0, 0, 1, 0, false, 76},
        {"missing file, input", "folder/none.dat", mode_input, 0, 0, 1, 0, false, 53},
        {"a folder as a file", "folder", mode_input, 0, 0, 1, 0, false, 70},
        {"empty name, random", "", mode_random, 0, 0, 1, 0, false, 53},
        {"empty name, binary", "", mode_binary, 0, 0, 1, 0, false, 53},
        {"empty name, input", "", mode_input, 0, 0, 1, 0, false, 53},
        {"empty name, output", "", mode_output, 0, 0, 1, 0, false, 53},
        {"empty name, append", "", mode_append, 0, 0, 1, 0, false, 53},
        {"serial port", "COM1:", mode_binary, 0, 0, 1, 0, false, 68},
        {"serial port with settings", "com12:9600,N,8,1", mode_output, 0, 0, 1, 0, false, 68},
        {"serial port 255", "Com255:", mode_input, 0, 0, 1, 0, false, 68},
        {"serial port without number", "COM:", mode_binary, 0, 0, 1, 0, false, 64},
        {"serial port above 255", "COM256:", mode_binary, 0, 0, 1, 0, false, 64},
        {"serial port of seven digits", "COM1000000:", mode_binary, 0, 0, 1, 0, false, 64},
    };
    for (const auto& c : cases) {
        // The arguments are name, mode, access, sharing, channel, record length, and whether a
        // record length was given.
        channel_open(str(c.name), c.mode, c.access, c.sharing, c.channel, c.record_length, c.given);
        EXPECT_EQ(take_error(), c.error) << c.what;
        EXPECT_EQ(channel_next_free(), 1) << c.what << ": nothing bound";
        channel_close_all();
    }
    EXPECT_FALSE(exists("a.dat"));
}

// Each name misses the port pattern in one way: number 0, a letter after the digits, no colon, a
// letter instead of digits, or more letters after COM. So each one opens as an ordinary file and
// is created.
TEST_F(ChannelTable, NamesLikeSerialPortsThatAreOrdinaryFiles) {
    for (const char* name : {"COM0:", "COM1x:", "COM1", "COMx:", "COMMENT.TXT"}) {
        open(name, mode_binary, 1);
        EXPECT_EQ(take_error(), 0) << name;
        EXPECT_TRUE(exists(name)) << name;
        channel_close(1);
    }
}

// -1 with the given flag acts as no length, so the 128-byte default applies. Writing 128 bytes as
// record 2 ends at byte 256, which is the size checked below.
TEST_F(ChannelTable, RecordLengthMinusOneCountsAsNotGiven) {
    channel_open(str("r.dat"), mode_random, 0, 0, 1, -1, true);
    ASSERT_EQ(take_error(), 0);
    char bytes[128] = {};
    byte_region region;
    channel_put(1, 2, byte_region_make(bytes, 128, &region), true);
    EXPECT_EQ(take_error(), 0);
    channel_close(1);
    EXPECT_EQ(read_file("r.dat").size(), 256u) << "records of the default 128 bytes";
}

// The second open on 13 fails with 55 without creating second.txt. The first binding keeps
// working, and its print with a line end writes the text followed by bytes 13 and 10.
TEST_F(ChannelTable, OpenOnABoundNumberLeavesTheOpenChannel) {
    open("first.txt", mode_output, 13);
    ASSERT_EQ(take_error(), 0);
    open("second.txt", mode_output, 13);
    EXPECT_EQ(take_error(), 55);
    EXPECT_FALSE(exists("second.txt"));
    channel_print(13, str("still here"), false, false, true);
    EXPECT_EQ(take_error(), 0);
    channel_close(13);
    EXPECT_EQ(read_file("first.txt"), "still here\r\n");
}

// Closing an unbound number is a silent no-op for 0, negatives and the largest int32 alike.
// Printing on such numbers raises 52 instead.
TEST_F(ChannelTable, CloseOfUnboundNumbersIsNoError) {
    for (int32_t channel : {99, 0, -1, 2147483647}) {
        channel_close(channel);
        EXPECT_EQ(take_error(), 0) << channel;
    }
}

// The answer is the smallest number not bound, gaps included, so {1, 2, 4, 100} gives 3. Asking
// twice gives the same number because asking does not bind it.
TEST_F(ChannelTable, NextFreeNumberIsTheSmallestUnbound) {
    const struct {
        std::vector<int32_t> bound;
        int32_t next_free;
    } cases[] = {
        {{}, 1}, {{1, 3}, 2}, {{1, 2, 3, 4, 5}, 6}, {{2}, 1}, {{1, 2, 4, 100}, 3},
    };
    for (const auto& c : cases) {
        // Each bound number gets its own file, named after the number.
        for (int32_t channel : c.bound) open(std::string("f").append(std::to_string(channel)), mode_binary, channel);
        ASSERT_EQ(take_error(), 0);
        EXPECT_EQ(channel_next_free(), c.next_free);
        EXPECT_EQ(channel_next_free(), c.next_free) << "not reserved";
        channel_close_all();
    }
}

// Four channels bound out of order are all released by close_all. Afterwards 1 is free again and a
// print on each raises 52.
TEST_F(ChannelTable, CloseAllFreesEveryNumberAndSlot) {
    for (int32_t channel : {15, 12, 14, 13}) open(std::string("f").append(std::to_string(channel)), mode_output, channel);
    ASSERT_EQ(take_error(), 0);
    channel_close_all();
    EXPECT_EQ(channel_next_free(), 1);
    for (int32_t channel : {12, 13, 14, 15}) {
        channel_print(channel, str("x"), false, false, false);
        EXPECT_EQ(take_error(), 52) << channel;
    }
    // Slots are reused: many opens and closes go on working.
    for (int i = 0; i < 3000; ++i) {
        // i % 3 cycles through 1, 2 and 3, and every pass appends to the same file. One take_error
        // after the loop is enough, because a pending error would block every later open.
        open("again.txt", mode_append, 1 + i % 3);
        channel_close(1 + i % 3);
    }
    EXPECT_EQ(take_error(), 0);
}

TEST_F(ChannelTable, StateChangesWaitWhileAnErrorIsPending) {
    write_file("keep.txt", "k");
    open("open.txt", mode_output, 1);
    ASSERT_EQ(take_error(), 0);

    // raise_error sets the pending error that take_error later reads and clears. Every call below
    // must leave it unchanged.
    raise_error(62);
    open("blocked.txt", mode_output, 2);
    channel_close(1);
    channel_close_all();
    delete_files(str("keep.txt"));
    rename_file(str("keep.txt"), str("moved.txt"));
    EXPECT_EQ(take_error(), 62) << "the first error stays";

    // No state change happened: blocked.txt was not made, keep.txt was neither deleted nor
    // renamed.
    EXPECT_FALSE(exists("blocked.txt"));
    EXPECT_TRUE(exists("keep.txt"));
    EXPECT_FALSE(exists("moved.txt"));
    channel_print(1, str("open"), false, false, false);
    // Channel 1 still prints once 62 is cleared, so neither close nor close_all took effect, and a
    // next free number of 2 confirms 1 stayed bound.
    EXPECT_EQ(take_error(), 0) << "channel 1 is still open";
    EXPECT_EQ(channel_next_free(), 2);
}

// Open and delete accept slash and backslash as separators interchangeably, even mixed within one
// path and after a leading ".".
TEST_F(ChannelTable, SlashAndBackslashBothSeparateFolders) {
    std::filesystem::create_directories("sub/deeper");
    const struct {
        const char* written_as;
        const char* read_as;
    } cases[] = {
        {"sub\\f.txt", "sub/f.txt"},
        {"sub/f.txt", "sub\\f.txt"},
        {".\\sub\\deeper/g.txt", "sub/deeper\\g.txt"},
    };
    for (const auto& c : cases) {
        open(c.written_as, mode_output, 1);
        channel_print(1, str(c.written_as), false, false, true);
        channel_close(1);
        open(c.read_as, mode_input, 2);
        // The line is read into a fresh empty string, and read_line leaves it holding the line
        // without its terminator, which must equal the name printed into the file.
        byte_string* line = string_new(0, false);
        channel_read_line(2, line);
        EXPECT_EQ(take_error(), 0) << c.written_as;
        EXPECT_EQ(value_of(line), c.written_as);
        string_release(line);
        channel_close(2);
    }
    // The backslash pattern reaches only sub/deeper, so g.txt goes while sub/f.txt, one folder up,
    // remains.
    delete_files(str("sub\\deeper\\*.txt"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_FALSE(exists("sub/deeper/g.txt"));
    EXPECT_TRUE(exists("sub/f.txt"));
}

// Matching is case-sensitive, since "temp1.tmp" finds nothing. "?" stands for exactly one
// character, so TEMP10.TMP survives, and "*" for any run. A pattern that matches no file, matches
// only folders, names a missing folder or is empty raises 53 and deletes nothing.
TEST_F(ChannelTable, DeleteByPattern) {
    const struct {
        const char* pattern;
        int32_t error;
        std::vector<std::string> left;
    } cases[] = {
        {"TEMP1.TMP", 0, {"TEMP2.TMP", "TEMP10.TMP", "keep.txt", "x.TMP"}},
        {"*.TMP", 0, {"keep.txt"}},
        {"TEMP?.TMP", 0, {"TEMP10.TMP", "keep.txt", "x.TMP"}},
        {"T*1*", 0, {"TEMP2.TMP", "keep.txt", "x.TMP"}},
        {"*", 0, {}},
        {"temp1.tmp", 53, {"TEMP1.TMP", "TEMP2.TMP", "TEMP10.TMP", "keep.txt", "x.TMP"}},
        {"nothing*", 53, {"TEMP1.TMP", "TEMP2.TMP", "TEMP10.TMP", "keep.txt", "x.TMP"}},
        {"dir*", 53, {"TEMP1.TMP", "TEMP2.TMP", "TEMP10.TMP", "keep.txt", "x.TMP"}},
        {"nofolder/*", 53, {"TEMP1.TMP", "TEMP2.TMP", "TEMP10.TMP", "keep.txt", "x.TMP"}},
        {"", 53, {"TEMP1.TMP", "TEMP2.TMP", "TEMP10.TMP", "keep.txt", "x.TMP"}},
    };
    for (const auto& c : cases) {
        // Each case runs inside a fresh "play" folder with the same five files and two folders.
        std::filesystem::create_directory("play");
        std::filesystem::current_path("play");
        for (const char* name : {"TEMP1.TMP", "TEMP2.TMP", "TEMP10.TMP", "keep.txt", "x.TMP"}) write_file(name, "x");
        std::filesystem::create_directory("dir.TMP");
        std::filesystem::create_directory("dir2");
        delete_files(str(c.pattern));
        EXPECT_EQ(take_error(), c.error) << c.pattern;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(".")) {
            if (!e.is_directory()) left.push_back(e.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected = c.left;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected) << c.pattern;
        EXPECT_TRUE(exists("dir.TMP") && exists("dir2")) << "folders are never deleted";
        // The test steps back out before remove_all, so the next case creates and enters "play"
        // from the same starting folder.
        std::filesystem::current_path("..");
        std::filesystem::remove_all("play");
    }
}

// The open file is refused however the pattern reaches it: the exact name, a "./" prefix, a
// wildcard, a path through sub/.., or a hard link to the same file.
TEST_F(ChannelTable, DeleteRefusesAFileOpenOnAChannel) {
    std::filesystem::create_directory("sub");
    for (const char* pattern : {"TEMP1.TMP", "./TEMP1.TMP", "*.TMP", "sub/../TEMP1.TMP", "link.TMP"}) {
        write_file("TEMP1.TMP", "text");
        std::filesystem::remove("link.TMP");
        // The link is made anew each pass, so it joins the TEMP1.TMP just written.
        std::filesystem::create_hard_link("TEMP1.TMP", "link.TMP");
        open("TEMP1.TMP", mode_input, 13);
        ASSERT_EQ(take_error(), 0);
        delete_files(str(pattern));
        EXPECT_EQ(take_error(), 55) << pattern;
        EXPECT_TRUE(exists("TEMP1.TMP")) << pattern;
        channel_close(13);
    }
    // Closed, it goes.
    delete_files(str("TEMP1.TMP"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_FALSE(exists("TEMP1.TMP"));
}

// Delete handles the matches one at a time and stops at the first refusal. a1 is already gone, a2
// is kept, and a3 is not reached.
TEST_F(ChannelTable, DeleteStopsAtARefusalKeepingWhatWentBefore) {
    for (const char* name : {"a1", "a2", "a3"}) write_file(name, "x");
    open("a2", mode_binary, 1);
    delete_files(str("a*"));
    EXPECT_EQ(take_error(), 55);
    EXPECT_FALSE(exists("a1")) << "deleted before the refusal";
    EXPECT_TRUE(exists("a2"));
    EXPECT_TRUE(exists("a3")) << "the search stopped";
}

// The cases share state and run in order. "renamed" makes new.txt, and the last case renames it
// back through "./" and ".\\" spellings. So the checks after the loop expect the starting files
// exactly. A new name that already exists gives 5 and keeps other.txt, and a file open on a
// channel gives 75.
TEST_F(ChannelTable, RenameFile) {
    write_file("old.txt", "old");
    write_file("other.txt", "other");
    const struct {
        const char* what;
        const char* from;
        const char* to;
        bool open_first;
        int32_t error;
    } cases[] = {
        {"missing old name", "none.txt", "new.txt", false, 53},
        {"existing new name is kept", "old.txt", "other.txt", false, 5},
        {"open file", "old.txt", "new.txt", true, 75},
        {"renamed", "old.txt", "new.txt", false, 0},
        {"back with a backslash path", "./new.txt", ".\\old.txt", false, 0},
    };
    for (const auto& c : cases) {
        if (c.open_first) open(c.from, mode_input, 1);
        rename_file(str(c.from), str(c.to));
        EXPECT_EQ(take_error(), c.error) << c.what;
        // Channel 1 is closed after every case; an unbound number closes without error, so cases
        // that opened nothing are unaffected.
        channel_close(1);
    }
    EXPECT_EQ(read_file("old.txt"), "old");
    EXPECT_EQ(read_file("other.txt"), "other");
    EXPECT_FALSE(exists("new.txt"));
}

// Channel 1 takes the first sharing code, then channel 2 opens the same file. Code 0 admits
// everyone, 2 keeps both readers and writers out, 3 keeps readers out but admits writers, and 4
// keeps writers out but admits readers. A binary open under code 4 succeeds because it falls back
// to reading.
TEST_F(ChannelTable, SharingCodesAmongChannels) {
    const struct {
        const char* what;
        int32_t first_mode, first_sharing, second_mode, second_sharing;
        int32_t error;
    } cases[] = {
        {"default sharing lets everyone in", mode_binary, 0, mode_output, 1, 0},
        {"code 2 keeps readers out", mode_binary, 2, mode_input, 0, 70},
        {"code 2 keeps writers out", mode_binary, 2, mode_append, 0, 70},
        {"code 3 keeps readers out", mode_output, 3, mode_input, 0, 70},
        {"code 3 lets writers in", mode_output, 3, mode_append, 0, 0},
        {"code 4 keeps writers out", mode_input, 4, mode_output, 0, 70},
        {"code 4 lets readers in", mode_input, 4, mode_input, 0, 0},
        {"a lock is refused while another reads", mode_input, 0, mode_output, 3, 70},
        {"binary falls back to the access the lock allows", mode_input, 4, mode_binary, 0, 0},
    };
    for (const auto& c : cases) {
        write_file("shared.txt", "contents");
        channel_open(str("shared.txt"), c.first_mode, 0, c.first_sharing, 1, 0, false);
        ASSERT_EQ(take_error(), 0) << c.what;
        channel_open(str("shared.txt"), c.second_mode, 0, c.second_sharing, 2, 0, false);
        EXPECT_EQ(take_error(), c.error) << c.what;
        if (c.error != 0) {
            // After a refused second open, 2 is still free. Unless the first channel is output,
            // which emptied the file itself, the contents are untouched, so the refusal comes
            // before any emptying.
            EXPECT_EQ(channel_next_free(), 2) << c.what;
            if (c.first_mode != mode_output) {
                EXPECT_EQ(read_file("shared.txt"), "contents") << c.what << ": not emptied";
            }
        }
        channel_close_all();
    }
}

TEST_F(ChannelTable, ReadOnlyFile) {
    std::string why_not;
    const std::string folder = read_only_folder("12345", &why_not);
    // read_only_folder is expected to give a folder whose locked.bin holds "12345", or an empty
    // path and a reason; with an empty path the test is skipped.
    if (folder.empty()) GTEST_SKIP() << "no read-only folder can be made here: " << why_not;
    const std::string locked = folder + "/locked.bin";

    // Binary mode with the default access falls back to reading.
    open(locked, mode_binary, 1);
    ASSERT_EQ(take_error(), 0);
    char bytes[5] = {};
    byte_region region;
    channel_get(1, 1, byte_region_make(bytes, 5, &region), true);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(std::string(bytes, 5), "12345");
    // The region still holds the five bytes just read. The write is refused with 75 because the
    // fallback open gave only read access.
    channel_put(1, 1, &region, true);
    EXPECT_EQ(take_error(), 75) << "opened without write access";
    channel_close(1);

    // Explicit access 1, read and write, fails with 70 instead of falling back; only the default
    // access 0 falls back to reading. Creating a new file in the folder fails with 70 for both
    // binary and output.
    const struct {
        const char* what;
        std::string name;
        int32_t mode, access;
        int32_t error;
    } cases[] = {
        {"binary asking for read and write", locked, mode_binary, 1, 70},
        {"binary asking for read", locked, mode_binary, 2, 0},
        {"output", locked, mode_output, 0, 70},
        {"append", locked, mode_append, 0, 70},
        {"input", locked, mode_input, 0, 0},
        {"binary, new file", folder + "/new.bin", mode_binary, 0, 70},
        {"output, new file", folder + "/new.txt", mode_output, 0, 70},
    };
    for (const auto& c : cases) {
        channel_open(str(c.name), c.mode, c.access, 0, 2, 0, false);
        EXPECT_EQ(take_error(), c.error) << c.what;
        channel_close(2);
    }
    EXPECT_EQ(read_file(locked), "12345");

    delete_files(str(locked));
    // A delete the folder forbids raises 55, the same code as deleting a file held open on a
    // channel.
    EXPECT_EQ(take_error(), 55) << "a refused delete";
}

} // namespace
