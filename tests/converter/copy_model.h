// What each step of a text line's cleaning makes of it, worked out the plain
// way: the model the quick cleaning is checked against. The result goes to
// `to` (length bytes of room) and its length is returned.
#pragma once

#include <cstdint>

// Every run of spaces ends as one space.
inline int32_t copy_model_collapse_space_runs(const uint8_t* from, int32_t length, uint8_t* to) {
    int32_t kept = 0;
    bool after_space = false;
    for (int32_t i = 0; i < length; ++i) {
        const bool space = from[i] == ' ';
        if (!(space && after_space)) to[kept++] = from[i];
        after_space = space;
    }
    return kept;
}

// A run of spaces in front of a comma goes whole: built from the left, the
// spaces at the end of the text so far are taken back at each comma.
inline int32_t copy_model_drop_spaces_before_commas(const uint8_t* from, int32_t length, uint8_t* to) {
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (from[i] == ',')
            while (kept > 0 && to[kept - 1] == ' ') --kept;
        to[kept++] = from[i];
    }
    return kept;
}
