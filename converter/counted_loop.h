// The counted loops of the converter (FOR variable = first TO bound).
//
// The loop head is a statement of its own: its line number is used before
// every pass and once more before the test that ends the loop. Upwards the
// loop variable runs 1, 2, ... over the whole numbers not above the bound (a
// bound of 2.5 gives two passes, a bound below 1 none). The passes are counted
// in a 64-bit integer: a float32 loop variable stops changing at 2^24, where
// adding 1 no longer moves it, so a count beyond it must not depend on the
// variable. Up to 2^24 the variable holds exactly what the float arithmetic
// of the loop gives; beyond, the nearest float32 of the pass number.
#pragma once

#include <cstdint>

#include "runtime/program/statement.h"

// Arithmetic on the converter's numbers is done in extended precision; the
// result is rounded to the field's type when it is stored.
inline long double extended(double value) { return static_cast<long double>(value); }

// The number of passes of a loop from 1 up to bound.
inline int64_t counted_loop_passes(long double bound) {
    if (!(bound >= 1.0L)) return 0; // below 1, or not a number
    constexpr long double most = 9223372036854775807.0L;
    if (bound >= most) return INT64_MAX;
    return static_cast<int64_t>(bound); // the whole part: bound is positive
}

// FOR variable = 1 TO bound where the body may take several passes in one
// go: it is given the passes left and returns how many it took (at least
// one). The loop head's statement then runs once, with the variable at the
// next pass, as it would after the last of them.
template <class Runner, class Variable, class Body>
void counted_loop_up_taking(Runner& run, int32_t line, Variable& variable, long double bound,
                            Body&& body) {
    const int64_t passes = counted_loop_passes(bound);
    int64_t pass = 1;
    run(line, [&] { variable = 1; });
    while (pass <= passes) {
        pass += body(passes - pass + 1);
        run(line, [&] { variable = static_cast<Variable>(pass); });
    }
}

// FOR variable = 1 TO bound: body runs once per pass.
template <class Runner, class Variable, class Body>
void counted_loop_up(Runner& run, int32_t line, Variable& variable, long double bound,
                     Body&& body) {
    counted_loop_up_taking(run, line, variable, bound, [&](int64_t) {
        body();
        return int64_t{1};
    });
}
