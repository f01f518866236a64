// The channel table: opening and closing channels, the names their files
// are shown by, and the runtime errors of failed opens and transfers.
#include <map>
#include <string>

#include "runtime/errors/errors.h"
#include "runtime/files/byte_source.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channel_numbers.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_transfers.h"

namespace {

// Channel number -> the name its file is known by in reports.
std::map<int32_t, std::string> shown_names;

// The name the next open reports (channel_show_next_open_as); empty when none.
std::string next_shown;

void table_bind(int32_t channel, int32_t slot, const std::string& shown) {
    channel_bind(channel, slot);
    shown_names[channel] = shown;
}

void table_unbind(int32_t channel) {
    channel_unbind(channel);
    shown_names.erase(channel);
}

// The shown name of a bound channel, taken before it is unbound.
std::string shown_name_of(int32_t channel) {
    const auto it = shown_names.find(channel);
    return it == shown_names.end() ? std::string() : it->second;
}

// Raises the error of a failed transfer with the cause that names the file.
void raise_transfer_error(handle_status status, const std::string& shown, path_use use);

// A read of the first byte or a look at the length right after an open.
int32_t open_check_error(handle_status status) {
    return handle_refused(status) ? error_permission_denied : error_path_file_access_error;
}

// Raises n, with the cause when there is one.
void raise_with_cause(int32_t n, const std::string& cause) {
    if (cause.empty()) {
        raise_error(n);
    } else {
        raise_error_because(n, cause);
    }
}

bool codes_valid(int32_t mode, int32_t access, int32_t sharing) {
    return mode >= mode_random_default && mode <= mode_append && access >= 0 && access <= 3 && sharing >= 0 &&
           sharing <= 4;
}

// A number an open may bind: positive and not bound. Raises 52 or 55 when not.
bool channel_number_free(int32_t channel) {
    if (channel <= 0) {
        raise_error(error_bad_file_name_or_number);
        return false;
    }
    if (channel_slot_of(channel) >= 0) {
        raise_error(error_file_already_open);
        return false;
    }
    return true;
}

// Opens the file with the handle layer and binds the channel number to it;
// then the mode's own first steps (record length, append position, the
// byte-26 look of an input channel). Reports name the file shown.
void open_and_bind(const std::string& os_name, const std::string& shown, int32_t mode, int32_t access_bits,
                   int32_t restriction_bits, int32_t creation, int32_t channel, int64_t record_length) {
    const path_use use = (access_bits & handle_access_write) != 0 ? path_writing : path_reading;
    int32_t slot = -1;
    if (handle_status status = handle_open(os_name, access_bits, restriction_bits, creation, &slot);
        status != handle_ok) {
        raise_with_cause(path_open_error(status), path_cause(status, shown, use));
        return;
    }

    table_bind(channel, slot, shown);
    handle_slot* s = handle_slot_at(slot);
    s->channel = channel;
    s->mode = static_cast<uint8_t>(mode == mode_append ? mode_output : mode);
    s->print_column = 1;
    if (mode == mode_random) s->record_length = record_length;

    if (mode == mode_append || mode == mode_input) {
        int64_t size = 0;
        if (handle_status status = handle_size(slot, &size); status != handle_ok) {
            raise_with_cause(open_check_error(status), path_cause(status, shown, path_reading));
            return;
        }
        if (size > 0 && mode == mode_append) {
            // The first write goes after the last existing byte.
            handle_seek(slot, size);
        } else if (size > 0) {
            // A file that starts with byte 26 is at its end at once.
            uint8_t first = 0;
            int32_t done = 0;
            handle_status status = handle_read(slot, 0, &first, 1, &done);
            if (handle_failed(status)) {
                raise_with_cause(open_check_error(status), path_cause(status, shown, path_reading));
                return;
            }
            // The read has set or cleared end_flag; byte 26 sets it.
            if (done == 1 && first == 26) handle_slot_at(slot)->end_flag = true;
            handle_seek(slot, 0);
        }
    }
}

} // namespace

void channel_raise_open_error(handle_status status, const std::string& name, path_use use) {
    raise_with_cause(path_open_error(status), path_cause(status, channel_take_shown_name(name), use));
}

void channel_show_next_open_as(const std::string& shown) { next_shown = shown; }

std::string channel_take_shown_name(const std::string& name) {
    if (next_shown.empty()) return name;
    std::string shown;
    shown.swap(next_shown);
    return shown;
}

std::string channel_shown_name_of_slot(int32_t slot) {
    const handle_slot* s = handle_slot_at(slot);
    return s == nullptr ? std::string() : shown_name_of(s->channel);
}

void channel_raise_transfer_error(handle_status status, int32_t slot, path_use use) {
    raise_transfer_error(status, channel_shown_name_of_slot(slot), use);
}

namespace {

void raise_transfer_error(handle_status status, const std::string& shown, path_use use) {
    switch (status) {
    case handle_invalid_slot:
        raise_error(error_invalid_handle);
        return;
    case handle_not_permitted:
        raise_error(error_bad_file_mode);
        return;
    case handle_negative_position:
        raise_error(error_illegal_function_call);
        return;
    case handle_access_refused:
    case handle_is_directory:
        raise_with_cause(error_permission_denied, path_cause(status, shown, use));
        return;
    default:
        // Path/File access error: other failures, short writes; a full
        // device or the file size limit named as the cause.
        raise_with_cause(error_path_file_access_error, path_cause(status, shown, use));
        return;
    }
}

} // namespace

void channel_open(byte_string* name, int32_t mode, int32_t access, int32_t sharing, int32_t channel,
                  int64_t record_length, bool record_length_given) {
    // A name to show given for this open is this open's, whatever happens.
    const std::string shown = channel_take_shown_name(std::string());
    if (error_is_pending()) return;
    if (mode == mode_random_default) mode = mode_random;
    // A record length of -1 counts as none given.
    if (record_length_given && record_length == -1) record_length_given = false;
    if ((record_length_given && record_length < 1) || !codes_valid(mode, access, sharing)) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (!channel_number_free(channel)) return;

    int32_t access_bits = 0;
    int32_t creation = handle_open_existing;
    switch (mode) {
    case mode_random:
    case mode_binary:
        access_bits = handle_access_read | handle_access_write;
        creation = handle_open_create_fallback;
        break;
    case mode_input:
        access_bits = handle_access_read;
        creation = handle_open_existing;
        break;
    case mode_output:
        access_bits = handle_access_write;
        creation = handle_open_create_empty;
        break;
    case mode_append:
        access_bits = handle_access_write;
        creation = handle_open_or_create;
        break;
    }
    if (access != 0) {
        const int32_t access_codes[] = {0, handle_access_read | handle_access_write, handle_access_read,
                                        handle_access_write};
        access_bits = access_codes[access];
        // An access asked for explicitly gets no fallback to another one.
        if (creation == handle_open_create_fallback) creation = handle_open_or_create;
    }
    const int32_t restriction_codes[] = {0, 0, handle_lock_read | handle_lock_write, handle_lock_read,
                                         handle_lock_write};
    const std::string os_name = name == nullptr ? std::string() : handle_os_name(name->bytes, name->length);
    open_and_bind(os_name, shown.empty() ? os_name : shown, mode, access_bits, restriction_codes[sharing], creation,
                  channel, record_length_given ? record_length : 128);
}

void channel_open_for_reading(byte_string* name, int32_t channel) {
    channel_take_shown_name(std::string()); // the name given is the one shown
    if (error_is_pending()) return;
    if (!channel_number_free(channel)) return;
    const std::string given = name == nullptr ? std::string() : handle_os_name(name->bytes, name->length);
    // A regular file is read where it lies; a stream is read through a
    // copy of it (byte_source.h). Either way the channel reads by position,
    // and reports name the file as given.
    byte_source source;
    if (!byte_source_open(given, &source)) return;
    open_and_bind(source.name, given.empty() ? source.name : given, mode_binary, handle_access_read, 0,
                  handle_open_existing, channel, 128);
    byte_source_close(&source);
}

void channel_filter_lines(int32_t channel, handle_line_filter filter) {
    if (error_is_pending()) return;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) {
        raise_error(error_bad_file_name_or_number);
        return;
    }
    if (handle_slot_at(slot)->mode != mode_output) {
        raise_error(error_bad_file_mode);
        return;
    }
    if (const handle_status status = handle_filter_lines(slot, filter); status != handle_ok)
        channel_raise_transfer_error(status, slot, path_writing);
}

void channel_close(int32_t channel) {
    if (error_is_pending()) return;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) return;
    const std::string shown = shown_name_of(channel);
    const handle_status status = handle_close(slot);
    table_unbind(channel);
    // Bytes held for the file that could not be written out at the close.
    if (status != handle_ok) raise_transfer_error(status, shown, path_writing);
}

void channel_close_discarding(int32_t channel) {
    if (error_is_pending()) return;
    const int32_t slot = channel_slot_of(channel);
    if (slot < 0) return;
    handle_close_discarding(slot);
    table_unbind(channel);
}

bool channel_positionable(int32_t channel) {
    bool can = false;
    return handle_positionable(channel_slot_of(channel), &can) == handle_ok && can;
}

int64_t channel_length_now(int32_t channel) {
    int64_t size = 0;
    return handle_size_now(channel_slot_of(channel), &size) == handle_ok ? size : -1;
}

void channel_close_all() {
    if (error_is_pending()) return;
    for (int32_t channel = channel_first_bound(); channel != 0; channel = channel_first_bound()) {
        const std::string shown = shown_name_of(channel);
        const handle_status status = handle_close(channel_slot_of(channel));
        table_unbind(channel);
        if (status != handle_ok) raise_transfer_error(status, shown, path_writing);
    }
}
