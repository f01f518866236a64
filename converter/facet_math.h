// The arithmetic of a facet: float32 values, formed in extended precision
// and rounded once when stored.
#pragma once

#include <cstdint>

#include "converter/converter_state.h"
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

// One term of the cross product: a * b - c * d. Out of line, compiled once:
// where the terms are not numbers, the sign of the NaN it gives depends on
// the order the compiler picks for the extended operations, and every way a
// facet is taken (statement by statement, at once) must give the same bytes.
float facet_cross_term(float a, float b, float c, float d);

// 376-384: the normal of the facet with corners 1, 2, 3 into normal_x,
// normal_y, normal_z, each statement run by run (a statement_runner, or an
// Io of the record statements). The differences are float32; the products
// and their difference are formed in extended precision and rounded once,
// when stored.
template <class Run>
void facet_normal_steps(Run& run, float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                        float z3) {
    converter_state& s = converter;
    float d = 0, e = 0, f = 0, g = 0, h = 0, l = 0;
    run(376, [&] { d = facet_difference(x1, x3); });
    run(377, [&] { e = facet_difference(y1, y3); });
    run(378, [&] { f = facet_difference(z1, z3); });
    run(379, [&] { g = facet_difference(x2, x3); });
    run(380, [&] { h = facet_difference(y2, y3); });
    run(381, [&] { l = facet_difference(z2, z3); });
    run(382, [&] { s.normal_x = facet_cross_term(e, l, h, f); });
    run(383, [&] { s.normal_y = facet_cross_term(f, g, d, l); });
    run(384, [&] { s.normal_z = facet_cross_term(d, h, e, g); });
}
