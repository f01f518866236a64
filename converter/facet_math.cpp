// The arithmetic of a facet that is compiled once.
#include "converter/facet_math.h"

[[gnu::noinline]] float facet_cross_term(float a, float b, float c, float d) {
    return static_cast<float>(static_cast<long double>(a) * b - static_cast<long double>(c) * d);
}
