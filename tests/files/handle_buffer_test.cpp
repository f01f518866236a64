// Buffering in the handle layer: whatever the channels do, they see what
// they would see if every transfer went straight to the OS; failures reach
// the program as the same runtime errors; nothing buffered is lost at the
// end of the process.
//
// The reference is the layer itself on files it may not buffer: an OS whose
// room call calls every file "not a regular file" makes every read and write
// go to the OS at once, as the layer did before it buffered.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "channel_fixture.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/handle_layer.h"

namespace {

using HandleBuffer = ChannelTest;

handle_status never_regular(int64_t, int64_t, int64_t* room) {
    *room = -1;
    return handle_ok;
}

handle_status failing_write(int64_t, int64_t, const void*, int32_t, int32_t* done) {
    *done = 0;
    return handle_status_from_errno(EIO, nullptr);
}

handle_status refused_write(int64_t, int64_t, const void*, int32_t, int32_t* done) {
    *done = 0;
    return handle_access_refused;
}

uint64_t digest(const void* data, size_t n) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    return h;
}

// One channel operation of a script, chosen at random but replayed the same
// in both runs.
enum op_kind {
    op_open_binary,      // a.bin on channel 1
    op_open_second,      // a.bin again on channel 2: two openers of one file
    op_open_input_a,     // a.bin in input mode on channel 4, read as text
    op_open_text_output, // t.txt on channel 3, emptied
    op_open_text_append, // t.txt on channel 3, appended to
    op_open_text_input,  // t.txt on channel 3, read back
    op_close,
    op_put_at,
    op_put_here,
    op_get_at,
    op_get_here,
    op_print,
    op_read_line,
    op_raw_read,
    op_raw_write,
    op_kinds
};

struct script_op {
    op_kind kind;
    int32_t channel;
    int64_t position;
    std::string bytes; // what a put or print writes; its size is what a get reads
    bool trailing_space, next_zone, end_line;
};

// Positions cluster near the last one (as values of a record do) and
// sometimes jump anywhere in the first 800 kB, past the 512 KiB the block
// cache keeps; lengths are mostly a value, sometimes longer than a block,
// now and then longer than the write buffer.
std::vector<script_op> make_script(uint32_t seed, int count) {
    std::mt19937 random(seed);
    auto pick = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random); };
    std::vector<script_op> ops;
    int64_t near = 1;
    for (int i = 0; i < count; ++i) {
        script_op op{};
        op.kind = static_cast<op_kind>(pick(0, op_kinds - 1));
        // Opens and closes are rarer than transfers.
        if (op.kind <= op_close && pick(0, 3) != 0) op.kind = static_cast<op_kind>(pick(op_put_at, op_kinds - 1));
        const int32_t channels[] = {1, 1, 2, 3, 4};
        op.channel = channels[pick(0, 4)];
        // Lines of a.bin can be as long as its holes of zeros, and lines are
        // read byte by byte: only the text file is read by lines.
        if (op.kind == op_read_line) op.channel = 3;
        op.position = pick(0, 1) == 0 ? near + pick(-64, 64) : pick(1, 800000);
        if (pick(0, 40) == 0) op.position = pick(-2, 0);
        int64_t length = pick(0, 30) == 0   ? pick(handle_block_bytes - 400, handle_write_bytes + 6000)
                         : pick(0, 9) == 0 ? pick(100, 5000)
                                           : pick(0, 12);
        // The text file stays short: reading it back goes byte by byte.
        if (op.kind == op_print || op.channel == 3) length = std::min<int64_t>(length, 300);
        if (op.channel == 3) op.position %= 4000;
        const std::string alphabet = "abc  ,-0123456789\r\n\x1a";
        const int64_t last = static_cast<int64_t>(alphabet.size()) - 1;
        // Long runs repeat a random stretch: what matters there is where they
        // start and end, and drawing every byte would make the test slow.
        for (int64_t k = 0; k < std::min<int64_t>(length, 997); ++k)
            op.bytes += alphabet[static_cast<size_t>(pick(0, last))];
        const std::string stretch = op.bytes;
        while (static_cast<int64_t>(op.bytes.size()) < length)
            op.bytes.append(stretch, 0,
                            std::min(stretch.size(), static_cast<size_t>(length) - op.bytes.size()));
        op.trailing_space = pick(0, 3) == 0;
        op.next_zone = pick(0, 5) == 0;
        op.end_line = pick(0, 2) == 0;
        if (op.position > 0) near = op.position;
        ops.push_back(op);
    }
    return ops;
}

// Runs the script in the current folder and writes down everything a
// program could observe: the error of every operation, the bytes and counts
// read, the end test and position of every open channel after it, and at the
// end the files themselves.
std::string run_script(const std::vector<script_op>& ops) {
    std::ostringstream seen;
    std::vector<uint8_t> buffer;
    byte_string* line = string_new(0, false);
    for (size_t i = 0; i < ops.size(); ++i) {
        const script_op& op = ops[i];
        seen << i << ':';
        const int32_t mark = string_temporaries_height();
        byte_string* name_a = string_from_text("a.bin");
        byte_string* name_t = string_from_text("t.txt");
        byte_region region;
        buffer.assign(op.bytes.begin(), op.bytes.end());
        byte_region_make(buffer.data(), static_cast<int32_t>(buffer.size()), &region);
        switch (op.kind) {
        case op_open_binary: channel_open(name_a, mode_binary, 0, 0, 1, 0, false); break;
        case op_open_second: channel_open(name_a, mode_binary, 0, 0, 2, 0, false); break;
        case op_open_input_a: channel_open(name_a, mode_input, 0, 0, 4, 0, false); break;
        case op_open_text_output: channel_open(name_t, mode_output, 0, 0, 3, 0, false); break;
        case op_open_text_append: channel_open(name_t, mode_append, 0, 0, 3, 0, false); break;
        case op_open_text_input: channel_open(name_t, mode_input, 0, 0, 3, 0, false); break;
        case op_close: channel_close(op.channel); break;
        case op_put_at: channel_put(op.channel, op.position, &region, true); break;
        case op_put_here: channel_put(op.channel, 0, &region, false); break;
        case op_get_at:
        case op_get_here:
            channel_get(op.channel, op.position, &region, op.kind == op_get_at);
            seen << " got " << digest(buffer.data(), buffer.size());
            break;
        case op_print: {
            byte_string* text = string_from_bytes(op.bytes.data(), static_cast<int32_t>(op.bytes.size()));
            channel_print(op.channel, text, op.trailing_space, op.next_zone, op.end_line);
            break;
        }
        case op_read_line:
            channel_read_line(op.channel, line);
            seen << " line " << digest(line->bytes, static_cast<size_t>(line->length)) << '/' << line->length;
            break;
        case op_raw_read:
            channel_read_raw(op.channel, static_cast<int32_t>(op.position % 1000000) - 1, buffer.data(),
                             static_cast<int32_t>(buffer.size()));
            seen << " raw " << last_read_count << ' ' << digest(buffer.data(), buffer.size());
            break;
        case op_raw_write:
            channel_write_raw(op.channel, static_cast<int32_t>(op.position % 1000000) - 1, buffer.data(),
                              static_cast<int32_t>(buffer.size()));
            break;
        case op_kinds: break;
        }
        seen << " error " << error_state.error_pending;
        error_state.error_pending = 0;
        for (int32_t channel = 1; channel <= 4; ++channel) {
            const int32_t slot = channel_slot_of(channel);
            if (slot < 0) continue;
            seen << " [" << channel << " at " << handle_position(slot) << " end " << channel_at_end(channel) << ']';
        }
        seen << '\n';
        release_statement_temporaries(mark);
    }
    string_release(line);
    channel_close_all();
    seen << "error at close " << error_state.error_pending << '\n';
    error_state.error_pending = 0;
    for (const char* name : {"a.bin", "t.txt"}) {
        std::ifstream in(name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        seen << name << ' ' << bytes.size() << ' ' << digest(bytes.data(), bytes.size()) << '\n';
    }
    return seen.str();
}

// Runs the script once buffered and once with every transfer going to the
// OS at once, each in a folder of its own, and returns both records.
std::pair<std::string, std::string> both_ways(const std::string& dir, const std::vector<script_op>& ops) {
    std::string records[2];
    for (int direct = 0; direct < 2; ++direct) {
        const std::string folder = dir + (direct ? "/direct" : "/buffered");
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        handle_os = handle_os_default();
        if (direct) handle_os.room = never_regular;
        records[direct] = run_script(ops);
        handle_os = handle_os_default();
        std::filesystem::current_path(dir);
    }
    return {records[0], records[1]};
}

// The first line where two records differ, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string x, y;
    while (std::getline(left, x) && std::getline(right, y))
        if (x != y) return "buffered: " + x + "\ndirect:   " + y;
    return "one record is longer";
}

TEST_F(HandleBuffer, EveryTransferSeesWhatUnbufferedTransfersSee) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        const std::vector<script_op> ops = make_script(seed, 4000);
        const std::string folder = dir_ + "/seed" + std::to_string(seed);
        std::filesystem::create_directory(folder);
        const auto [buffered, direct] = both_ways(folder, ops);
        EXPECT_EQ(buffered, direct) << "seed " << seed << "\n" << first_difference(buffered, direct);
    }
}

TEST_F(HandleBuffer, ConverterPatternStreamsRecordsAndLooksBack) {
    // The converter's way with its files: a binary file read value by value
    // with look-ups far back, an STL file written value by value, two text
    // files printed, then read back line by line after their close.
    std::vector<script_op> ops;
    std::mt19937 random(7);
    std::string body;
    for (int i = 0; i < 300000; ++i) body += static_cast<char>(random());
    write_file("a.bin", body);
    ops.push_back({op_open_binary, 1, 0, "", false, false, false});
    ops.push_back({op_open_text_output, 3, 0, "", false, false, false});
    for (int64_t p = 1; p < 250000; p += 4) {
        ops.push_back({op_get_at, 1, p, "1234", false, false, false});
        const int64_t back = 1 + static_cast<int64_t>(random() % 250000);
        if (p % 52 == 1) ops.push_back({op_get_at, 1, back, "1234", false, false, false});
        if (p % 20 == 1) ops.push_back({op_print, 3, 0, "  12.5000 ,", p % 60 == 1, false, p % 40 == 1});
        ops.push_back({op_put_at, 1, 260000 + p, "wxyz", false, false, false});
    }
    ops.push_back({op_close, 3, 0, "", false, false, false});
    ops.push_back({op_open_text_input, 3, 0, "", false, false, false});
    for (int i = 0; i < 6000; ++i) ops.push_back({op_read_line, 3, 0, "", false, false, false});

    const std::filesystem::path start = std::filesystem::current_path();
    std::string records[2];
    for (int direct = 0; direct < 2; ++direct) {
        const std::string folder = dir_ + (direct ? "/direct" : "/buffered");
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file("a.bin", folder + "/a.bin");
        std::filesystem::current_path(folder);
        if (direct) handle_os.room = never_regular;
        records[direct] = run_script(ops);
        handle_os = handle_os_default();
        std::filesystem::current_path(start);
    }
    EXPECT_EQ(records[0], records[1]) << first_difference(records[0], records[1]);
}

TEST_F(HandleBuffer, UnannouncedWriteFailureIsRaisedByTheOperationThatWritesOut) {
    const struct {
        const char* what;
        decltype(handle_os_calls::write_at) write_call;
        int32_t error;
    } cases[] = {
        {"an I/O error", failing_write, 75},
        {"a refusal", refused_write, 70},
    };
    for (const auto& c : cases) {
        // Raised by the close: the channel closes all the same.
        open("out.bin", mode_binary, 1);
        byte_region region;
        channel_put(1, 1, byte_region_make(const_cast<char*>("abcd"), 4, &region), true);
        EXPECT_EQ(take_error(), 0) << c.what << ": the OS has promised room";
        handle_os.write_at = c.write_call;
        channel_close(1);
        EXPECT_EQ(take_error(), c.error) << c.what << ": close";
        EXPECT_EQ(channel_next_free(), 1) << c.what;
        handle_os = handle_os_default();
        EXPECT_EQ(read_file("out.bin"), "") << c.what << ": the buffered bytes are lost";

        // Raised by the next write that does not join the buffered run; the
        // bytes after it are written.
        open("out.txt", mode_output, 2);
        channel_print(2, str("lost"), false, false, true);
        handle_os.write_at = c.write_call;
        byte_string* far = string_new(handle_write_bytes, true);
        std::memset(far->bytes, 'x', static_cast<size_t>(far->length));
        channel_print(2, far, false, false, false);
        EXPECT_EQ(take_error(), c.error) << c.what << ": print";
        handle_os = handle_os_default();
        channel_print(2, str("kept"), false, false, false);
        channel_close(2);
        EXPECT_EQ(take_error(), 0) << c.what;
        EXPECT_EQ(read_file("out.txt"), std::string(6, '\0') + "kept") << c.what;
    }
}

// Runs body in a child process and returns its exit status (-1 when it did
// not exit normally).
template <class Body>
int in_child(Body&& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(99); // body ends the process itself
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HandleBuffer, EndOfProcessWritesOutWhatIsBuffered) {
    const int status = in_child([] {
        channel_open(string_from_text("out.bin"), mode_binary, 0, 0, 1, 0, false);
        channel_open(string_from_text("out.txt"), mode_output, 0, 0, 2, 0, false);
        byte_region region;
        channel_put(1, 3, byte_region_make(const_cast<char*>("stl"), 3, &region), true);
        channel_print(2, string_from_text("wrl"), false, false, true);
        process_end(7);
    });
    EXPECT_EQ(status, 7);
    EXPECT_EQ(read_file("out.bin"), std::string("\0\0stl", 5));
    EXPECT_EQ(read_file("out.txt"), "wrl\r\n");
}

TEST_F(HandleBuffer, EndOfProcessFromAnotherThreadWaitsForTheProgramToPark) {
    const int status = in_child([] {
        channel_open(string_from_text("out.txt"), mode_output, 0, 0, 2, 0, false);
        // Another thread ends the process (a critical error there) while
        // this one, the program thread, is still printing.
        std::thread([] { process_end(9); }).detach();
        for (int line = 0; run_state.stop_program.load() == 0; ++line) {
            channel_print(2, string_from_text("line"), false, false, true);
            release_statement_temporaries(0);
        }
        channel_print(2, string_from_text("last"), false, false, true);
        park_program_thread();
    });
    EXPECT_EQ(status, 9);
    const std::string text = read_file("out.txt");
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(text.size() - 6), "last\r\n") << "everything printed before parking is in the file";
    EXPECT_EQ(text.size() % 6, 0u);
}

// Writes 100-byte values one after the other with the file size limit at
// 10000 bytes, as the given OS, and tells which put failed with what error
// and how long the file is.
std::string fill_to_the_size_limit(bool direct) {
    const int status = in_child([direct] {
        if (direct) handle_os.room = never_regular;
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{10000, 10000};
        setrlimit(RLIMIT_FSIZE, &limit);
        channel_open(string_from_text("limited.bin"), mode_binary, 0, 0, 1, 0, false);
        const std::string value(100, 'v');
        for (int i = 0; i < 200; ++i) {
            byte_region region;
            channel_put(1, 0, byte_region_make(const_cast<char*>(value.data()), 100, &region), false);
            if (error_state.error_pending != 0) _exit(error_state.error_pending == 75 ? i : 255);
        }
        _exit(254);
    });
    return "put " + std::to_string(status) + " failed, file of " +
           std::to_string(std::filesystem::file_size("limited.bin")) + " bytes";
}

TEST_F(HandleBuffer, FileSizeLimitFailsAtTheWriteThatMeetsIt) {
    const std::string direct = fill_to_the_size_limit(true);
    std::filesystem::remove("limited.bin");
    const std::string buffered = fill_to_the_size_limit(false);
    EXPECT_EQ(direct, "put 100 failed, file of 10000 bytes");
    EXPECT_EQ(buffered, direct);
}

} // namespace
