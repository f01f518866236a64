// The record statements' bytes through the channel operations.
#include "converter/record_io_channels.h"

#include "converter/converter_state.h"
#include "runtime/files/channels.h"
#include "runtime/strings/number_text.h"

// Wraps the caller's buffer in a byte region and reads count bytes from the PLY input channel at
// the position rounded to a whole number.
void record_io_channels::get(double position, void* bytes, int32_t count) const {
    byte_region region;
    channel_get(ply_input_channel, round_to_integer(position), byte_region_make(bytes, count, &region), true);
}

// As get, but writes to the facet writer's channel; the const_cast only fits the source bytes to
// byte_region_make's parameter.
void record_io_channels::put_stl(double position, const void* bytes, int32_t count) const {
    byte_region region;
    channel_put(output_chosen.facets->channel, round_to_integer(position),
                byte_region_make(const_cast<void*>(bytes), count, &region), true);
}
