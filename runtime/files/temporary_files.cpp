// The list of the program's own temporary files, and their making, removal
// and removal at the end.
#include "runtime/files/temporary_files.h"

#include <atomic>
#include <cstring>

#include "runtime/errors/errors.h"
#include "runtime/errors/process_end.h"
#include "runtime/files/channel_internal.h"
#include "runtime/files/channels.h"

namespace {

enum entry_state : int32_t { entry_free = 0, entry_filling, entry_listed };

// The states of the entries apart from their names: a look at the whole list
// (every end of the process does one) touches one page, not one per name.
// Lock-free, so that a signal handler may read them.
std::atomic<int32_t> entry_states[temporary_most];
char entry_names[temporary_most][temporary_longest_name + 1];
std::atomic<bool> end_hook_added{false};

static_assert(std::atomic<int32_t>::is_always_lock_free, "the list is read in signal handlers");

// Enters a name on the list; false when it is full or the name too long.
bool list_add(const std::string& name) {
    if (name.size() > static_cast<size_t>(temporary_longest_name)) return false;
    for (int32_t i = 0; i < temporary_most; ++i) {
        int32_t expected = entry_free;
        // Acquire: a slot freed by another thread is not written before
        // that thread is done with it.
        if (!entry_states[i].compare_exchange_strong(expected, entry_filling, std::memory_order_acquire)) continue;
        std::memcpy(entry_names[i], name.c_str(), name.size() + 1);
        // Release: the name is complete before the entry is seen listed.
        entry_states[i].store(entry_listed, std::memory_order_release);
        return true;
    }
    return false;
}

// The entry that lists the name, or -1.
int32_t list_find(const std::string& name) {
    for (int32_t i = 0; i < temporary_most; ++i) {
        if (entry_states[i].load(std::memory_order_acquire) == entry_listed && name == entry_names[i]) return i;
    }
    return -1;
}

void list_drop(int32_t entry) {
    int32_t expected = entry_listed;
    // Release: the name is no longer read once the entry is free again.
    entry_states[entry].compare_exchange_strong(expected, entry_free, std::memory_order_release);
}

} // namespace

void channel_open_temporary(const std::string& pattern, int32_t mode, int32_t channel, std::string* name) {
    // Reports name the file the temporary one is made for, when the caller
    // said which (channel_show_next_open_as).
    const std::string shown = channel_take_shown_name(std::string());
    if (error_is_pending()) return;
    if (!end_hook_added.exchange(true)) process_end_add_signal_safe_hook(temporary_remove_all);
    std::string made = handle_os_name(reinterpret_cast<const uint8_t*>(pattern.data()),
                                      static_cast<int32_t>(pattern.size()));
    const size_t marks = made.rfind("XXXXXX");
    if (marks == std::string::npos) {
        raise_error(error_illegal_function_call); // no place for the unique part
        return;
    }
    // Made and listed with no end at once in between, so that no end can
    // leave the file behind.
    process_end_hold();
    const handle_status status = handle_make_unique(&made, static_cast<int32_t>(made.size() - marks - 6));
    const bool listed = status == handle_ok && list_add(made);
    if (status == handle_ok && !listed) handle_os.remove_quietly(made.c_str());
    process_end_release();
    if (status != handle_ok) {
        channel_raise_open_error(status, shown.empty() ? made : shown, path_writing);
        return;
    }
    if (!listed) {
        raise_error(error_file_not_found); // no name this program could keep track of
        return;
    }
    if (!shown.empty()) channel_show_next_open_as(shown);
    channel_open(string_from_bytes(made.data(), static_cast<int32_t>(made.size())), mode,
                 mode == mode_output ? 3 : 0, 0, channel, 0, false);
    if (error_is_pending()) {
        handle_os.remove_quietly(made.c_str());
        if (const int32_t entry = list_find(made); entry >= 0) list_drop(entry);
        return;
    }
    *name = made;
}

void temporary_remove(const std::string& name) {
    if (error_is_pending()) return;
    const int32_t entry = list_find(name);
    const handle_status status = handle_delete(name);
    if (handle_refused(status)) {
        raise_error(error_file_already_open);
        return;
    }
    if (entry >= 0) list_drop(entry);
    if (status != handle_ok) raise_error(error_file_not_found);
}

void temporary_put_in_place(const std::string& name, const std::string& final_name) {
    if (error_is_pending()) return;
    process_end_hold();
    const handle_status status = handle_replace(name, final_name);
    if (status == handle_ok) {
        if (const int32_t entry = list_find(name); entry >= 0) list_drop(entry);
    }
    process_end_release();
    switch (status) {
    case handle_ok:
        return;
    case handle_access_refused:
    case handle_is_directory:
        raise_error_because(error_permission_denied, path_cause(status, final_name, path_writing));
        return;
    case handle_no_such_directory:
        raise_error_because(error_path_not_found, path_cause(status, final_name, path_writing));
        return;
    default:
        raise_error_because(error_path_file_access_error, path_cause(status, final_name, path_writing));
        return;
    }
}

void temporary_remove_all() {
    for (int32_t i = 0; i < temporary_most; ++i) {
        if (entry_states[i].load(std::memory_order_acquire) != entry_listed) continue;
        handle_os.remove_quietly(entry_names[i]);
        list_drop(i);
    }
}

bool temporary_listed(const std::string& name) { return list_find(name) >= 0; }
