// The buffered ends of a PLY copy (ply_copy.h): bytes read in order from a
// pull through one fixed buffer, bytes written in order to a push through
// another, with a later write at an earlier position for a count known only
// at the end.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>

#include "ply/ply_copy.h"

struct ply_copy_reader {
    ply_pull pull;
    std::unique_ptr<uint8_t[]> buffer{new uint8_t[ply_copy_buffer_bytes]};
    int32_t at = 0, end = 0;
    bool ended = false, failed = false;

    // Refills the buffer when it is used up; false at the end or on failure.
    bool fill() {
        if (at < end) return true;
        if (ended || failed) return false;
        at = end = 0;
        const int32_t got = pull.read(pull.context, buffer.get(), ply_copy_buffer_bytes);
        if (got < 0) failed = true;
        else if (got == 0) ended = true;
        else end = got;
        return end > 0;
    }
    // The next byte without taking it, or -1 at the end (or on failure).
    int peek() { return fill() ? buffer[at] : -1; }
    int take() { return fill() ? buffer[at++] : -1; }
    // Up to count bytes; how many there were.
    int32_t take_bytes(uint8_t* destination, int32_t count) {
        if (end - at >= count) {
            std::memcpy(destination, buffer.get() + at, static_cast<size_t>(count));
            at += count;
            return count;
        }
        int32_t done = 0;
        while (done < count && fill()) {
            const int32_t n = std::min(count - done, end - at);
            std::memcpy(destination + done, buffer.get() + at, static_cast<size_t>(n));
            at += n;
            done += n;
        }
        return done;
    }
};

struct ply_copy_writer {
    ply_push push;
    std::unique_ptr<uint8_t[]> buffer{new uint8_t[ply_copy_buffer_bytes]};
    int32_t held = 0;
    int64_t position = 0; // where the held bytes start
    bool failed = false;

    bool flush() {
        if (held > 0 && !failed) {
            if (!push.write_at(push.context, position, buffer.get(), held)) failed = true;
            position += held;
        }
        held = 0;
        return !failed;
    }
    void put(const uint8_t* bytes, int32_t count) {
        if (ply_copy_buffer_bytes - held >= count) {
            std::memcpy(buffer.get() + held, bytes, static_cast<size_t>(count));
            held += count;
            return;
        }
        while (count > 0 && !failed) {
            if (held == ply_copy_buffer_bytes) flush();
            const int32_t n = std::min(count, ply_copy_buffer_bytes - held);
            std::memcpy(buffer.get() + held, bytes, static_cast<size_t>(n));
            held += n;
            bytes += n;
            count -= n;
        }
    }
    void put_byte(uint8_t byte) {
        if (held == ply_copy_buffer_bytes) flush();
        buffer[held++] = byte;
    }
    int64_t length() const { return position + held; }
    // Writes over bytes already written (flushed first).
    void put_at(int64_t at, const uint8_t* bytes, int32_t count) {
        if (!flush()) return;
        if (!push.write_at(push.context, at, bytes, count)) failed = true;
    }
};
