// The handle layer: OS errors by meaning, and OS calls that fail or stop
// short, swapped in through handle_os.
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "channel_fixture.h"
#include "runtime/files/handle_buffer.h"
#include "runtime/files/handle_layer.h"
#include "runtime/files/handle_transfers.h"

namespace {

using HandleLayer = ChannelTest;

handle_slot* slot_record(int32_t slot) { return handle_slot_at(slot); }

TEST_F(HandleLayer, ErrnoBecomesAFailureKindByMeaning) {
    std::filesystem::create_directory("there");
    const struct {
        int error_number;
        const char* name;
        handle_status kind;
    } cases[] = {
        {ENOENT, "missing.txt", handle_no_such_file},
        {ENOENT, "there/missing.txt", handle_no_such_file},
        {ENOENT, "nowhere/missing.txt", handle_no_such_directory},
        {ENOENT, "there/nowhere/missing.txt", handle_no_such_directory},
        {ENOENT, nullptr, handle_no_such_file},
        {ENOTDIR, "file/x", handle_no_such_directory},
        {EACCES, "x", handle_access_refused},
        {EPERM, "x", handle_access_refused},
        {EROFS, "x", handle_access_refused},
        {EISDIR, "x", handle_is_directory},
        {ETXTBSY, "x", handle_access_refused},
        {ENODEV, "x", handle_device_unavailable},
        {ENXIO, "x", handle_device_unavailable},
        {EMFILE, "x", handle_other_failure},
        {ENOSPC, nullptr, handle_no_space},
        {EDQUOT, nullptr, handle_no_space},
        {EFBIG, nullptr, handle_too_large},
        {EIO, nullptr, handle_other_failure},
        {ENAMETOOLONG, "x", handle_name_too_long},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(handle_status_from_errno(c.error_number, c.name), c.kind)
            << "errno " << c.error_number << " " << (c.name ? c.name : "(no name)");
    }
}

// Stand-ins for single OS calls.
handle_status refused_open(const char*, bool, bool, bool, bool, int64_t*) { return handle_access_refused; }
handle_status unavailable_open(const char*, bool, bool, bool, bool, int64_t*) { return handle_device_unavailable; }
handle_status other_open(const char*, bool, bool, bool, bool, int64_t*) { return handle_other_failure; }

handle_status half_write(int64_t os_handle, int64_t position, const void* source, int32_t count, int32_t* done) {
    return handle_os_default().write_at(os_handle, position, source, count / 2, done);
}
handle_status full_disk_write(int64_t, int64_t, const void*, int32_t, int32_t* done) {
    *done = 0;
    return handle_status_from_errno(ENOSPC, nullptr);
}
handle_status locked_write(int64_t, int64_t, const void*, int32_t, int32_t* done) {
    *done = 0;
    return handle_access_refused;
}
// An OS that says it will take no more bytes: the writes stand-ins above
// then fail where the OS has said they would.
handle_status no_room(int64_t, int64_t, int64_t* room) {
    *room = 0;
    return handle_ok;
}
handle_status failing_read(int64_t, int64_t, void*, int32_t, int32_t* done) {
    *done = 0;
    return handle_status_from_errno(EIO, nullptr);
}
handle_status locked_read(int64_t, int64_t, void*, int32_t, int32_t* done) {
    *done = 0;
    return handle_access_refused;
}
// Delivers the first byte it is asked for, then fails.
int reads_before_failure = 0;
handle_status read_then_fail(int64_t os_handle, int64_t position, void* destination, int32_t count, int32_t* done) {
    if (reads_before_failure-- > 0) return handle_os_default().read_at(os_handle, position, destination, count, done);
    return failing_read(os_handle, position, destination, count, done);
}

TEST_F(HandleLayer, OpenFailuresBecomeOpenErrors) {
    const struct {
        const char* what;
        decltype(handle_os_calls::open) open_call;
        int32_t error;
    } cases[] = {
        {"refused", refused_open, 70},
        {"device unavailable", unavailable_open, 68},
        {"anything else", other_open, 53},
    };
    for (const auto& c : cases) {
        handle_os.open = c.open_call;
        for (int32_t mode : {mode_random, mode_binary, mode_input, mode_output, mode_append}) {
            open("any.txt", mode, 1);
            EXPECT_EQ(take_error(), c.error) << c.what << ", mode " << mode;
            EXPECT_EQ(channel_next_free(), 1) << c.what;
        }
    }
}

TEST_F(HandleLayer, AnnouncedWriteFailuresBecomeTransferErrorsAtTheWrite) {
    const struct {
        const char* what;
        decltype(handle_os_calls::write_at) write_call;
        int32_t error;
        const char* cause;      // the cause the error carries, naming the file
        const char* file_after; // what reached the file
    } cases[] = {
        {"a short write", half_write, 75, "could not write out.bin", "ab"},
        {"a full disk", full_disk_write, 75, "no space left on the device for out.bin", ""},
        {"a lock", locked_write, 70, "no permission to write out.bin", ""},
    };
    for (const auto& c : cases) {
        open("out.bin", mode_binary, 1);
        open("out.txt", mode_output, 2);
        ASSERT_EQ(take_error(), 0);
        handle_os.write_at = c.write_call;
        handle_os.room = no_room;
        byte_region region;
        channel_put(1, 1, byte_region_make(const_cast<char*>("abcd"), 4, &region), true);
        EXPECT_EQ(error_state.error_cause == nullptr ? std::string("none") : std::string(error_state.error_cause),
                  c.cause)
            << c.what;
        EXPECT_EQ(take_error(), c.error) << c.what << ": put";
        channel_print(2, str("abcd"), false, true, true);
        EXPECT_EQ(take_error(), c.error) << c.what << ": print";
        handle_os = handle_os_default();

        // After a failed print the channel is still open and its column
        // unchanged: the next zone is counted from column 1.
        channel_print(2, str("x"), false, true, false);
        channel_print(2, str("y"), false, false, false);
        EXPECT_EQ(take_error(), 0) << c.what;
        channel_close_all();
        EXPECT_EQ(read_file("out.bin"), c.file_after) << c.what;
        EXPECT_EQ(read_file("out.txt"), std::string(c.file_after) + "x" + std::string(13, ' ') + "y") << c.what;
        std::filesystem::remove("out.bin");
    }
}

TEST_F(HandleLayer, ReadFailuresBecomeTransferErrors) {
    write_file("in.txt", "line one\r\nline two\r\n");
    const struct {
        const char* what;
        decltype(handle_os_calls::read_at) read_call;
        int32_t error;
    } cases[] = {
        {"an I/O error", failing_read, 75},
        {"a lock", locked_read, 70},
    };
    for (const auto& c : cases) {
        open("in.txt", mode_binary, 1);
        open("in.txt", mode_input, 2);
        ASSERT_EQ(take_error(), 0);
        handle_os.read_at = c.read_call;
        char buffer[4] = {'k', 'e', 'e', 'p'};
        byte_region region;
        channel_get(1, 1, byte_region_make(buffer, 4, &region), true);
        EXPECT_EQ(take_error(), c.error) << c.what << ": get";
        EXPECT_EQ(std::string(buffer, 4), "keep") << c.what;
        last_read_count = 7;
        channel_read_raw(1, 0, buffer, 4);
        EXPECT_EQ(take_error(), c.error) << c.what << ": raw";
        EXPECT_EQ(last_read_count, 0) << c.what;
        byte_string* line = string_new(0, false);
        string_assign(line, str("old"));
        channel_read_line(2, line);
        EXPECT_EQ(take_error(), c.error) << c.what << ": line";
        EXPECT_EQ(value_of(line), "old") << c.what;
        string_release(line);
        handle_os = handle_os_default();
        channel_close_all();
    }
}

TEST_F(HandleLayer, ReadFailureInsideALineKeepsTheTarget) {
    // The line is longer than a cached block, so that reading it needs the
    // OS again after the open has read its start.
    write_file("in.txt", std::string(handle_block_bytes + 10, 'a') + "\r\n");
    handle_os.read_at = read_then_fail;
    reads_before_failure = 1;
    open("in.txt", mode_input, 1);
    ASSERT_EQ(take_error(), 0);
    byte_string* line = string_new(0, false);
    string_assign(line, str("old"));
    channel_read_line(1, line);
    EXPECT_EQ(take_error(), 75);
    EXPECT_EQ(value_of(line), "old") << "the bytes collected are dropped";
    string_release(line);
}

TEST_F(HandleLayer, InputOpenReadFailureIsReported) {
    write_file("in.txt", "x");
    handle_os.read_at = locked_read;
    open("in.txt", mode_input, 1);
    EXPECT_EQ(take_error(), 70);
    handle_os.read_at = failing_read;
    open("in.txt", mode_input, 2);
    EXPECT_EQ(take_error(), 75);
}

TEST_F(HandleLayer, SlotsAreReusedLastReleasedFirst) {
    int32_t a = -1, b = -1, c = -1;
    ASSERT_EQ(handle_open("a", handle_access_write, 0, handle_open_or_create, &a), handle_ok);
    ASSERT_EQ(handle_open("b", handle_access_write, 0, handle_open_or_create, &b), handle_ok);
    ASSERT_EQ(handle_open("c", handle_access_write, 0, handle_open_or_create, &c), handle_ok);
    handle_close(a);
    handle_close(c);
    int32_t next = -1;
    ASSERT_EQ(handle_open("d", handle_access_write, 0, handle_open_or_create, &next), handle_ok);
    EXPECT_EQ(next, c);
    ASSERT_EQ(handle_open("e", handle_access_write, 0, handle_open_or_create, &next), handle_ok);
    EXPECT_EQ(next, a);
    EXPECT_EQ(handle_slot_at(b)->channel, 0);
    int32_t done = 0;
    char byte = 0;
    handle_close(b);
    EXPECT_EQ(handle_read(b, 0, &byte, 1, &done), handle_invalid_slot);
    EXPECT_EQ(handle_write(b, 0, &byte, 1), handle_invalid_slot);
    EXPECT_EQ(handle_seek(next, -2), handle_negative_position);
    EXPECT_EQ(handle_read(next, 0, &byte, 1, &done), handle_not_permitted) << "opened write only";
    handle_close(c);
    handle_close(next);
}

TEST_F(HandleLayer, LinksAreFollowedToTheFileTheyName) {
    std::filesystem::create_directories("a/b");
    write_file("a/b/file", "x");
    std::filesystem::create_symlink("b/file", "a/rel");      // relative to a/
    std::filesystem::create_symlink(dir_ + "/a/rel", "abs");  // absolute, to a link
    std::filesystem::create_symlink("a/b/new", "dangling");  // to a file not yet made
    std::filesystem::create_symlink("loop2", "loop1");
    std::filesystem::create_symlink("loop1", "loop2");
    const struct {
        const char* name;
        handle_status status;
        std::string target;
    } cases[] = {
        {"a/b/file", handle_ok, "a/b/file"},
        {"missing", handle_ok, "missing"},
        {"a/rel", handle_ok, "a/b/file"},
        {"abs", handle_ok, dir_ + "/a/b/file"},
        {"dangling", handle_ok, "a/b/new"},
        {"loop1", handle_other_failure, ""},
        {"a/b/file/x", handle_no_such_directory, ""},
    };
    for (const auto& c : cases) {
        std::string target;
        EXPECT_EQ(handle_link_target(c.name, &target), c.status) << c.name;
        if (c.status == handle_ok) {
            EXPECT_EQ(target, c.target) << c.name;
        }
    }
}

TEST_F(HandleLayer, ReplaceTakesTheOldNameInOneStepButNeverAnOpenFile) {
    write_file("new", "new bytes");
    write_file("old", "old bytes");
    ::chmod("old", 0604);
    int32_t slot = -1;
    ASSERT_EQ(handle_open("old", handle_access_read, 0, handle_open_existing, &slot), handle_ok);
    EXPECT_EQ(handle_replace("new", "old"), handle_access_refused);
    EXPECT_EQ(read_file("old"), "old bytes");
    handle_close(slot);

    EXPECT_EQ(handle_replace("new", "old"), handle_ok);
    EXPECT_EQ(read_file("old"), "new bytes");
    EXPECT_FALSE(exists("new"));
    struct stat info {};
    ASSERT_EQ(::stat("old", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u) << "the replaced file's permission bits";
}

TEST_F(HandleLayer, ClosingDiscardingWritesNothingMore) {
    int32_t slot = -1;
    ASSERT_EQ(handle_open("doomed", handle_access_write, 0, handle_open_create_empty, &slot), handle_ok);
    ASSERT_EQ(handle_write(slot, 0, "held in the buffer", 18), handle_ok);
    handle_close_discarding(slot);
    EXPECT_EQ(read_file("doomed"), "");
    EXPECT_EQ(handle_slot_at(slot), nullptr);
    // The slot is free for the next open.
    int32_t next = -1;
    ASSERT_EQ(handle_open("next", handle_access_write, 0, handle_open_create_empty, &next), handle_ok);
    EXPECT_EQ(next, slot);
    handle_close(next);
}

// Reads of the OS counted, to tell what the block cache met in memory.
std::atomic<int64_t> os_reads{0};

handle_status counted_read(int64_t os_handle, int64_t position, void* destination, int32_t count, int32_t* done) {
    os_reads.fetch_add(1);
    return handle_os_default().read_at(os_handle, position, destination, count, done);
}

TEST_F(HandleLayer, BlocksReadBackAndForthStayCachedAndAStreamDoesNotGrowTheCache) {
    // A file of 4 MiB (fits the cache) read at random places, as corner
    // look-ups into vertex records in the faces' order: once the blocks
    // have come often enough, every read is met in memory. A file streamed
    // from start to end keeps one block per set: its first block is gone.
    const int64_t blocks = 4 * 1024 * 1024 / handle_block_bytes;
    std::string pattern(static_cast<size_t>(blocks * handle_block_bytes), '\0');
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i * 7 % 251);
    write_file("in", pattern);
    int32_t in = -1;
    ASSERT_EQ(handle_open("in", handle_access_read, 0, handle_open_existing, &in), handle_ok);
    handle_os.read_at = counted_read;
    std::mt19937 random(5);
    auto read_somewhere = [&] {
        const int64_t at = static_cast<int64_t>(random() % (pattern.size() - 12));
        char bytes[12];
        int32_t done = 0;
        ASSERT_EQ(handle_read(in, at, bytes, 12, &done), handle_ok);
        ASSERT_EQ(std::string(bytes, 12), pattern.substr(static_cast<size_t>(at), 12)) << "at " << at;
    };
    for (int i = 0; i < 40000; ++i) read_somewhere();
    os_reads = 0;
    for (int i = 0; i < 20000; ++i) read_somewhere();
    EXPECT_EQ(os_reads.load(), 0) << "read from the OS again once warm";

    const std::string long_pattern(static_cast<size_t>(4 * handle_cache_sets * handle_block_bytes), 'x');
    write_file("stream", long_pattern);
    int32_t stream = -1;
    ASSERT_EQ(handle_open("stream", handle_access_read, 0, handle_open_existing, &stream), handle_ok);
    std::string chunk(1000, '\0');
    for (int64_t at = 0; at < static_cast<int64_t>(long_pattern.size()); at += 1000) {
        int32_t done = 0;
        (void)handle_read(stream, at, chunk.data(), 1000, &done);
    }
    os_reads = 0;
    char byte = 0;
    int32_t done = 0;
    ASSERT_EQ(handle_read(stream, 0, &byte, 1, &done), handle_ok);
    EXPECT_EQ(os_reads.load(), 1) << "the first block of a stream kept";
    handle_os = handle_os_default();
    handle_close(stream);
    handle_close(in);
}

// The views of held bytes: the block used last and other cached blocks read in place,
// the write buffer's room filled in place, and what taking and writing
// them leaves.
TEST_F(HandleLayer, HeldBytesAreReadAndWrittenInPlace) {
    std::string pattern(2 * handle_block_bytes + 100, '\0');
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>('a' + i % 26);
    write_file("in", pattern);
    int32_t in = -1;
    ASSERT_EQ(handle_open("in", handle_access_read, 0, handle_open_existing, &in), handle_ok);
    char byte = 0;
    int32_t done = 0;
    ASSERT_EQ(handle_read(in, 0, &byte, 1, &done), handle_ok);

    handle_held_view view = handle_held_recent(in, 5);
    ASSERT_EQ(view.count, handle_block_bytes - 5);
    EXPECT_EQ(view.before, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.bytes), 10), pattern.substr(5, 10));
    EXPECT_EQ(handle_held_recent(in, handle_block_bytes + 7).count, 0) << "not read yet";
    EXPECT_EQ(handle_held_block(in, handle_block_bytes + 7).count, 0) << "not read yet";

    // Reading the next block makes it the block used last; the first stays
    // cached.
    ASSERT_EQ(handle_read(in, handle_block_bytes + 7, &byte, 1, &done), handle_ok);
    EXPECT_EQ(handle_held_recent(in, 5).count, 0);
    view = handle_held_block(in, 5);
    ASSERT_EQ(view.count, handle_block_bytes - 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.bytes), 10), pattern.substr(5, 10));

    slot_record(in)->end_flag = true;
    handle_take_held(in, 5, 10);
    EXPECT_EQ(handle_position(in), 15);
    EXPECT_FALSE(slot_record(in)->end_flag);

    int32_t out = -1;
    ASSERT_EQ(handle_open("out", handle_access_write, 0, handle_open_create_empty, &out), handle_ok);
    EXPECT_EQ(handle_held_room(out, 0).count, 0) << "no run held yet";
    ASSERT_EQ(handle_write(out, 0, "abc", 3), handle_ok);
    EXPECT_EQ(handle_held_room(out, 4).count, 0) << "not where the run ends";
    const handle_room_view room = handle_held_room(out, 3);
    ASSERT_GE(room.count, 3);
    std::memcpy(room.bytes, "def", 3);
    EXPECT_EQ(handle_wrote_held(out, 3, 3), room.bytes);
    EXPECT_EQ(handle_position(out), 6);
    EXPECT_EQ(handle_held_room(in, 0).count, 0) << "a slot that cannot write has no room";
    handle_close(out);
    handle_close(in);
    EXPECT_EQ(read_file("out"), "abcdef");
}

TEST_F(HandleLayer, HeldBytesNotHeldAreRefused) {
#ifdef NDEBUG
    GTEST_SKIP() << "the preconditions are asserted in builds with assertions";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_file("in", std::string(100, 'x'));
    int32_t in = -1, out = -1;
    ASSERT_EQ(handle_open("in", handle_access_read, 0, handle_open_existing, &in), handle_ok);
    ASSERT_EQ(handle_open("out", handle_access_write, 0, handle_open_create_empty, &out), handle_ok);
    char byte = 0;
    int32_t done = 0;
    ASSERT_EQ(handle_read(in, 0, &byte, 1, &done), handle_ok);
    ASSERT_EQ(handle_write(out, 0, "abc", 3), handle_ok);
    EXPECT_DEATH(handle_take_held(in, 90, 20), "") << "beyond the bytes held";
    EXPECT_DEATH(handle_wrote_held(out, 4, 1), "") << "not where the run ends";
    EXPECT_DEATH(handle_wrote_held(in, 0, 1), "") << "no run held";
    handle_close(out);
    handle_close(in);
#endif
}

} // namespace

namespace {

// A line filter for the tests: every complete line (ended by 10) upper-cased
// and put in brackets; with last, the rest too, as one more line.
int32_t bracket_lines(const uint8_t* text, int32_t length, bool last, uint8_t* out, int32_t* taken) {
    int32_t read = 0, written = 0;
    while (read < length) {
        const auto* end = static_cast<const uint8_t*>(std::memchr(text + read, 10, static_cast<size_t>(length - read)));
        if (end == nullptr && !last) break;
        const int32_t line_end = end == nullptr ? length : static_cast<int32_t>(end - text);
        out[written++] = '[';
        for (int32_t i = read; i < line_end; ++i) out[written++] = static_cast<uint8_t>(std::toupper(text[i]));
        out[written++] = ']';
        out[written++] = 10;
        read = end == nullptr ? length : line_end + 1;
    }
    *taken = read;
    return written;
}

} // namespace

TEST_F(HandleLayer, FilteredSlotsWriteEachLineAsTheFilterMakesIt) {
    // Lines written in pieces, in memory and the long way, lines far longer
    // than the buffer, and a last line without its end, both while the text
    // is filtered at once and after the worker has taken over: the file
    // holds each line filtered, the last one at the close; positions and
    // the length are those of the text as written.
    const std::string long_line(3 * handle_write_bytes + 5, 'x');
    int32_t slot = -1;
    ASSERT_EQ(handle_open("text", handle_access_write, 0, handle_open_create_empty, &slot), handle_ok);
    ASSERT_EQ(handle_filter_lines(slot, bracket_lines), handle_ok);
    EXPECT_EQ(handle_filter_lines(slot, bracket_lines), handle_not_permitted) << "a second filter";
    std::string text;
    auto put = [&](const std::string& bytes) {
        ASSERT_EQ(handle_write(slot, handle_current_position, bytes.data(), static_cast<int32_t>(bytes.size())),
                  handle_ok);
        text += bytes;
    };
    const handle_room_view room = handle_held_room(slot, 0);
    ASSERT_GE(room.count, 4) << "room from the first byte";
    std::memcpy(room.bytes, "one\n", 4);
    handle_wrote_held(slot, 0, 4);
    text += "one\n";
    put("tw");
    put("o\n");
    for (int i = 0; i < 20000; ++i) put("line " + std::to_string(i) + "\n");
    put(long_line.substr(0, 10));
    put(long_line.substr(10) + "\n");
    // Past the text after which a worker filters and writes.
    for (int i = 0; text.size() < 2 * handle_filter_worker_after; ++i) put("more " + std::to_string(i) + "\n");
    put(long_line + "\n");
    for (int i = 0; i < 1000; ++i) put("end " + std::to_string(i) + "\n");
    put("last");
    EXPECT_EQ(handle_position(slot), static_cast<int64_t>(text.size()));
    int64_t size = 0;
    ASSERT_EQ(handle_size(slot, &size), handle_ok);
    EXPECT_EQ(size, static_cast<int64_t>(text.size()));
    EXPECT_EQ(handle_write(slot, 3, "x", 1), handle_not_permitted) << "a write before the text's end";
    ASSERT_EQ(handle_close(slot), handle_ok);

    std::string expected;
    std::vector<uint8_t> out(2 * text.size() + handle_filter_spare);
    int32_t taken = 0;
    const int32_t n = bracket_lines(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                                    true, out.data(), &taken);
    expected.assign(out.begin(), out.begin() + n);
    EXPECT_EQ(taken, static_cast<int32_t>(text.size()));
    const std::string file = read_file("text");
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected) << "the file is not the text filtered line by line";
    EXPECT_EQ(file.substr(0, 15), "[ONE]\n[TWO]\n[LI");
    EXPECT_EQ(file.substr(file.size() - 7), "[LAST]\n");
}

// Lines ended by 10 or 13, where 13 10 and 10 13 are one line end: the byte
// after a line end is looked at before the line is taken. Each line is
// written as "<", its bytes in capitals and 10.
int32_t pair_lines(const uint8_t* text, int32_t length, bool last, uint8_t* out, int32_t* taken) {
    int32_t read = 0, written = 0;
    while (read < length) {
        int32_t end = read;
        while (end < length && text[end] != 10 && text[end] != 13) ++end;
        if (!last && end + 1 >= length) break; // no end yet, or one that may be the first of a pair
        int32_t next = end < length ? end + 1 : end;
        if (end < length && next < length && (text[next] == 10 || text[next] == 13) && text[next] != text[end])
            ++next;
        out[written++] = '<';
        for (int32_t i = read; i < end; ++i) out[written++] = static_cast<uint8_t>(std::toupper(text[i]));
        out[written++] = 10;
        read = next;
    }
    *taken = read;
    return written;
}

TEST_F(HandleLayer, FilteredTextCutAnywhereIsFilteredAsAWhole) {
    // Random lines with every kind of line end, written in pieces of random
    // sizes (some longer than the buffer), past the text after which the
    // worker takes over: wherever a hand-over cuts the text (inside a line,
    // between the two bytes of a pair), the file is the whole text filtered.
    std::mt19937 random(77);
    const char* const ends[] = {"\n", "\r\n", "\n\r", "\r", "\n\n", "\r\r", "\n\r\n"};
    std::string text;
    while (text.size() < 3 * handle_filter_worker_after) {
        const size_t words = random() % 12;
        for (size_t w = 0; w < words; ++w) {
            text += 'w';
            text += std::to_string(random() % 1000);
            text += ' ';
        }
        if (random() % 500 == 0) text += std::string(100000 + random() % 300000, 'y');
        text += ends[random() % std::size(ends)];
    }
    int32_t slot = -1;
    ASSERT_EQ(handle_open("text", handle_access_write, 0, handle_open_create_empty, &slot), handle_ok);
    ASSERT_EQ(handle_filter_lines(slot, pair_lines), handle_ok);
    for (size_t at = 0; at < text.size();) {
        const size_t piece = std::min(text.size() - at, random() % 50 == 0 ? 300000 + random() % 100000
                                                                            : 1 + random() % 5000);
        ASSERT_EQ(handle_write(slot, handle_current_position, text.data() + at, static_cast<int32_t>(piece)),
                  handle_ok);
        at += piece;
    }
    ASSERT_EQ(handle_close(slot), handle_ok);

    std::vector<uint8_t> out(2 * text.size() + handle_filter_spare);
    int32_t taken = 0;
    const int32_t n = pair_lines(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                                 true, out.data(), &taken);
    ASSERT_EQ(taken, static_cast<int32_t>(text.size()));
    const std::string file = read_file("text");
    EXPECT_EQ(file.size(), static_cast<size_t>(n));
    EXPECT_TRUE(file == std::string(out.begin(), out.begin() + n)) << "the file is not the whole text filtered";
}

// A disk slow to write, and whether a write came with a handle already
// closed (the filter's worker writes on its own thread).
std::atomic<int64_t> handle_closed{-1};
std::atomic<bool> written_after_close{false};

handle_status slow_write(int64_t os_handle, int64_t position, const void* source, int32_t count, int32_t* done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (handle_closed.load() == os_handle) written_after_close = true;
    return handle_os_default().write_at(os_handle, position, source, count, done);
}

void watching_close(int64_t os_handle) {
    handle_closed = os_handle;
    handle_os_default().close(os_handle);
}

TEST_F(HandleLayer, AClosedFilteredSlotsWorkerIsDoneBeforeItsHandleIsClosed) {
    // Closed without writing out, a slot whose worker is still writing
    // waits for it: the OS may give the handle's number to the next file
    // opened, which the worker's write would then reach.
    int32_t slot = -1;
    ASSERT_EQ(handle_open("text", handle_access_write, 0, handle_open_create_empty, &slot), handle_ok);
    ASSERT_EQ(handle_filter_lines(slot, bracket_lines), handle_ok);
    handle_os.write_at = slow_write;
    handle_os.close = watching_close;
    handle_closed = -1;
    written_after_close = false;
    const std::string line(999, 'a');
    for (int64_t written = 0; written < 2 * handle_filter_worker_after; written += 1000)
        ASSERT_EQ(handle_write(slot, handle_current_position, (line + "\n").data(), 1000), handle_ok);
    handle_close_discarding(slot);
    // A worker left writing would write now, into whatever has the number.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written_after_close);
    handle_os = handle_os_default();
}

// A disk that fills up once this many bytes are written (read by the
// filter's worker thread too).
std::atomic<int64_t> disk_room{0};

handle_status filling_disk_write(int64_t os_handle, int64_t position, const void* source, int32_t count,
                                 int32_t* done) {
    if (disk_room.fetch_sub(count) < count) return full_disk_write(os_handle, position, source, count, done);
    return handle_os_default().write_at(os_handle, position, source, count, done);
}

TEST_F(HandleLayer, FilteredSlotsReportAFailedWriteOutWhereItHappens) {
    // The text is handed to the filter when the buffer is full: filtered
    // and written at once while the text is small, by the worker later. A
    // disk that is full fails such a write, reported by that hand-over when
    // it was done at once, by a later one when the worker did it; a failure
    // at the close is the close's. Nothing is written after a failure.
    const struct {
        const char* what;
        int64_t room;      // bytes the disk takes
        int64_t most;      // lines written at most before the close
        bool at_close;     // the failure is reported by the close
    } cases[] = {
        {"a full buffer, filtered at once", 0, 1000, false},
        {"a full buffer the worker wrote", 3 * handle_filter_worker_after / 2, 3000, false},
        {"the close", 0, 10, true},
    };
    const std::string line(1000, 'a');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("text");
        int32_t slot = -1;
        ASSERT_EQ(handle_open("text", handle_access_write, 0, handle_open_create_empty, &slot), handle_ok);
        ASSERT_EQ(handle_filter_lines(slot, bracket_lines), handle_ok);
        disk_room = c.room;
        handle_os.write_at = filling_disk_write;
        handle_status status = handle_ok;
        int64_t writes = 0;
        for (; status == handle_ok && writes < c.most; ++writes)
            status = handle_write(slot, handle_current_position, (line + "\n").data(), 1001);
        if (c.at_close) {
            EXPECT_EQ(status, handle_ok);
            status = handle_close(slot);
        } else {
            EXPECT_GT(writes * 1001, c.room + handle_write_bytes) << "failed before the disk was full";
            EXPECT_EQ(handle_close(slot), handle_ok) << "reported twice";
        }
        EXPECT_EQ(status, handle_no_space);
        handle_os = handle_os_default();
        // The brackets add two bytes to each line of 1001.
        const int64_t size = static_cast<int64_t>(read_file("text").size());
        EXPECT_LE(size, c.room) << "written past the failure";
        EXPECT_EQ(size % 1003, 0) << "a line written in part";
    }
}
