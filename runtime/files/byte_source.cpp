// The input's bytes from a file where it lies, or through a private copy:
// of a stream, and of any PLY variant other than binary little-endian.
#include "runtime/files/byte_source.h"

#include <cstdio>
#include <functional>

#include "ply/ply_copy.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"
#include "runtime/files/handle_layer.h"
#include "runtime/files/input_pulls.h"
#include "runtime/files/path_causes.h"

namespace {

bool dash_is_standard_input = false;
bool read_variants = false;

// Standard input's descriptor: read, never opened or closed here.
constexpr int64_t standard_input_handle = 0;

void raise_because(int32_t n, const std::string& cause) { raise_error_because(n, cause); }

// What the copy's failure to be made or written says: where it was to be.
std::string copy_cause(handle_status status, bool out_of_room, const std::string& given, const std::string& folder) {
    if (out_of_room)
        return "the copy of " + given + " was stopped: it would leave less than 5% (or 1 GiB) of the file system of " +
               folder + " free";
    if (status == handle_no_space) return "no space left on the device for the copy of " + given + " in " + folder;
    if (status == handle_too_large) return "the file size limit is reached by the copy of " + given;
    return "no copy of " + given + " could be made in " + folder;
}

// What an input that does not begin as a PLY file is.
constexpr char not_ply_stream[] = "neither a PLY file nor gzip data";
constexpr char not_ply_gzip[] = "the gzip data holds no PLY file";

// Why a pull failed: nothing when the program is ending (no error is
// raised then). A refusal is the input's own fault (gzip data damaged or
// cut short), not the system's: it is no runtime error.
struct pull_failure {
    bool stopped = false;
    std::string cause;
    bool refused = false;
};

// Why the input last opened was refused for what it holds.
std::string refusal;

// Copies what the pull gives into a new private file: as it comes, or as a
// PLY file of any variant rewritten as binary little-endian (refusing
// what does not begin as one). False with the error raised, or when the
// program is ending.
bool copy_into_spool(const std::string& given, ply_pull pull, bool as_ply, const char* not_ply,
                     const std::function<pull_failure()>& failure_of_pull, byte_source* source) {
    std::string reopen_name, folder;
    input_copy_push copy;
    // Made with no end at once in between: a file that loses its name only
    // after it is made must not be left with one.
    process_end_hold();
    const handle_status made = handle_os.make_spool(&copy.handle, &reopen_name, &folder);
    process_end_release();
    if (made != handle_ok) {
        raise_because(error_path_file_access_error, copy_cause(made, false, given, folder));
        return false;
    }
    const ply_push push = input_copy_push_of(&copy);
    const ply_copy_result result = as_ply ? ply_copy_little_endian(pull, push, true) : ply_copy_verbatim(pull, push);
    if (result.outcome == ply_copy_done) {
        if (!result.warning.empty()) std::fprintf(stderr, "plyconv: %s: %s\n", given.c_str(), result.warning.c_str());
        source->name = reopen_name;
        source->copy_handle = copy.handle;
        return true;
    }
    handle_os.close(copy.handle);
    if (result.outcome == ply_copy_refused) {
        refusal = (result.not_ply ? std::string(not_ply) + ": " : std::string()) + result.fault;
    } else if (result.outcome == ply_copy_push_failed) {
        raise_because(error_path_file_access_error, copy_cause(copy.status, copy.out_of_room, given, folder));
    } else {
        const pull_failure failed = failure_of_pull();
        if (failed.refused)
            refusal = failed.cause;
        else if (!failed.stopped)
            raise_because(error_path_file_access_error, failed.cause);
    }
    return false;
}

// Copies a stream: as it comes, or, with variants read, judged by its first
// bytes (gzip data is inflated on the way).
bool copy_stream(int64_t handle, const std::string& given, byte_source* source) {
    input_stream_pull stream;
    stream.handle = handle;
    const auto stream_failure = [&] {
        return pull_failure{stream.stopped, path_cause(stream.status, given, path_reading)};
    };
    if (!read_variants) return copy_into_spool(given, input_stream_pull_of(&stream), false, "", stream_failure, source);
    if (!input_stream_peek(&stream, 2)) {
        const pull_failure failed = stream_failure();
        if (!failed.stopped) raise_because(error_path_file_access_error, failed.cause);
        return false;
    }
    if (!input_is_gzip(reinterpret_cast<const uint8_t*>(stream.peeked.data()), stream.peeked.size()))
        return copy_into_spool(given, input_stream_pull_of(&stream), true, not_ply_stream, stream_failure, source);
    input_gzip_pull gzip;
    gzip.inner = input_stream_pull_of(&stream);
    return copy_into_spool(given, input_gzip_pull_of(&gzip), true, not_ply_gzip, [&] {
        return gzip.fault.empty() ? stream_failure() : pull_failure{false, gzip.fault, true};
    }, source);
}

// A regular file with variants read: left where it lies when it is binary
// little-endian PLY without strips (or cannot be read here: the open says
// why), else copied rewritten. False with the error raised, or when the
// program is ending.
bool copy_file_if_needed(const std::string& name, byte_source* source) {
    input_file_pull file;
    if (handle_os.open(name.c_str(), true, false, false, false, &file.handle) != handle_ok) return true;
    uint8_t first[2] = {};
    int32_t got = 0;
    bool rewrite = false;
    const bool gzip_data =
        handle_os.read_at(file.handle, 0, first, 2, &got) == handle_ok && input_is_gzip(first, static_cast<size_t>(got));
    if (!gzip_data) {
        bool failed = false;
        rewrite = ply_copy_needs_rewrite(input_file_pull_of(&file), &failed) && !failed;
    }
    if (!gzip_data && !rewrite) {
        handle_os.close(file.handle);
        return true;
    }
    file.position = 0;
    const auto file_failure = [&] { return pull_failure{false, path_cause(file.status, name, path_reading)}; };
    bool copied = false;
    if (gzip_data) {
        input_gzip_pull gzip;
        gzip.inner = input_file_pull_of(&file);
        copied = copy_into_spool(name, input_gzip_pull_of(&gzip), true, not_ply_gzip, [&] {
            return gzip.fault.empty() ? file_failure() : pull_failure{false, gzip.fault, true};
        }, source);
    } else {
        copied = copy_into_spool(name, input_file_pull_of(&file), true, not_ply_stream, file_failure, source);
    }
    handle_os.close(file.handle);
    return copied;
}

} // namespace

void byte_source_dash_is_standard_input(bool on) { dash_is_standard_input = on; }

void byte_source_read_variants(bool on) { read_variants = on; }

const std::string& byte_source_refusal() { return refusal; }

bool byte_source_open(const std::string& name, byte_source* source) {
    *source = byte_source{};
    refusal.clear();
    source->name = name;
    if (dash_is_standard_input && name == byte_source_standard_input_name)
        return copy_stream(standard_input_handle, "standard input", source);

    handle_name_info info;
    // A name that cannot be looked up or a folder: the open itself says
    // what it finds there.
    if (handle_look_up(name, true, &info) != handle_ok || info.kind == handle_kind_directory) return true;
    if (info.kind != handle_kind_other) return read_variants ? copy_file_if_needed(name, source) : true;
    int64_t stream = -1;
    if (const handle_status opened = handle_os.open_stream(name.c_str(), &stream); opened != handle_ok) {
        raise_because(path_open_error(opened), path_cause(opened, name, path_reading));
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
