// Raw bytes on channels: byte regions, gets and puts at 1-based positions of
// binary and random channels, and the unchecked raw transfers.
#include <cstdlib>

#include "runtime/errors/errors.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_transfers.h"

int32_t last_read_count = 0;

namespace {

// The static store of byte_region_temp: records handed out one after the
// other from blocks that are never freed. Each block links the one before,
// so that every block stays reachable.
constexpr int32_t regions_per_block = 256;
struct region_block {
    region_block* previous;
    byte_region records[regions_per_block];
};
region_block* newest_block = nullptr;
int32_t regions_used = regions_per_block;

// The checks shared by get and put. Returns the slot, or -1 with the error
// raised. Sets *offset to the 0-based byte offset, or the current position.
int32_t transfer_start(int32_t channel, int64_t position, const byte_region* region, bool position_given,
                       bool writing, int64_t* offset) {
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) {
        raise_error(error_bad_file_name_or_number);
        return -1;
    }
    const handle_slot* s = handle_slot_at(slot);
    if (s->mode != mode_random && s->mode != mode_binary) {
        raise_error(error_bad_file_mode);
        return -1;
    }
    if (writing ? !s->can_write : !s->can_read) {
        raise_error(error_path_file_access_error);
        return -1;
    }
    const bool random = s->mode == mode_random;
    if (random && region->length > s->record_length) {
        raise_error(error_bad_record_length);
        return -1;
    }
    *offset = handle_current_position;
    if (!position_given) return slot;
    if (position < 1) {
        raise_error(error_bad_record_number);
        return -1;
    }
    *offset = position - 1;
    // A record number whose byte offset is beyond 64 bits is a position the
    // file cannot be moved to.
    if (random && __builtin_mul_overflow(position - 1, s->record_length, offset)) {
        raise_error(error_bad_file_mode);
        return -1;
    }
    return slot;
}

// On a random channel a transfer shorter than the record leaves the position
// at the end of the record.
void move_to_record_end(int32_t slot, int64_t position, const byte_region* region, bool position_given) {
    const handle_slot* s = handle_slot_at(slot);
    if (s->mode != mode_random || region->length >= s->record_length) return;
    int64_t record_end = 0;
    const bool overflow = position_given
                              ? __builtin_mul_overflow(position, s->record_length, &record_end)
                              : __builtin_add_overflow(s->position, s->record_length - region->length, &record_end);
    if (overflow || handle_failed(handle_seek(slot, record_end))) raise_error(error_bad_file_mode);
}

} // namespace

byte_region* byte_region_make(void* address, int32_t length, byte_region* record) {
    record->address = address;
    record->length = length < 0 ? 0 : length;
    return record;
}

byte_region* byte_region_temp(void* address, int32_t length) {
    if (regions_used == regions_per_block) {
        auto* block = static_cast<region_block*>(std::calloc(1, sizeof(region_block)));
        if (block == nullptr) raise_error(error_out_of_memory_4); // ends the process
        block->previous = newest_block;
        newest_block = block;
        regions_used = 0;
    }
    return byte_region_make(address, length, &newest_block->records[regions_used++]);
}

void channel_get(int32_t channel, int64_t position, const byte_region* region, bool position_given) {
    if (error_is_pending()) return;
    int64_t offset = 0;
    const int32_t slot = transfer_start(channel, position, region, position_given, false, &offset);
    if (slot < 0) return;
    int32_t done = 0;
    // A short read is no error: the missing bytes read as 0 and end_flag is set.
    const handle_status status = handle_read(slot, offset, region->address, region->length, &done);
    if (handle_failed(status)) {
        channel_raise_transfer_error(status, slot, path_reading);
        return;
    }
    if (status == handle_ok) move_to_record_end(slot, position, region, position_given);
}

void channel_put(int32_t channel, int64_t position, const byte_region* region, bool position_given) {
    if (error_is_pending()) return;
    int64_t offset = 0;
    const int32_t slot = transfer_start(channel, position, region, position_given, true, &offset);
    if (slot < 0) return;
    if (handle_status status = handle_write(slot, offset, region->address, region->length); status != handle_ok) {
        channel_raise_transfer_error(status, slot, path_writing);
        return;
    }
    move_to_record_end(slot, position, region, position_given);
}

void channel_read_raw(int32_t channel, int32_t offset, void* destination, int32_t count) {
    last_read_count = 0;
    if (error_is_pending()) return;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) {
        raise_error(error_bad_file_name_or_number);
        return;
    }
    if (!handle_slot_at(slot)->can_read) {
        raise_error(error_path_file_access_error);
        return;
    }
    int32_t done = 0;
    const handle_status status = handle_read(slot, offset, destination, count, &done);
    if (handle_failed(status)) {
        channel_raise_transfer_error(status, slot, path_reading);
        return;
    }
    last_read_count = done;
}

void channel_write_raw(int32_t channel, int32_t offset, const void* source, int32_t count) {
    if (error_is_pending()) return;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) {
        raise_error(error_bad_file_name_or_number);
        return;
    }
    if (!handle_slot_at(slot)->can_write) {
        raise_error(error_path_file_access_error);
        return;
    }
    if (handle_status status = handle_write(slot, offset, source, count); status != handle_ok)
        channel_raise_transfer_error(status, slot, path_writing);
}

int64_t channel_length(int32_t channel) {
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) return -1;
    int64_t size = 0;
    return handle_size(slot, &size) == handle_ok ? size : -1;
}
