// The write buffer and the block cache of a slot.
#include "runtime/files/handle_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>

handle_status handle_buffer_flush(int64_t os_handle, handle_write_buffer* buffer, int64_t* written_end) {
    if (buffer->length == 0) return handle_ok;
    const int32_t length = buffer->length;
    buffer->length = 0;
    int32_t done = 0;
    const handle_status status = handle_os.write_at(os_handle, buffer->start, buffer->bytes, length, &done);
    *written_end = buffer->start + done;
    if (status != handle_ok) return status;
    return done < length ? handle_short_write : handle_ok;
}

bool handle_buffer_take(handle_write_buffer* buffer, int64_t offset, const void* source, int32_t count) {
    // The bytes must join the run without a gap (a gap would hide the file's
    // own bytes there) and end below the limit.
    if (buffer->length == 0 || offset < buffer->start || offset > buffer->start + buffer->length) return false;
    if (offset + count > buffer->limit) return false;
    const int64_t at = offset - buffer->start;
    std::memcpy(buffer->bytes + at, source, static_cast<size_t>(count));
    if (at + count > buffer->length) buffer->length = static_cast<int32_t>(at + count);
    return true;
}

void handle_buffer_start(handle_write_buffer* buffer, int64_t offset, int64_t limit, const void* source,
                         int32_t count) {
    buffer->start = offset;
    buffer->limit = limit;
    std::memcpy(buffer->bytes, source, static_cast<size_t>(count));
    buffer->length = count;
}

void handle_buffer_free(handle_write_buffer* buffer) {
    std::free(buffer->bytes);
    *buffer = handle_write_buffer{};
}

bool handle_bytes_grow(uint8_t** bytes, int32_t* capacity, int64_t need, int64_t most) {
    if (need <= *capacity) return true;
    if (need > most) return false;
    const int64_t wanted = std::min(most, std::max(need, 2 * static_cast<int64_t>(*capacity)));
    auto* grown = static_cast<uint8_t*>(std::realloc(*bytes, static_cast<size_t>(wanted)));
    if (grown == nullptr) return false;
    *bytes = grown;
    *capacity = static_cast<int32_t>(wanted);
    return true;
}

namespace {

// The set a block goes to, by its number in the file.
int32_t set_index(int64_t block_start) {
    return static_cast<int32_t>((block_start / handle_block_bytes) % handle_cache_sets);
}

// The cached block that starts at block_start, or nullptr. Counts no use.
handle_cached_block* block_in_set(const handle_block_cache* cache, int64_t block_start) {
    handle_cache_set* set = cache->sets[set_index(block_start)];
    if (set == nullptr) return nullptr;
    for (int32_t i = 0; i < set->ways; ++i)
        if (set->blocks[i].start == block_start) return &set->blocks[i];
    return nullptr;
}

// The same, made the block used last.
handle_cached_block* block_holding(handle_block_cache* cache, int64_t block_start) {
    if (cache->recent != nullptr && cache->recent->start == block_start) return cache->recent;
    handle_cached_block* block = block_in_set(cache, block_start);
    if (block != nullptr) cache->recent = block;
    return block;
}

// Notes that the block at block_start is read from the OS; true when it has
// been read often enough before that a block more for it pays: a fresh
// block of memory costs as much as some reads of a block from the OS.
bool read_often(handle_block_cache* cache, int64_t block_start) {
    const size_t number = static_cast<size_t>(block_start / handle_block_bytes);
    if (number >= cache->reads.size()) {
        try {
            cache->reads.resize(number + 1 + number / 4, 0); // a quarter more: few resizes, little to spare
        } catch (const std::bad_alloc&) {
            return false; // no memory for the count: taken as a first read
        }
    }
    uint8_t& reads = cache->reads[number];
    if (reads < 255) ++reads;
    return reads > handle_cache_reads_before_growing;
}

// The place for the block at block_start in its set: a block not yet in use
// when the set may grow (always for its first, else for a block read often),
// else the least recently used. nullptr without memory.
handle_cached_block* place_for(handle_block_cache* cache, int64_t block_start) {
    handle_cache_set*& set = cache->sets[set_index(block_start)];
    if (set == nullptr) set = new (std::nothrow) handle_cache_set;
    if (set == nullptr) return nullptr;
    const bool often = read_often(cache, block_start);
    if (set->ways == 0 || (often && set->ways < handle_cache_ways)) {
        handle_cached_block* block = &set->blocks[set->ways];
        if (block->bytes == nullptr) block->bytes = static_cast<uint8_t*>(std::malloc(handle_block_bytes));
        if (block->bytes != nullptr) {
            ++set->ways;
            return block;
        }
        if (set->ways == 0) return nullptr;
    }
    handle_cached_block* victim = &set->blocks[0];
    for (int32_t i = 1; i < set->ways; ++i)
        if (set->blocks[i].last_use < victim->last_use) victim = &set->blocks[i];
    return victim;
}

// Reads the block at block_start into its place. nullptr when no memory
// could be had for it (the caller reads directly).
handle_cached_block* block_load(int64_t os_handle, handle_block_cache* cache, int64_t block_start,
                                handle_status* status) {
    handle_cached_block* block = place_for(cache, block_start);
    if (block == nullptr) return nullptr;
    if (cache->recent == block) cache->recent = nullptr;
    block->start = -1;
    int32_t got = 0;
    *status = handle_os.read_at(os_handle, block_start, block->bytes, handle_block_bytes, &got);
    if (*status != handle_ok) return nullptr;
    block->start = block_start;
    block->length = got;
    cache->recent = block;
    cache->holds_any = true;
    return block;
}

} // namespace

handle_status handle_cache_read(int64_t os_handle, handle_block_cache* cache, int64_t offset, uint8_t* destination,
                                int32_t count, int32_t* done) {
    *done = 0;
    while (*done < count) {
        const int64_t at = offset + *done;
        const int64_t block_start = at - at % handle_block_bytes;
        handle_status status = handle_ok;
        handle_cached_block* block = block_holding(cache, block_start);
        if (block == nullptr) block = block_load(os_handle, cache, block_start, &status);
        if (block == nullptr) {
            if (status != handle_ok) return status;
            // No memory for a block: the rest straight from the OS.
            int32_t got = 0;
            status = handle_os.read_at(os_handle, at, destination + *done, count - *done, &got);
            if (status != handle_ok) return status;
            *done += got;
            return handle_ok;
        }
        block->last_use = ++cache->clock;
        const int64_t into = at - block_start;
        if (into >= block->length) return handle_ok; // the file ends before at
        const int64_t available = block->length - into;
        const int32_t part = static_cast<int32_t>(available < count - *done ? available : count - *done);
        std::memcpy(destination + *done, block->bytes + into, static_cast<size_t>(part));
        *done += part;
        if (block->length < handle_block_bytes && *done < count) return handle_ok; // ends inside this block
    }
    return handle_ok;
}

const uint8_t* handle_cache_block(handle_block_cache* cache, int64_t offset, int64_t* start, int32_t* length) {
    const int64_t block_start = offset - offset % handle_block_bytes;
    handle_cached_block* block = block_holding(cache, block_start);
    if (block == nullptr || offset - block_start >= block->length) return nullptr;
    block->last_use = ++cache->clock;
    *start = block_start;
    *length = block->length;
    return block->bytes;
}

const handle_cached_block* handle_cache_recent(const handle_block_cache* cache) { return cache->recent; }

bool handle_cache_holds(const handle_block_cache* cache, int64_t offset, int32_t count) {
    const int64_t block_start = offset - offset % handle_block_bytes;
    const handle_cached_block* block = block_in_set(cache, block_start);
    return block != nullptr && offset + count <= block->start + block->length;
}

void handle_cache_forget(handle_block_cache* cache) {
    for (handle_cache_set* set : cache->sets)
        if (set != nullptr)
            for (handle_cached_block& block : set->blocks) block.start = -1;
    cache->recent = nullptr;
    cache->holds_any = false;
}

void handle_cache_free(handle_block_cache* cache) {
    for (handle_cache_set*& set : cache->sets) {
        if (set == nullptr) continue;
        for (handle_cached_block& block : set->blocks) std::free(block.bytes);
        delete set;
        set = nullptr;
    }
    *cache = handle_block_cache{};
}
