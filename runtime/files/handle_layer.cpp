// The slot table and the rules of the handle layer, over the OS calls of
// handle_os.
#include "runtime/files/handle_layer.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<file_channel> slots;
std::vector<int32_t> released_slots; // last released at the back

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
    return handle_ok;
}

void handle_close(int32_t slot) {
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return;
    handle_os.close(s->os_handle);
    s->in_use = false;
    s->os_handle = -1;
    released_slots.push_back(slot);
}

file_channel* handle_slot(int32_t slot) { return slot_in_use(slot); }

handle_status handle_seek(int32_t slot, int64_t position) {
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (position < 0) return handle_negative_position;
    s->position = position;
    return handle_ok;
}

handle_status handle_read(int32_t slot, int64_t position, void* destination, int32_t count, int32_t* done) {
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
    int32_t got = 0;
    handle_status status = handle_os.read_at(s->os_handle, s->position, destination, count, &got);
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

handle_status handle_write(int32_t slot, int64_t position, const void* source, int32_t count) {
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return handle_invalid_slot;
    if (!s->can_write) return handle_not_permitted;
    if (position != handle_current_position) {
        if (position < 0) return handle_negative_position;
        s->position = position;
    }
    if (count <= 0) return handle_ok;
    int32_t written = 0;
    handle_status status = handle_os.write_at(s->os_handle, s->position, source, count, &written);
    s->position += written;
    if (status != handle_ok) return status;
    return written < count ? handle_short_write : handle_ok;
}

handle_status handle_size(int32_t slot, int64_t* size) {
    *size = 0;
    file_channel* s = slot_in_use(slot);
    if (s == nullptr) return handle_invalid_slot;
    return handle_os.size(s->os_handle, size);
}

int64_t handle_position(int32_t slot) {
    file_channel* s = slot_in_use(slot);
    return s == nullptr ? -1 : s->position;
}

handle_status handle_delete(const std::string& name) {
    if (name_is_open(name)) return handle_access_refused;
    return handle_os.remove(name.c_str());
}

handle_status handle_rename(const std::string& old_name, const std::string& new_name) {
    if (name_is_open(old_name)) return handle_access_refused;
    return handle_os.rename(old_name.c_str(), new_name.c_str());
}

handle_status handle_list_directory(const std::string& directory, std::vector<handle_dir_entry>* entries) {
    entries->clear();
    handle_status status = handle_os.list_directory(directory.empty() ? "." : directory.c_str(), entries);
    if (status != handle_ok) return status;
    std::sort(entries->begin(), entries->end(),
              [](const handle_dir_entry& a, const handle_dir_entry& b) { return a.name < b.name; });
    return handle_ok;
}
