// A file and a stream read in order, and the private copy written with its
// file system's reserve kept.
#include "runtime/files/input_pulls.h"

#include <algorithm>
#include <cstring>

#include "runtime/errors/run_state.h"

namespace {

// How long a stream read waits before it looks at the run-control state.
constexpr int32_t stream_wait_ms = 100;

bool program_ending() {
    // Relaxed: polled; the exit sequence or a signal sets it and waits.
    return run_state.stop_program.load(std::memory_order_relaxed) != 0;
}

// Reads at the pull's own position and moves it on by the bytes delivered; on failure the status
// is kept, -1 is returned and the position stays where it was.
int32_t read_file(void* context, uint8_t* destination, int32_t count) {
    input_file_pull& file = *static_cast<input_file_pull*>(context);
    int32_t done = 0;
    file.status = handle_os.read_at(file.handle, file.position, destination, count, &done);
    if (file.status != handle_ok) return -1;
    file.position += done;
    return done;
}

// Up to count bytes of the stream itself (not those peeked): 0 at its end.
int32_t read_stream_itself(input_stream_pull& stream, uint8_t* destination, int32_t count) {
    // A wait that brings no bytes and no end goes round again, so the run-control state is looked
    // at about every stream_wait_ms (100 ms) while the stream is idle.
    while (!stream.ended) {
        if (program_ending()) {
            stream.stopped = true;
            return -1;
        }
        int32_t got = 0;
        bool ended = false;
        stream.status = handle_os.read_stream(stream.handle, destination, count, stream_wait_ms, &got, &ended);
        if (stream.status != handle_ok) return -1;
        if (got > 0) return got;
        // The end is recorded only on a wait that delivered nothing; a wait that brings bytes
        // returns them before its end flag is looked at.
        stream.ended = ended;
    }
    return 0;
}

int32_t read_stream(void* context, uint8_t* destination, int32_t count) {
    input_stream_pull& stream = *static_cast<input_stream_pull*>(context);
    // Peeked bytes are handed out first, and a call never mixes them with bytes of the stream
    // itself, so it may return fewer than count.
    if (stream.peeked_at < stream.peeked.size()) {
        const size_t n = std::min(stream.peeked.size() - stream.peeked_at, static_cast<size_t>(count));
        std::memcpy(destination, stream.peeked.data() + stream.peeked_at, n);
        stream.peeked_at += n;
        return static_cast<int32_t>(n);
    }
    return read_stream_itself(stream, destination, count);
}

bool write_copy(void* context, int64_t position, const uint8_t* source, int32_t count) {
    input_copy_push& copy = *static_cast<input_copy_push*>(context);
    // Free space is looked at only when count exceeds the budget; e.g. free 10 GiB on a 100 GiB
    // system gives a reserve of 1 GiB and a budget of min(9 GiB, 64 MiB) = 64 MiB.
    if (count > copy.budget) {
        int64_t free_bytes = 0, total_bytes = 0;
        copy.status = handle_os.free_space(copy.handle, &free_bytes, &total_bytes);
        if (copy.status != handle_ok) return false;
        copy.budget = std::min(free_bytes - input_copy_reserve(total_bytes), input_copy_check_bytes);
        if (count > copy.budget) {
            copy.out_of_room = true;
            return false;
        }
    }
    int32_t written = 0;
    copy.status = handle_os.write_at(copy.handle, position, source, count, &written);
    if (copy.status == handle_ok && written < count) copy.status = handle_short_write;
    // The budget shrinks by count even when the write failed or fell short.
    copy.budget -= count;
    return copy.status == handle_ok;
}

} // namespace

ply_pull input_file_pull_of(input_file_pull* file) { return ply_pull{file, read_file}; }

ply_pull input_stream_pull_of(input_stream_pull* stream) { return ply_pull{stream, read_stream}; }

bool input_stream_peek(input_stream_pull* stream, size_t count) {
    uint8_t bytes[64];
    while (stream->peeked.size() < count) {
        // Reads ahead in pieces of at most the 64-byte local buffer.
        const int32_t want = static_cast<int32_t>(std::min(count - stream->peeked.size(), sizeof bytes));
        const int32_t got = read_stream_itself(*stream, bytes, want);
        if (got < 0) return false;
        // A stream that ends early still counts as success; peeked then holds fewer than count
        // bytes.
        if (got == 0) break;
        stream->peeked.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(got));
    }
    return true;
}

ply_push input_copy_push_of(input_copy_push* copy) { return ply_push{copy, write_copy}; }

int64_t input_copy_reserve(int64_t total_bytes) {
    constexpr int64_t most = int64_t{1} << 30;
    // E.g. 10 GiB total gives 512 MiB; from 20 GiB up the reserve stays at 1 GiB.
    return std::min(total_bytes / 20, most);
}
