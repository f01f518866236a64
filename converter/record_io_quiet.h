// The executor of a run of statements taken at once (record_runs.h) where
// nothing in them can fail, wait or go the long way: each statement runs as
// its body alone, its bytes moved in the rooms of the executor in memory.
#pragma once

#include <cstdint>

#include "converter/record_io_held.h"

struct record_io_quiet {
    record_io_held& held;

    template <class Body>
    auto step(int32_t, Body&& body) const {
        return body();
    }
    template <class Body>
    auto operator()(int32_t, Body&& body) const {
        return body();
    }
    void put_stl(double position, const void* bytes, int32_t count) const { held.put_stl(position, bytes, count); }
    bool put_stl_values(double position, const float* values, int32_t count) const {
        return held.put_stl_values(position, values, count);
    }
    // Not taken at once: a facet is taken so for a writer of STL bytes alone.
    void print_facet() const { held.print_facet(); }
};
