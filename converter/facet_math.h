// The arithmetic of a facet: float32 values, formed in extended precision
// and rounded once when stored.
#pragma once

#include <cstdint>

#include "converter/counted_loop.h"

// The index + 1 of a corner, formed in 32-bit arithmetic (wrapping at the
// top) and stored as float64.
inline double facet_corner_vertex(int32_t index) {
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(index) + 1u));
}

// A difference of two coordinates: the exact difference rounded once to
// float32. Formed in extended precision and rounded again to float32, it is
// the same number (a difference rounded first to 64 bits and then to 24 is
// rounded as if at once), so the float32 subtraction gives it directly.
inline float facet_difference(float a, float b) { return a - b; }

// One term of the cross product: a * b - c * d.
inline float facet_cross_term(float a, float b, float c, float d) {
    return static_cast<float>(static_cast<long double>(a) * b - static_cast<long double>(c) * d);
}
