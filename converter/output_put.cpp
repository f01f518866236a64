// The puts of the writers of records: through the channel operations or to
// whoever takes them.
#include "converter/output_put.h"

#include "runtime/files/channels.h"

namespace {

output_put_taker taken;

} // namespace

void output_put(int32_t channel, int64_t position, const void* bytes, int32_t count) {
    if (taken.put != nullptr) return taken.put(taken.context, channel, position, bytes, count);
    byte_region region;
    channel_put(channel, position, byte_region_make(const_cast<void*>(bytes), count, &region), true);
}

output_put_taker output_put_take(output_put_taker taker) {
    const output_put_taker before = taken;
    taken = taker;
    return before;
}
