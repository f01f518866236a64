// The byte source's ends of a copy (ply/ply_copy.h): what the bytes are read
// from (a file by position, a stream in order, gzip data inflated from
// either) and the private copy they are written to, which keeps its file
// system from running out of space.
//
// Each keeps the status of its failure, for the error the byte source
// raises.
//
// Thread safety: program thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ply/ply_copy.h"
#include "runtime/files/handle_os.h"

// A regular file read in order from position 0.
struct input_file_pull {
    int64_t handle = -1;
    int64_t position = 0;
    handle_status status = handle_ok;
};
ply_pull input_file_pull_of(input_file_pull* file);

// A stream read in order: the bytes set aside by input_stream_peek first. The
// waits look at the run-control state, so that an end of the program stops
// the read (stopped set, the read fails).
struct input_stream_pull {
    int64_t handle = -1;
    std::string peeked; // bytes read ahead, handed out first
    size_t peeked_at = 0;
    bool ended = false;
    bool stopped = false;
    handle_status status = handle_ok;
};
ply_pull input_stream_pull_of(input_stream_pull* stream);

// Reads ahead until the stream holds count bytes (or has ended): they are
// set aside and handed out again by the pull. False when the read failed or
// was stopped.
bool input_stream_peek(input_stream_pull* stream, size_t count);

// Whether the bytes begin as gzip data does (1f 8b).
inline bool input_is_gzip(const uint8_t* bytes, size_t length) {
    return length >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

// gzip data inflated (members one after another, as gzip -dc reads them)
// from another pull. fault says why it failed when the data is damaged or
// cut short; a failure of the inner pull leaves fault empty.
struct input_gzip_pull {
    ply_pull inner;
    std::string fault;
    struct state;
    std::unique_ptr<state> inflating;
    input_gzip_pull();
    ~input_gzip_pull();
};
ply_pull input_gzip_pull_of(input_gzip_pull* gzip);

// The private copy: written by position, and stopped before its file
// system is left with less free space than input_copy_reserve of it.
struct input_copy_push {
    int64_t handle = -1;
    handle_status status = handle_ok;
    bool out_of_room = false; // stopped by the reserve
    int64_t budget = 0;       // bytes that may still be written before free space is looked at again
};
ply_push input_copy_push_of(input_copy_push* copy);

// The free space a copy leaves: 5% of the file system, at most 1 GiB (on a
// small file system a fixed 1 GiB would refuse every copy).
int64_t input_copy_reserve(int64_t total_bytes);

// Free space is looked at again after at most this many bytes.
inline constexpr int64_t input_copy_check_bytes = 64 * 1024 * 1024;
