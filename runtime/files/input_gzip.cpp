// gzip data inflated with zlib as it is read: one member after another, as
// gzip -dc reads them; bytes after the last member that begin no other
// member are left, as gzip leaves trailing zeros.
#include <zlib.h>

#include <memory>

#include "runtime/files/input_pulls.h"

struct input_gzip_pull::state {
    z_stream z{};
    bool started = false;
    bool inner_ended = false;
    bool finished = false; // the last member has ended
    std::unique_ptr<uint8_t[]> in{new uint8_t[ply_copy_buffer_bytes]};
};

input_gzip_pull::input_gzip_pull() = default;

input_gzip_pull::~input_gzip_pull() {
    if (inflating && inflating->started) inflateEnd(&inflating->z);
}

namespace {

// More input for zlib when it has used all it had. False when the inner
// pull failed.
bool refill(input_gzip_pull& gzip) {
    input_gzip_pull::state& s = *gzip.inflating;
    if (s.z.avail_in > 0 || s.inner_ended) return true;
    const int32_t got = gzip.inner.read(gzip.inner.context, s.in.get(), ply_copy_buffer_bytes);
    if (got < 0) return false;
    if (got == 0) s.inner_ended = true;
    s.z.next_in = s.in.get();
    s.z.avail_in = static_cast<uInt>(got);
    return true;
}

int32_t fail(input_gzip_pull& gzip, const std::string& why) {
    gzip.fault = why;
    return -1;
}

// At the end of a member: whether another one follows.
bool another_member(input_gzip_pull& gzip, bool* failed) {
    input_gzip_pull::state& s = *gzip.inflating;
    *failed = false;
    if (!refill(gzip)) {
        *failed = true;
        return false;
    }
    if (s.z.avail_in == 0) return false;
    if (s.z.next_in[0] != 0x1f) return false;
    if (s.z.avail_in < 2) {
        // The second magic byte in the next piece: keep the first.
        const uint8_t first = s.z.next_in[0];
        s.in[0] = first;
        const int32_t got = gzip.inner.read(gzip.inner.context, s.in.get() + 1, ply_copy_buffer_bytes - 1);
        if (got < 0) {
            *failed = true;
            return false;
        }
        if (got == 0) s.inner_ended = true;
        s.z.next_in = s.in.get();
        s.z.avail_in = static_cast<uInt>(1 + got);
        if (s.z.avail_in < 2) return false;
    }
    return s.z.next_in[1] == 0x8b;
}

int32_t read_inflated(void* context, uint8_t* destination, int32_t count) {
    input_gzip_pull& gzip = *static_cast<input_gzip_pull*>(context);
    input_gzip_pull::state& s = *gzip.inflating;
    if (!s.started) {
        // 16 + window bits: gzip data only, with its header and check.
        if (inflateInit2(&s.z, 16 + MAX_WBITS) != Z_OK) return fail(gzip, "zlib could not start inflating");
        s.started = true;
    }
    s.z.next_out = destination;
    s.z.avail_out = static_cast<uInt>(count);
    while (s.z.avail_out == static_cast<uInt>(count) && !s.finished) {
        if (!refill(gzip)) return -1;
        const uInt before_in = s.z.avail_in;
        const int status = inflate(&s.z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            bool failed = false;
            if (another_member(gzip, &failed)) {
                inflateReset(&s.z);
            } else {
                if (failed) return -1;
                s.finished = true;
            }
            continue;
        }
        if (status == Z_DATA_ERROR || status == Z_STREAM_ERROR || status == Z_NEED_DICT)
            return fail(gzip, std::string("damaged gzip data: ") + (s.z.msg != nullptr ? s.z.msg : "invalid data"));
        if (status == Z_MEM_ERROR) return fail(gzip, "zlib ran out of memory inflating the gzip data");
        const bool no_progress = s.z.avail_in == before_in && s.z.avail_out == static_cast<uInt>(count);
        if (s.inner_ended && s.z.avail_in == 0 && no_progress)
            return fail(gzip, "gzip data cut short: unexpected end of file");
    }
    return count - static_cast<int32_t>(s.z.avail_out);
}

} // namespace

ply_pull input_gzip_pull_of(input_gzip_pull* gzip) {
    gzip->inflating = std::make_unique<input_gzip_pull::state>();
    return ply_pull{gzip, read_inflated};
}
