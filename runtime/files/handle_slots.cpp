// The slot table: opening a file into a slot (serial-port names refused)
// and closing it, and the rules for one file open in several slots (each
// side's locks against the other's access; a shared file's bytes held by
// none of them).
#include <algorithm>
#include <string>
#include <utility>

#include "runtime/files/handle_internal.h"

namespace {

std::vector<handle_slot> slots;
std::vector<int32_t> released_slots; // last released at the back

// Serial-port names: "COM" in any case, digits whose first is not 0 (or no
// digits), then ":". handle_ok for an ordinary file name; for a port name
// handle_bad_name when malformed (no digits, more than six, a number above
// 255), else handle_device_unavailable (there is no serial layer).
handle_status serial_port_check(const std::string& name) {
    if (name.size() < 4) return handle_ok;
    for (int i = 0; i < 3; ++i) {
        if ((name[i] | 0x20) != "com"[i]) return handle_ok;
    }
    size_t end = 3;
    if (name[end] == '0') return handle_ok; // a leading 0: an ordinary name
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (end == name.size() || name[end] != ':') return handle_ok;
    const size_t digits = end - 3;
    if (digits == 0 || digits > 6) return handle_bad_name;
    if (std::stol(name.substr(3, digits)) > 255) return handle_bad_name;
    return handle_device_unavailable;
}

void publish_table() { handle_table = {slots.data(), static_cast<int32_t>(slots.size())}; }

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

// Whether a new opener with this access and these locks may share the file
// with the slots that already hold it: each side's locks must allow the
// other side's access. The OS does not enforce this between openers here,
// so the layer keeps the rule among its own slots.
bool sharing_allows(const handle_file_id& id, bool read, bool write, int32_t restriction_bits) {
    const bool lock_read = (restriction_bits & handle_lock_read) != 0;
    const bool lock_write = (restriction_bits & handle_lock_write) != 0;
    for (const handle_slot& other : slots) {
        if (!other.in_use || !(other.file_id == id)) continue;
        if ((other.lock_read && read) || (other.lock_write && write)) return false;
        if ((lock_read && other.can_read) || (lock_write && other.can_write)) return false;
    }
    return true;
}

// The slot no longer shares its file when it is the last one that has it
// open; it may hold bytes again, from the file's length now.
void unshare_when_alone(const handle_file_id& id) {
    handle_slot* alone = nullptr;
    for (handle_slot& other : slots) {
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
    if (status == handle_ok) handle_settle_file(*id);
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

// Gives the slot's OS handle, buffer and cache back and frees the slot.
void release_slot(int32_t slot, handle_slot* s) {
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
    *s = handle_slot{};
    released_slots.push_back(slot);
    unshare_when_alone(id);
}

} // namespace

void handle_settle_file(const handle_file_id& id) {
    for (handle_slot& other : slots) {
        if (!other.in_use || !(other.file_id == id)) continue;
        if (const handle_status status = handle_write_out(other); status != handle_ok && other.held_failure == handle_ok)
            other.held_failure = status;
        if (other.cache != nullptr) handle_cache_forget(other.cache);
        other.shared = true;
    }
}

bool handle_name_is_open(const std::string& name) {
    handle_file_id id;
    bool is_directory = false;
    if (handle_os.name_identity(name.c_str(), &id, &is_directory) != handle_ok) return false;
    return std::any_of(slots.begin(), slots.end(),
                       [&](const handle_slot& s) { return s.in_use && s.file_id == id; });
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
    handle_watch_process_end();

    // A regular file whose length is known may be buffered; it is shared
    // when another slot has it open (settled above).
    int64_t room = 0;
    int64_t size = 0;
    const bool regular = handle_os.room(os_handle, 0, &room) == handle_ok && room >= 0 &&
                         handle_os.size(os_handle, &size) == handle_ok;
    const bool shared = std::any_of(slots.begin(), slots.end(),
                                    [&](const handle_slot& other) { return other.in_use && other.file_id == id; });

    *slot = slot_take();
    handle_slot& s = slots[*slot];
    s = handle_slot{};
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

handle_status handle_close(int32_t slot) {
    handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return handle_ok;
    // A close is where a program expects its files on disk: this slot's
    // bytes go out first (a filter is handed its last line), then every
    // other slot's but the filtered ones'.
    handle_status status = handle_write_out(*s, true);
    if (status == handle_ok) status = std::exchange(s->held_failure, handle_ok);
    if (const handle_status others = handle_write_out_all(); status == handle_ok) status = others;
    release_slot(slot, s);
    return status;
}

void handle_close_discarding(int32_t slot) {
    handle_slot* s = handle_slot_at(slot);
    if (s == nullptr) return;
    release_slot(slot, s);
}
