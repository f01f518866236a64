// What a slot holds of its file beyond the OS: the bytes written and not yet
// handed to the OS (one write buffer), and copies of blocks read (a small,
// bounded block cache). The handle layer (handle_transfers.cpp) decides when to
// use them; this file only keeps them right.
//
// Invariants
// - The bytes of a file as the channels see them are the OS file with the
//   write buffer laid over it. The buffer holds one run of bytes without
//   gaps; it never holds a byte at or beyond its limit, which the OS has
//   promised to take (handle_os.room) when the run began.
// - A cached block is an exact copy of the OS file at the time it was read;
//   a block shorter than handle_block_bytes ends where the file ended then.
//   A slot never holds cached blocks and buffered bytes at the same time:
//   a write drops the blocks, a read first writes the buffer out.
// - Memory is bounded: one buffer of handle_write_bytes and at most
//   handle_cache_blocks blocks of handle_block_bytes per slot, allocated on
//   first use and freed when the slot closes.
//
// Thread safety: program thread only, like the slots themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/files/handle_os.h"

// Sizes. The write buffer holds 64 KiB: one OS write still moves a thousand
// or more printed lines or STL facets, and the buffer is small enough that a
// small conversion touches few fresh pages of memory (each costs more than
// an OS write of a page: a page fault, which in a virtual machine is
// dearer still).
//
// Blocks are 16 KiB, kept in handle_cache_sets sets of up to
// handle_cache_ways blocks each (8 MiB at most): a read of the PLY body
// streams through the blocks while the STL writer's corner look-ups jump
// back into the vertex records. A set starts with one block and takes
// another only for a block read from the OS more than
// handle_cache_reads_before_growing times (the file is read back and forth,
// not streamed; a fresh block of memory costs as much as a few reads of it),
// so that a file read from start to end keeps one block per set. Corner
// look-ups into vertex records the cache can hold are then met in memory
// whatever the order of the faces; larger vertex records, in an order far
// from the faces', are met as far as the cache goes.
inline constexpr int32_t handle_write_bytes = 64 * 1024;
inline constexpr int32_t handle_block_bytes = 16 * 1024;
inline constexpr int32_t handle_cache_sets = 64;
inline constexpr int32_t handle_cache_ways = 8;
inline constexpr int32_t handle_cache_reads_before_growing = 3;

struct handle_write_buffer {
    uint8_t* bytes = nullptr; // handle_write_bytes, allocated on first use
    int64_t start = 0;        // file offset of bytes[0]
    int32_t length = 0;       // bytes held: offsets start .. start + length - 1
    int64_t limit = 0;        // offsets below this may be held (capacity and the OS's room)
};

struct handle_cached_block {
    uint8_t* bytes = nullptr; // handle_block_bytes, allocated on first use
    int64_t start = -1;       // file offset of bytes[0], a multiple of handle_block_bytes; -1 empty
    int32_t length = 0;       // bytes the file had there when the block was read
    uint32_t last_use = 0;    // for choosing the block to replace
};

// The blocks of the file whose number is a multiple of handle_cache_sets
// plus the set's index go to that set.
struct handle_cache_set {
    handle_cached_block blocks[handle_cache_ways];
    int32_t ways = 0; // blocks in use, from the first
};

struct handle_block_cache {
    handle_cache_set* sets[handle_cache_sets] = {}; // made on first use
    handle_cached_block* recent = nullptr;           // the block used last: most reads hit it again
    uint32_t clock = 0;                              // counts block uses
    bool holds_any = false;
    std::vector<uint8_t> reads; // per block of the file: reads from the OS so far (up to 255)
};

// Writes the buffered bytes out at their offset and empties the buffer, also
// when the OS fails (a failed write's bytes are lost, as without buffering).
// *written_end gets the offset after the last byte the OS took (unchanged
// when nothing was held). Returns handle_ok, the OS failure, or
// handle_short_write.
handle_status handle_buffer_flush(int64_t os_handle, handle_write_buffer* buffer, int64_t* written_end);

// Takes count bytes at offset into the buffer when they continue or overlap
// the run it holds and stay below its limit; false when they do not fit.
bool handle_buffer_take(handle_write_buffer* buffer, int64_t offset, const void* source, int32_t count);

// Starts a new run at offset with the given limit and takes the bytes (the
// buffer must be empty and the bytes must fit below the limit).
void handle_buffer_start(handle_write_buffer* buffer, int64_t offset, int64_t limit, const void* source,
                         int32_t count);

void handle_buffer_free(handle_write_buffer* buffer);

// Room for need bytes at *bytes, grown (realloc, at least doubling) when
// *capacity is less, up to most; false, nothing changed, when the need is
// above most or no memory can be had.
bool handle_bytes_grow(uint8_t** bytes, int32_t* capacity, int64_t need, int64_t most);

// Reads count bytes at offset through the cache. *done gets the bytes the
// file has there (fewer at its end). Fails only as the OS read fails.
handle_status handle_cache_read(int64_t os_handle, handle_block_cache* cache, int64_t offset, uint8_t* destination,
                                int32_t count, int32_t* done);

// The cached block that holds the byte at offset (its use counted as a
// read's would be), or nullptr: its bytes, the file offset of its first byte
// and its length. Never goes to the OS.
const uint8_t* handle_cache_block(handle_block_cache* cache, int64_t offset, int64_t* start, int32_t* length);

// The block used last (nullptr for none).
const handle_cached_block* handle_cache_recent(const handle_block_cache* cache);

// Whether one cached block holds the bytes offset .. offset + count - 1.
// Counts no use.
bool handle_cache_holds(const handle_block_cache* cache, int64_t offset, int32_t count);

// Forgets every cached block (their memory is kept for reuse).
void handle_cache_forget(handle_block_cache* cache);

void handle_cache_free(handle_block_cache* cache);
