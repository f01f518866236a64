// The bytes a writer of records (output_takes_records) puts at a position
// of its file. They go through the channel operations, except while the
// record statements run in memory: the executor there (record_io_held.h)
// then takes them into the room it holds of the writer's file, and hands
// to the channel operations what it cannot take.
//
// Thread safety: program thread only.
#pragma once

#include <cstdint>

// count bytes at the 1-based position of the file on channel, as
// channel_put puts them (its runtime errors included).
void output_put(int32_t channel, int64_t position, const void* bytes, int32_t count);

// Who takes the puts instead of the channel operations: put with context,
// or nobody (put nullptr).
struct output_put_taker {
    void* context = nullptr;
    void (*put)(void* context, int32_t channel, int64_t position, const void* bytes, int32_t count) = nullptr;
};

// Makes taker the one who takes the puts from now on; returns the one
// before, to be given back.
output_put_taker output_put_take(output_put_taker taker);
