// The input read through the byte source: a regular file where it lies, a
// stream (a pipe, a FIFO, standard input as "-") through a private copy,
// read whole and by position; a FIFO without a writer waits, and an end of
// the program stops the wait; what is neither file nor stream is refused.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "channel_fixture.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/byte_source.h"

namespace {

class ByteSource : public ChannelTest {
protected:
    void TearDown() override {
        byte_source_dash_is_standard_input(false);
        run_state.stop_program.store(0);
        ChannelTest::TearDown();
    }

    // What channel 12 holds, read by position from the end back to the
    // start, so that nothing but reading by position can give it.
    static std::string read_backwards(int64_t length) {
        std::string bytes(static_cast<size_t>(length), '\0');
        for (int64_t at = length; at > 0;) {
            const int32_t count = static_cast<int32_t>(std::min<int64_t>(at, 4093));
            at -= count;
            channel_read_raw(12, static_cast<int32_t>(at), bytes.data() + at, count);
        }
        return bytes;
    }
};

// Bytes that differ at every position, of any length.
std::string pattern_bytes(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Writes the bytes into fd from a thread of its own, in pieces, then closes it.
std::thread feed(int fd, std::string bytes) {
    return std::thread([fd, bytes = std::move(bytes)] {
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, std::min<size_t>(bytes.size() - at, 10000));
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::close(fd);
    });
}

TEST_F(ByteSource, APipeIsReadWholeAndThenByPosition) {
    // Lengths around the copy buffer's size, and one of several buffers.
    for (const size_t length : std::vector<size_t>{0, 1, byte_source_copy_bytes - 1, byte_source_copy_bytes,
                                                   byte_source_copy_bytes + 1, 5 * byte_source_copy_bytes + 17}) {
        SCOPED_TRACE(length);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const std::string bytes = pattern_bytes(length);
        std::thread writer = feed(ends[1], bytes);
        const std::string name = "/proc/self/fd/" + std::to_string(ends[0]);
        channel_open_for_reading(str(name), 12);
        writer.join();
        ::close(ends[0]); // the channel reads the copy, not the pipe
        ASSERT_EQ(take_error(), 0);
        EXPECT_EQ(channel_length(12), static_cast<int64_t>(length));
        EXPECT_EQ(read_backwards(static_cast<int64_t>(length)), bytes);
        channel_close(12);
    }
}

TEST_F(ByteSource, ARegularFileIsReadWhereItLies) {
    write_file("in.ply", pattern_bytes(1000));
    channel_open_for_reading(str("in.ply"), 12);
    ASSERT_EQ(take_error(), 0);
    // The channel is on the file itself: a byte changed there is read.
    std::string changed = pattern_bytes(1000);
    changed[0] = 'Z';
    write_file("in.ply", changed);
    char first = 0;
    channel_read_raw(12, 0, &first, 1);
    EXPECT_EQ(first, 'Z');
}

TEST_F(ByteSource, DashIsStandardInputOnlyWhereTheFrontEndSaysSo) {
    const std::string bytes = pattern_bytes(3 * byte_source_copy_bytes + 5);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int saved = ::dup(0);
    ::dup2(ends[0], 0);
    ::close(ends[0]);
    std::thread writer = feed(ends[1], bytes);

    channel_open_for_reading(str("-"), 12);
    EXPECT_EQ(std::string(error_state.error_cause), "no file -");
    EXPECT_EQ(take_error(), 53);

    byte_source_dash_is_standard_input(true);
    channel_open_for_reading(str("-"), 12);
    writer.join();
    ::dup2(saved, 0);
    ::close(saved);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(read_backwards(static_cast<int64_t>(bytes.size())), bytes);
}

TEST_F(ByteSource, AFifoWaitsForItsWriter) {
    ASSERT_EQ(::mkfifo("in.fifo", 0600), 0);
    const std::string bytes = pattern_bytes(200000);
    std::atomic<bool> opened{false};
    std::thread writer([&] {
        // Opened for writing only once the reader waits on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int fd = ::open("in.fifo", O_WRONLY);
        opened = true;
        feed(fd, bytes).join();
    });
    channel_open_for_reading(str("in.fifo"), 12);
    writer.join();
    EXPECT_TRUE(opened.load());
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(read_backwards(static_cast<int64_t>(bytes.size())), bytes);
}

TEST_F(ByteSource, TheEndOfTheProgramStopsTheWaitWithoutAnError) {
    ASSERT_EQ(::mkfifo("in.fifo", 0600), 0);
    std::thread ender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run_state.stop_program.store(1);
    });
    channel_open_for_reading(str("in.fifo"), 12);
    ender.join();
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(channel_next_free(), 1); // nothing bound
}

TEST_F(ByteSource, WhatIsNeitherFileNorStreamIsRefused) {
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "in.sock");
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    channel_open_for_reading(str("in.sock"), 12);
    ::close(listener);
    EXPECT_EQ(std::string(error_state.error_cause), "neither a file nor a stream that can be read: in.sock");
    EXPECT_EQ(take_error(), 68);
    EXPECT_EQ(channel_next_free(), 1);
}

TEST_F(ByteSource, ACopyThatCannotBeWrittenNamesWhereItWasToBe) {
    handle_os.make_spool = [](int64_t* os_handle, std::string* reopen_name, std::string* folder) {
        const handle_status made = handle_os_default().make_spool(os_handle, reopen_name, folder);
        *folder = "/the/spool/folder";
        return made;
    };
    handle_os.write_at = [](int64_t, int64_t, const void*, int32_t, int32_t* done) {
        *done = 0;
        return handle_no_space;
    };
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer = feed(ends[1], pattern_bytes(100));
    channel_open_for_reading(str("/proc/self/fd/" + std::to_string(ends[0])), 12);
    writer.join();
    ::close(ends[0]);
    std::string want = "no space left on the device for the copy of /proc/self/fd/";
    want += std::to_string(ends[0]);
    want += " in /the/spool/folder";
    EXPECT_EQ(std::string(error_state.error_cause), want);
    EXPECT_EQ(take_error(), 75);
    EXPECT_EQ(channel_next_free(), 1);
}

} // namespace
