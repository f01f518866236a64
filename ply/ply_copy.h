// Every variant of a PLY file copied, in one pass in order, into the variant
// the converter reads: a binary little-endian body under a header that
// declares it. ASCII records are parsed into their declared types,
// big-endian values have their bytes swapped, a "tristrips" element becomes
// a "face" element of triangles; a binary little-endian file without strips
// (and anything that is no PLY header this reader understands) is copied as
// it is, so that the converter sees the same bytes and says what it says of
// them.
//
// Memory stays flat: bytes come through fixed buffers, never a whole record
// list or element at once.
//
// Thread safety: none kept; each copy has its own state.
#pragma once

#include <cstdint>
#include <string>

// Where the bytes come from, in order.
struct ply_pull {
    void* context = nullptr;
    // Up to count bytes into destination: how many were read (0 only at the
    // end), or -1 when reading failed (the context keeps why).
    int32_t (*read)(void* context, uint8_t* destination, int32_t count) = nullptr;
};

// Where the copy goes, by position.
struct ply_push {
    void* context = nullptr;
    // Writes count bytes at position; false when it failed (the context
    // keeps why).
    bool (*write_at)(void* context, int64_t position, const uint8_t* source, int32_t count) = nullptr;
};

inline constexpr int32_t ply_copy_buffer_bytes = 64 * 1024;
// The longest header kept while it is read (a header line of the converter
// is at most 65536 bytes; this allows a few hundred of them).
inline constexpr int32_t ply_copy_longest_header = 1024 * 1024;
// The longest ASCII value: longer text is no number.
inline constexpr int32_t ply_copy_longest_value = 256;

enum ply_copy_outcome : uint8_t {
    ply_copy_done = 0,
    ply_copy_refused,      // the input is no PLY file that can be read: fault says why
    ply_copy_pull_failed,  // the pull returned -1
    ply_copy_push_failed,  // the push returned false
};

struct ply_copy_result {
    ply_copy_outcome outcome = ply_copy_done;
    bool rewritten = false; // the copy holds a rewritten header and body; false: the bytes as they came
    int64_t length = 0;     // bytes of the copy
    std::string fault;      // why it was refused: "element face, record 3, property vertex_indices: ..."
    std::string warning;    // one line for the whole input, or empty (values beyond a record's declared ones)
    bool not_ply = false;   // refused because the first bytes are not "ply" (only_ply)
};

// Whether the input's header asks for a rewrite: an ASCII or big-endian
// header, or one with a "tristrips" element. Reads the header only. False
// for a binary little-endian header without strips and for anything that
// is not a header this reader takes (the converter refuses that by its own
// rows). *failed is set when the pull failed.
bool ply_copy_needs_rewrite(ply_pull pull, bool* failed);

// Copies the input into push from position 0, rewritten where
// ply_copy_needs_rewrite says so and as it is otherwise. only_ply: refuse at
// once an input whose first bytes (after blanks) are not "ply", before
// anything is copied; an empty input is copied empty.
ply_copy_result ply_copy_little_endian(ply_pull pull, ply_push push, bool only_ply);

// Copies the input as it is, from position 0.
ply_copy_result ply_copy_verbatim(ply_pull pull, ply_push push);
