// The slot table and the rules of the handle layer, over the OS calls of
// handle_os, with the buffering of handle_buffer.
#include "runtime/files/handle_layer.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "runtime/errors/process_end.h"
#include "runtime/errors/run_state.h"

namespace {

std::vector<file_channel> slots;
std::vector<int32_t> released_slots; // last released at the back

void publish_table() { handle_table = {slots.data(), static_cast<int32_t>(slots.size())}; }

// The thread that opens files is the one that owns the slots (the program
// thread; a test's own thread).
thread_local bool opens_files_here = false;
bool end_hook_registered = false;

file_channel* slot_in_use(int32_t slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size() || !slots[slot].in_use) return nullptr;
    return &slots[slot];
}

int32_t slot_take() {
    if (!released_slots.empty()) {
        int32_t slot = released_slots.back();
        released_slots.pop_back();
        return slot;
    }
    slots.emplace_back();
    publish_table();
    return static_cast<int32_t>(slots.size() - 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Serial-port names: "COM" in any case, digits whose first is not 0 (or no
// digits), then ":". Anything else is an ordinary file name. There is no
// serial layer, so a well-formed port name is an unavailable device.
handle_status serial_port_check(const std::string& name) {
    if (name.size() < 4) return handle_ok;
    for (int i = 0; i < 3; ++i) {
        if ((name[i] | 0x20) != "com"[i]) return handle_ok;
    }
    size_t end = 3;
    if (name[end] == '0') return handle_ok; // a leading 0: an ordinary name
    while (end < name.size() && is_digit(name[end])) ++end;
    if (end == name.size() || name[end] != ':') return handle_ok;
    const size_t digits = end - 3;
    if (digits == 0 || digits > 6) return handle_bad_name;
    if (std::stol(name.substr(3, digits)) > 255) return handle_bad_name;
    return handle_device_unavailable;
}

// Whether a new opener with this access and these locks may share the file
// with the slots that already hold it: each side's locks must allow the
// other side's access. The OS does not enforce this between openers here,
// so the layer keeps the rule among its own slots.
bool sharing_allows(const handle_file_id& id, bool read, bool write, int32_t restriction_bits) {
    const bool lock_read = (restriction_bits & handle_lock_read) != 0;
    const bool lock_write = (restriction_bits & handle_lock_write) != 0;
    for (const file_channel& other : slots) {
        if (!other.in_use || !(other.file_id == id)) continue;
        if ((other.lock_read && read) || (other.lock_write && write)) return false;
        if ((lock_read && other.can_read) || (lock_write && other.can_write)) return false;
    }
    return true;
}

bool buffered(const file_channel& s) { return s.regular && !s.shared; }

// Sends reads the long way (handle_read's window closed).
void close_read_window(file_channel& s) {
    s.read_bytes = nullptr;
    s.read_start = 0;
    s.read_end = 0;
}

// A filtered slot's buffer handed over to its filter (last: the text ends
// here; the filter is finished). A line the filter leaves stays at the front
// of the buffer, in front of the text to come.
handle_status filter_out(file_channel& s, bool last) {
    handle_filter_state& f = *s.filter;
    handle_write_buffer& buffer = s.write_buffer;
    handle_status status = handle_ok;
    int32_t kept = 0;
    if (buffer.length > 0 || last) status = handle_filter_hand_over(&f, buffer.bytes, buffer.length, last, &kept);
    if (kept > 0 && kept < buffer.length)
        std::memmove(buffer.bytes, buffer.bytes + (buffer.length - kept), static_cast<size_t>(kept));
    buffer.start += buffer.length - kept;
    buffer.length = kept;
    // Once a worker takes the text, larger hand-overs wake it less often.
    if (f.started)
        (void)handle_bytes_grow(&buffer.bytes, &f.buffer_capacity, handle_filter_worker_bytes,
                                handle_filter_worker_bytes);
    buffer.limit = buffer.start + f.buffer_capacity;
    if (last) {
        const handle_status finished = handle_filter_finish(&f);
        if (status == handle_ok) status = finished;
    }
    return status;
}

// A write on a filtered slot: into the buffer, which is handed over first
// when the bytes do not fit, and grows when they still do not (a line
// longer than the buffer).
handle_status write_filtered(file_channel& s, const void* source, int32_t count) {
    handle_filter_state& f = *s.filter;
    handle_write_buffer& buffer = s.write_buffer;
    if (s.position != buffer.start + buffer.length) return handle_not_permitted;
    if (count > f.buffer_capacity - buffer.length) {
        if (const handle_status status = filter_out(s, false); status != handle_ok) return status;
        // The filter works with twice the text and more: the buffer stays
        // below a quarter of what it can take.
        if (!handle_bytes_grow(&buffer.bytes, &f.buffer_capacity, static_cast<int64_t>(buffer.length) + count,
                               INT32_MAX / 4))
            return handle_other_failure;
        buffer.limit = buffer.start + f.buffer_capacity;
    }
    std::memcpy(buffer.bytes + buffer.length, source, static_cast<size_t>(count));
    buffer.length += count;
    s.position += count;
    return handle_ok;
}

// Writes out the slot's buffer; the file length follows what the OS took.
handle_status write_out(file_channel& s, bool last = false) {
    if (s.filter != nullptr) return filter_out(s, last);
    int64_t written_end = 0;
    const handle_status status = handle_buffer_flush(s.os_handle, &s.write_buffer, &written_end);
    if (written_end > s.os_size) s.os_size = written_end;
    return status;
}

// Another opener is about to reach the file: every slot that holds it writes
// out and forgets what it holds, and keeps nothing from now on. A failure to
// write out stays with that slot until its next transfer or close.
void settle_file(const handle_file_id& id) {
    for (file_channel& other : slots) {
        if (!other.in_use || !(other.file_id == id)) continue;
        if (const handle_status status = write_out(other); status != handle_ok && other.held_failure == handle_ok)
            other.held_failure = status;
        if (other.cache != nullptr) handle_cache_forget(other.cache);
        close_read_window(other);
        other.shared = true;
    }
}

// The slot no longer shares its file when it is the last one that has it
// open; it may hold bytes again, from the file's length now.
void unshare_when_alone(const handle_file_id& id) {
    file_channel* alone = nullptr;
    for (file_channel& other : slots) {
        if (!other.in_use || !(other.file_id == id)) continue;
        if (alone != nullptr) return;
        alone = &other;
    }
    if (alone == nullptr || !alone->shared) return;
    int64_t size = 0;
    if (handle_os.size(alone->os_handle, &size) != handle_ok) return;
    alone->os_size = size;
    alone->shared = false;
}

// The position up to which a buffer run starting at offset may hold bytes:
// its capacity, and no further than the OS promises to take.
int64_t buffer_limit(const file_channel& s, int64_t offset) {
    int64_t room = 0;
    if (handle_os.room(s.os_handle, offset, &room) != handle_ok || room < 0) room = 0;
    return offset + std::min<int64_t>(room, handle_write_bytes);
}

// Reads through the slot's block cache: its buffer written out first, so
// that the blocks read hold every byte written.
handle_status read_buffered(file_channel& s, void* destination, int32_t count, int32_t* got) {
    if (handle_status status = write_out(s); status != handle_ok) return status;
    if (s.cache == nullptr) s.cache = new (std::nothrow) handle_block_cache;
    if (s.cache == nullptr) return handle_os.read_at(s.os_handle, s.position, destination, count, got);
    const handle_status status =
        handle_cache_read(s.os_handle, s.cache, s.position, static_cast<uint8_t*>(destination), count, got);
    // The next reads may take the block read last directly, while nothing
    // else is held.
    const handle_cached_block* recent = handle_cache_recent(s.cache);
    if (status == handle_ok && recent != nullptr && recent->start >= 0 && s.held_failure == handle_ok) {
        s.read_bytes = recent->bytes;
        s.read_start = recent->start;
        s.read_end = recent->start + recent->length;
    } else {
        close_read_window(s);
    }
    return status;
}

handle_status write_direct(file_channel& s, const void* source, int32_t count) {
    int32_t written = 0;
    const handle_status status = handle_os.write_at(s.os_handle, s.position, source, count, &written);
    s.position += written;
    if (s.position > s.os_size) s.os_size = s.position;
    if (status != handle_ok) return status;
    return written < count ? handle_short_write : handle_ok;
}

// The end of the process: whatever is still buffered goes to the OS. Only
// the thread that owns the slots may touch them; from another thread (a
// critical error there) the program thread is first ordered to stop, as the
// exit sequence does, and the buffers are written out once it has parked.
void write_out_at_process_end() {
    // Acquire: the program thread's last transfers happen-before this.
    auto parked = [] { return (run_state.parked_threads.load(std::memory_order_acquire) & parked_program_bit) != 0; };
    if (!opens_files_here && !parked()) {
        // Relaxed: polled by the program thread at its next statement end.
        run_state.stop_program.store(1, std::memory_order_relaxed);
        run_state.event_pending.store(1, std::memory_order_relaxed);
        for (int waited = 0; waited < 1000 && !parked(); waited += 10) run_sleep_ms(10);
        if (!parked()) return; // still inside a statement: its buffers cannot be touched safely
    }
    (void)handle_write_out_all();
}

// One open with one access: open or create as asked, refuse a sharing
// conflict, and with empty_it open again truncating when the file is not
// empty. The sharing check comes before the truncation, so a refused open
// leaves the file as it was.
handle_status open_once(const std::string& name, bool read, bool write, int32_t restriction_bits, bool create,
                        bool empty_it, int64_t* os_handle, handle_file_id* id) {
    handle_status status = handle_os.open(name.c_str(), read, write, create, false, os_handle);
    if (status != handle_ok) return status;
    status = handle_os.identity(*os_handle, id);
    if (status == handle_ok && !sharing_allows(*id, read, write, restriction_bits)) status = handle_access_refused;
    // Slots that already hold the file write out before its length is asked
    // or it is emptied.
    if (status == handle_ok) settle_file(*id);
    int64_t size = 0;
    if (status == handle_ok && empty_it) status = handle_os.size(*os_handle, &size);
    if (status != handle_ok) {
        handle_os.close(*os_handle);
        return status;
    }
    if (!empty_it || size == 0) return handle_ok;
    handle_os.close(*os_handle);
    status = handle_os.open(name.c_str(), read, write, create, true, os_handle);
    if (status != handle_ok) return status;
    status = handle_os.identity(*os_handle, id);
    if (status != handle_ok) handle_os.close(*os_handle);
    return status;
}

bool name_is_open(const std::string& name) {
    handle_file_id id;
    bool is_directory = false;
    if (handle_os.name_identity(name.c_str(), &id, &is_directory) != handle_ok) return false;
    return std::any_of(slots.begin(), slots.end(),
                       [&](const file_channel& s) { return s.in_use && s.file_id == id; });
}

} // namespace

handle_slot_table handle_table;

const char* handle_status_cause(handle_status status) {
    switch (status) {
    case handle_is_directory:
        return "it is a folder, not a file";
    case handle_name_too_long:
        return "the name is too long for the system";
    case handle_no_space:
        return "no space left on the device";
    case handle_too_large:
        return "the file size limit is reached";
    default:
        return nullptr;
    }
}

std::string handle_os_name(const uint8_t* bytes, int32_t length) {
    std::string name;
    for (int32_t i = 0; i < length && bytes[i] != 0; ++i) name.push_back(bytes[i] == '\\' ? '/' : char(bytes[i]));
    return name;
}

handle_status handle_open(const std::string& name, int32_t access_bits, int32_t restriction_bits,
                          int32_t creation, int32_t* slot) {
    *slot = -1;
    if (handle_status serial = serial_port_check(name); serial != handle_ok) return serial;

    bool read = (access_bits & handle_access_read) != 0;
    bool write = (access_bits & handle_access_write) != 0;
    const bool create = creation != handle_open_existing;
    const bool empty_it = creation == handle_open_create_empty;
    int64_t os_handle = -1;
    handle_file_id id;
    handle_status status = open_once(name, read, write, restriction_bits, create, empty_it, &os_handle, &id);
    if (status != handle_ok && creation == handle_open_create_fallback) {
        read = true;
        write = false;
        status = open_once(name, read, write, restriction_bits, create, false, &os_handle, &id);
        if (status != handle_ok) {
            read = false;
            write = true;
            status = open_once(name, read, write, restriction_bits, create, false, &os_handle, &id);
        }
    }
    if (status != handle_ok) return status;
    if (!end_hook_registered) {
        process_end_add_hook(write_out_at_process_end);
        end_hook_registered = true;
    }
    opens_files_here = true;

    // A regular file whose length is known may be buffered; it is shared
    // when another slot has it open (settled above).
    int64_t room = 0;
    int64_t size = 0;
    const bool regular = handle_os.room(os_handle, 0, &room) == handle_ok && room >= 0 &&
                         handle_os.size(os_handle, &size) == handle_ok;
    const bool shared = std::any_of(slots.begin(), slots.end(),
                                    [&](const file_channel& other) { return other.in_use && other.file_id == id; });

    *slot = slot_take();
    file_channel& s = slots[*slot];
    s = file_channel{};
    s.os_handle = os_handle;
    s.can_read = read;
    s.can_write = write;
    s.lock_read = (restriction_bits & handle_lock_read) != 0;
    s.lock_write = (restriction_bits & handle_lock_write) != 0;
    s.file_id = id;
    s.in_use = true;
    s.regular = regular;
    s.shared = shared;
    s.os_size = size;
    return handle_ok;
}

handle_status handle_write_out_all() {
    handle_status first = handle_ok;
    for (file_channel& s : slots) {
        // A filtered slot writes out when full and at its own close.
        if (!s.in_use || s.filter != nullptr) continue;
        handle_status status = write_out(s);
        if (status == handle_ok) status = std::exchange(s.held_failure, handle_ok);
        if (first == handle_ok) first = status;
    }
    return first;
}

namespace {

// Gives the slot's OS handle, buffer and cache back and frees the slot.
void release_slot(int32_t slot, file_channel* s) {
    // The filter's worker ends first: it may still be writing with the OS
    // handle, whose number the OS may give to the next file opened.
    if (s->filter != nullptr) handle_filter_free(s->filter);
    handle_os.close(s->os_handle);
    handle_buffer_free(&s->write_buffer);
    if (s->cache != nullptr) {
        handle_cache_free(s->cache);
        delete s->cache;
    }
    const handle_file_id id = s->file_id;
    *s = file_channel{};
    released_slots.push_back(slot);
    unshare_when_alone(id);
}

} // namespace

handle_status handle_close(int32_t slot) {
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return handle_ok;
    // A close is where a program expects its files on disk: this slot's
    // bytes go out first (a filter is handed its last line), then every
    // other slot's but the filtered ones'.
    handle_status status = write_out(*s, true);
    if (status == handle_ok) status = std::exchange(s->held_failure, handle_ok);
    if (const handle_status others = handle_write_out_all(); status == handle_ok) status = others;
    release_slot(slot, s);
    return status;
}

void handle_close_discarding(int32_t slot) {
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return;
    release_slot(slot, s);
}

handle_status handle_read_any(int32_t slot, int64_t position, void* destination, int32_t count, int32_t* done) {
    *done = 0;
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (!s->can_read) return handle_not_permitted;
    if (position != handle_current_position) {
        if (position < 0) return handle_negative_position;
        s->position = position;
    }
    if (count <= 0) {
        s->end_flag = false;
        return handle_ok;
    }
    if (s->held_failure != handle_ok) return std::exchange(s->held_failure, handle_ok);
    int32_t got = 0;
    handle_status status = buffered(*s) ? read_buffered(*s, destination, count, &got)
                                        : handle_os.read_at(s->os_handle, s->position, destination, count, &got);
    if (status != handle_ok) return status;
    s->position += got;
    *done = got;
    if (got < count) {
        // Short: the bytes that were there are in place, the rest reads as 0.
        std::memset(static_cast<uint8_t*>(destination) + got, 0, static_cast<size_t>(count - got));
        s->end_flag = true;
        return handle_short_read;
    }
    s->end_flag = false;
    return handle_ok;
}

handle_status handle_write_any(int32_t slot, int64_t position, const void* source, int32_t count) {
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (!s->can_write) return handle_not_permitted;
    if (position != handle_current_position) {
        if (position < 0) return handle_negative_position;
        s->position = position;
    }
    if (count <= 0) return handle_ok;
    if (s->held_failure != handle_ok) return std::exchange(s->held_failure, handle_ok);
    if (s->filter != nullptr) return write_filtered(*s, source, count);
    if (!buffered(*s)) return write_direct(*s, source, count);

    if (s->cache != nullptr && s->cache->holds_any) handle_cache_forget(s->cache);
    close_read_window(*s);
    if (handle_buffer_take(&s->write_buffer, s->position, source, count)) {
        s->position += count;
        return handle_ok;
    }
    // Not part of the run held: write that out and start a new run here,
    // unless the OS's room is too short for these bytes.
    if (handle_status status = write_out(*s); status != handle_ok) return status;
    const int64_t limit = buffer_limit(*s, s->position);
    if (s->position + count > limit) return write_direct(*s, source, count);
    if (s->write_buffer.bytes == nullptr) {
        s->write_buffer.bytes = static_cast<uint8_t*>(std::malloc(handle_write_bytes));
        if (s->write_buffer.bytes == nullptr) return write_direct(*s, source, count);
    }
    handle_buffer_start(&s->write_buffer, s->position, limit, source, count);
    s->position += count;
    return handle_ok;
}

handle_status handle_filter_lines(int32_t slot, handle_line_filter filter) {
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (!s->can_write || s->filter != nullptr || s->write_buffer.length > 0) return handle_not_permitted;
    auto* state = new (std::nothrow) handle_filter_state;
    if (state == nullptr) return handle_other_failure;
    if (s->write_buffer.bytes == nullptr) s->write_buffer.bytes = static_cast<uint8_t*>(std::malloc(handle_write_bytes));
    if (s->write_buffer.bytes == nullptr) {
        delete state;
        return handle_other_failure;
    }
    state->filter = filter;
    state->buffer_capacity = handle_write_bytes;
    state->os_handle = s->os_handle;
    state->written_end = s->position;
    s->write_buffer.start = s->position;
    s->write_buffer.length = 0;
    s->write_buffer.limit = s->position + handle_write_bytes;
    s->filter = state;
    return handle_ok;
}

handle_status handle_size(int32_t slot, int64_t* size) {
    *size = 0;
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (s->filter != nullptr) {
        *size = s->write_buffer.start + s->write_buffer.length;
        return handle_ok;
    }
    if (!buffered(*s)) return handle_os.size(s->os_handle, size);
    const handle_write_buffer& buffer = s->write_buffer;
    *size = std::max(s->os_size, buffer.length > 0 ? buffer.start + buffer.length : 0);
    return handle_ok;
}

handle_status handle_delete(const std::string& name) {
    if (name_is_open(name)) return handle_access_refused;
    return handle_os.remove(name.c_str());
}

handle_status handle_rename(const std::string& old_name, const std::string& new_name) {
    if (name_is_open(old_name)) return handle_access_refused;
    return handle_os.rename(old_name.c_str(), new_name.c_str());
}

handle_status handle_replace(const std::string& old_name, const std::string& new_name) {
    if (name_is_open(old_name) || name_is_open(new_name)) return handle_access_refused;
    return handle_os.replace(old_name.c_str(), new_name.c_str());
}

handle_status handle_look_up(const std::string& name, bool follow_links, handle_name_info* info) {
    return handle_os.look_up(name.c_str(), follow_links, info);
}

handle_status handle_link_target(const std::string& name, std::string* target) {
    std::string current = name;
    for (int links = 0; links <= 40; ++links) {
        handle_name_info info;
        const handle_status status = handle_os.look_up(current.c_str(), false, &info);
        if (status == handle_no_such_file || (status == handle_ok && info.kind != handle_kind_link)) {
            *target = current;
            return handle_ok;
        }
        if (status != handle_ok) return status;
        std::string link;
        if (const handle_status read = handle_os.read_link(current.c_str(), &link); read != handle_ok) return read;
        if (link.empty() || link[0] != '/') {
            const size_t slash = current.rfind('/');
            link = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
        current = link;
    }
    return handle_other_failure;
}

handle_status handle_make_unique(std::string* name_template, int32_t suffix_length) {
    return handle_os.make_unique(name_template, suffix_length);
}

handle_status handle_list_directory(const std::string& directory, std::vector<handle_dir_entry>* entries) {
    entries->clear();
    handle_status status = handle_os.list_directory(directory.empty() ? "." : directory.c_str(), entries);
    if (status != handle_ok) return status;
    std::sort(entries->begin(), entries->end(),
              [](const handle_dir_entry& a, const handle_dir_entry& b) { return a.name < b.name; });
    return handle_ok;
}

namespace {

// Whether the slot holds the bytes offset .. offset + count - 1 in its read
// window or in one cached block. Counts no use of a block.
[[maybe_unused]] bool held_in_memory(const file_channel& s, int64_t offset, int32_t count) {
    if (offset >= s.read_start && offset + count <= s.read_end) return true;
    return s.cache != nullptr && handle_cache_holds(s.cache, offset, count);
}

} // namespace

handle_held_view handle_held_window(int32_t slot, int64_t offset) {
    const file_channel* s = slot_in_use(slot);
    // read_end is 0 whenever the window is closed, and only a readable slot
    // ever opens it.
    if (s == nullptr || !s->can_read || offset < s->read_start || offset >= s->read_end) return {};
    return {s->read_bytes + (offset - s->read_start), static_cast<int32_t>(s->read_end - offset),
            static_cast<int32_t>(offset - s->read_start)};
}

handle_held_view handle_held_block(int32_t slot, int64_t offset) {
    if (const handle_held_view window = handle_held_window(slot, offset); window.count > 0) return window;
    file_channel* s = slot_in_use(slot);
    // A slot keeps blocks only while it holds no written bytes, and a block
    // read while other bytes were held would not be in the cache.
    if (s == nullptr || !s->can_read || s->cache == nullptr || s->write_buffer.length != 0 ||
        s->held_failure != handle_ok)
        return {};
    int64_t start = 0;
    int32_t length = 0;
    const uint8_t* block = handle_cache_block(s->cache, offset, &start, &length);
    if (block == nullptr) return {};
    return {block + (offset - start), static_cast<int32_t>(start + length - offset),
            static_cast<int32_t>(offset - start)};
}

void handle_take_held(int32_t slot, int64_t offset, int32_t count) {
    file_channel* s = slot_in_use(slot);
    assert(s != nullptr && count >= 0 && (count == 0 || held_in_memory(*s, offset, count)));
    s->position = offset + count;
    s->end_flag = false;
}

handle_room_view handle_held_room(int32_t slot, int64_t offset) {
    file_channel* s = slot_in_use(slot);
    if (s == nullptr || !s->can_write) return {};
    // Only a writable slot holds a run, and only while nothing keeps it from
    // buffering (handle_write_any starts runs, settling empties them).
    handle_write_buffer& buffer = s->write_buffer;
    // A filtered slot's buffer holds its run from the start, empty or not.
    if ((buffer.length == 0 && s->filter == nullptr) || buffer.bytes == nullptr ||
        offset != buffer.start + buffer.length || offset >= buffer.limit)
        return {};
    return {buffer.bytes + buffer.length, static_cast<int32_t>(buffer.limit - offset)};
}

const uint8_t* handle_wrote_held(int32_t slot, int64_t offset, int32_t count) {
    file_channel* s = slot_in_use(slot);
    assert(s != nullptr && count >= 0);
    handle_write_buffer& buffer = s->write_buffer;
    assert(count == 0 || ((buffer.length > 0 || s->filter != nullptr) && offset == buffer.start + buffer.length &&
                          offset + count <= buffer.limit));
    const uint8_t* written = buffer.bytes + buffer.length;
    s->position = offset + count;
    buffer.length += count;
    return written;
}
