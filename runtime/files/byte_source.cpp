// The input's bytes from a file where it lies, or from a stream through a
// private copy.
#include "runtime/files/byte_source.h"

#include <memory>

#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/path_causes.h"

namespace {

bool dash_is_standard_input = false;

// Standard input's descriptor: read, never opened or closed here.
constexpr int64_t standard_input_handle = 0;

bool program_ending() {
    // Relaxed: polled; the exit sequence or a signal sets it and waits.
    return run_state.stop_program.load(std::memory_order_relaxed) != 0;
}

void raise_because(int32_t n, const std::string& cause) { raise_error_because(n, cause); }

// What the copy's failure to be made or written says: where it was to be.
std::string copy_cause(handle_status status, const std::string& given, const std::string& folder) {
    if (status == handle_no_space) return "no space left on the device for the copy of " + given + " in " + folder;
    if (status == handle_too_large) return "the file size limit is reached by the copy of " + given;
    return "no copy of " + given + " could be made in " + folder;
}

// Copies the stream whole into a new private file. False with the error
// raised, or when the program is ending.
bool copy_stream(int64_t stream, const std::string& given, byte_source* source) {
    std::string reopen_name, folder;
    int64_t copy = -1;
    // Made with no end at once in between: a file that loses its name only
    // after it is made must not be left with one.
    process_end_hold();
    const handle_status made = handle_os.make_spool(&copy, &reopen_name, &folder);
    process_end_release();
    if (made != handle_ok) {
        raise_because(error_path_file_access_error, copy_cause(made, given, folder));
        return false;
    }
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[byte_source_copy_bytes]);
    int64_t length = 0;
    for (;;) {
        if (program_ending()) {
            handle_os.close(copy);
            return false;
        }
        int32_t got = 0;
        bool ended = false;
        const handle_status read =
            handle_os.read_stream(stream, buffer.get(), byte_source_copy_bytes, byte_source_wait_ms, &got, &ended);
        if (read != handle_ok) {
            handle_os.close(copy);
            raise_because(error_path_file_access_error, path_cause(read, given, path_reading));
            return false;
        }
        if (ended) break;
        if (got == 0) continue;
        int32_t written = 0;
        handle_status wrote = handle_os.write_at(copy, length, buffer.get(), got, &written);
        if (wrote == handle_ok && written < got) wrote = handle_short_write;
        if (wrote != handle_ok) {
            handle_os.close(copy);
            raise_because(error_path_file_access_error, copy_cause(wrote, given, folder));
            return false;
        }
        length += got;
    }
    source->name = reopen_name;
    source->copy_handle = copy;
    return true;
}

} // namespace

void byte_source_dash_is_standard_input(bool on) { dash_is_standard_input = on; }

bool byte_source_open(const std::string& name, byte_source* source) {
    *source = byte_source{};
    source->name = name;
    if (dash_is_standard_input && name == byte_source_standard_input_name)
        return copy_stream(standard_input_handle, "standard input", source);

    handle_name_info info;
    // A name that cannot be looked up, a regular file or a folder: the open
    // itself says what it finds there.
    if (handle_look_up(name, true, &info) != handle_ok || info.kind != handle_kind_other) return true;
    int64_t stream = -1;
    if (const handle_status opened = handle_os.open_stream(name.c_str(), &stream); opened != handle_ok) {
        raise_because(channel_open_error(opened), path_cause(opened, name, path_reading));
        return false;
    }
    const bool copied = copy_stream(stream, name, source);
    handle_os.close(stream);
    return copied;
}

void byte_source_close(byte_source* source) {
    if (source->copy_handle >= 0) handle_os.close(source->copy_handle);
    source->copy_handle = -1;
}
