// What each whole cleaning scan of the copy makes of a line, worked out the
// plain way: the model the scans' statements and the copy's quick cleaning
// are both checked against. The result goes to `to` (length bytes of room)
// and its length is returned.
#pragma once

#include <cstdint>

// The space scan drops the right-hand space of each pair from the right, so
// a run of n spaces loses its last n - 1: every run ends as one space.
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

// The comma scan drops the space in front of a comma from the right, which
// puts the comma next to the space before it, dropped next: a run of spaces
// in front of a comma goes whole. Built from the left, that is the spaces at
// the end of the text so far taken back at each comma.
inline int32_t copy_model_drop_spaces_before_commas(const uint8_t* from, int32_t length, uint8_t* to) {
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (from[i] == ',')
            while (kept > 0 && to[kept - 1] == ' ') --kept;
        to[kept++] = from[i];
    }
    return kept;
}
