// The operating-system calls under the handle layer, as one table of
// function pointers. The handle layer calls the OS only through handle_os;
// handle_posix.cpp fills it with POSIX calls. Tests may replace single
// entries (a write that stops short, a read that fails) and restore the
// table from handle_os_default() afterwards.
//
// Every entry reports failure as a handle_status failure kind, never as an
// OS error number: the POSIX entries translate errno in one place,
// handle_status_from_errno.
//
// Thread safety: program thread only (see channels.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Outcome of a handle-layer operation. handle_ok and handle_short_read are
// successes; every other value is a failure kind.
enum handle_status : int32_t {
    handle_ok = 0,
    handle_short_read,         // fewer bytes than asked for: the rest is zero-filled, end_flag set
    handle_invalid_slot,       // not a slot in use
    handle_not_permitted,      // not allowed by the slot's access, or the position cannot be reached
    handle_negative_position,  // a position below 0 other than the current-position mark
    handle_access_refused,     // the OS refused: permissions, read-only medium, a lock of another opener
    handle_bad_name,           // a malformed serial-port name
    handle_no_such_file,       // the file does not exist
    handle_no_such_directory,  // a directory named in the path does not exist
    handle_device_unavailable, // no such device, or a serial port (no serial layer here)
    handle_other_failure,      // anything else the OS reports
    handle_short_write,        // the OS took fewer bytes than asked for
    // Kinds that say more than the runtime error they raise, named so that
    // the report can say why (path_causes.h): a folder where a file
    // was wanted (refused as access refused is), and, as other failures, a
    // name too long for the system, no space left on the device, the
    // process's file size limit reached.
    handle_is_directory,
    handle_name_too_long,
    handle_no_space,
    handle_too_large,
};

// What identifies one file on the OS, whatever name reaches it.
struct handle_file_id {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const handle_file_id&) const = default;
};

// What a name is, as handle_os.look_up finds it.
enum handle_name_kind : int32_t {
    handle_kind_regular = 0, // a regular file
    handle_kind_directory,
    handle_kind_link,        // a symbolic link (only when links are not followed)
    handle_kind_other,       // a device, a FIFO, a socket
};

struct handle_name_info {
    handle_name_kind kind = handle_kind_regular;
    handle_file_id id;
    bool writable = false; // this process may write the file (links followed)
    bool stream = false;   // a FIFO or a socket: it cannot be positioned, and an open may wait for its other end
};

struct handle_dir_entry {
    std::string name;          // the entry's own name, without directory
    bool is_directory = false; // the entry itself is a directory (links are not followed)
};

struct handle_os_calls {
    // Opens name with the given access. create: make the file empty when it
    // does not exist. truncate: empty an existing file. A directory is
    // refused (access refused). On success stores the OS handle.
    handle_status (*open)(const char* name, bool read, bool write, bool create, bool truncate,
                          int64_t* os_handle);
    void (*close)(int64_t os_handle);
    // Reads up to count bytes at position. Stores the bytes delivered in
    // *done; fewer than count with handle_ok means the file ended there.
    handle_status (*read_at)(int64_t os_handle, int64_t position, void* destination, int32_t count,
                             int32_t* done);
    // Writes count bytes at position, extending the file as needed. Stores
    // the bytes taken in *done (set on failure too).
    handle_status (*write_at)(int64_t os_handle, int64_t position, const void* source, int32_t count,
                              int32_t* done);
    handle_status (*size)(int64_t os_handle, int64_t* size);
    // How many bytes from position on the OS is sure to take: below the
    // process's file size limit and within the free space of the file
    // system, less a margin for its own bookkeeping. -1 for a file that is
    // not a regular file (a device, a pipe): the handle layer then holds
    // none of its bytes. The layer never buffers a byte beyond this room, so
    // that a write refused for want of room is refused at the write that
    // meets the limit, as it is without buffering.
    handle_status (*room)(int64_t os_handle, int64_t position, int64_t* room);
    handle_status (*identity)(int64_t os_handle, handle_file_id* id);
    // Looks a name up without following a final link.
    handle_status (*name_identity)(const char* name, handle_file_id* id, bool* is_directory);
    handle_status (*remove)(const char* name);
    // Renames; refuses (other failure) when new_name already exists.
    handle_status (*rename)(const char* old_name, const char* new_name);
    // The entries of a directory ("." and ".." included as the OS lists them).
    handle_status (*list_directory)(const char* directory, std::vector<handle_dir_entry>* entries);
    // Makes a new empty file: the six X's that end name_template before its
    // last suffix_length bytes become characters of a name no file has, the
    // file is created exclusively (an existing file is never opened), and
    // name_template holds the name made.
    handle_status (*make_unique)(std::string* name_template, int32_t suffix_length);
    // Removes a file, reporting nothing. Async-signal-safe: it serves the
    // ends of the process that a signal handler runs.
    void (*remove_quietly)(const char* name);
    // Whether this process may make and write files in the directory:
    // handle_ok, or the failure kind that says why not (access refused for a
    // folder of another user or a read-only medium).
    handle_status (*directory_writable)(const char* directory);
    // Looks a name up, following a final symbolic link or not.
    handle_status (*look_up)(const char* name, bool follow_links, handle_name_info* info);
    // The text a symbolic link holds.
    handle_status (*read_link)(const char* name, std::string* target);
    // Renames old_name to new_name, replacing a file new_name names in one
    // step. The file keeps the permission bits (and, where the system lets
    // it, the owner) of the file it replaces.
    handle_status (*replace)(const char* old_name, const char* new_name);
    // Makes directory the current directory of the process.
    handle_status (*change_directory)(const char* directory);

    // Streams (a pipe, a FIFO, a terminal), read once from start to end.
    // Opens name for reading without waiting for a writer: a FIFO nobody
    // writes yet opens at once and gives nothing until someone does.
    handle_status (*open_stream)(const char* name, int64_t* os_handle);
    // Waits at most wait_ms for bytes of a stream, then reads up to count of
    // them into destination. *done gets the bytes read; none with *ended
    // false when nothing came in time or a signal broke the wait, and
    // *ended true at the end of the stream.
    handle_status (*read_stream)(int64_t os_handle, void* destination, int32_t count, int32_t wait_ms,
                                 int32_t* done, bool* ended);
    // Makes a private file to hold the copy of a stream, in the folder for
    // temporary files (TMPDIR, else /tmp): a file without a name in any
    // folder (or whose name is removed at once), so that nothing of it
    // outlives the process, whatever ends it. *os_handle reads and writes
    // it; *reopen_name reaches the same file for another open while that
    // handle is open; *folder is the folder it was made in.
    handle_status (*make_spool)(int64_t* os_handle, std::string* reopen_name, std::string* folder);
    // Whether the open file can be positioned (a regular file, a block
    // device, /dev/null) or takes its bytes only in order (a terminal, a
    // pipe).
    handle_status (*positionable)(int64_t os_handle, bool* can);
    // The bytes of the open file's file system: free for this process and
    // in all.
    handle_status (*free_space)(int64_t os_handle, int64_t* free_bytes, int64_t* total_bytes);
};

// The failure kinds refused as handle_access_refused is.
inline bool handle_refused(handle_status status) {
    return status == handle_access_refused || status == handle_is_directory;
}

// The table the handle layer uses. Starts as handle_os_default().
extern handle_os_calls handle_os;

// The POSIX calls.
const handle_os_calls& handle_os_default();

// The one translation of an OS error number into a failure kind, by meaning:
// ENOENT is no such file, or no such directory when the directory part of
// name does not exist; ENOTDIR no such directory; EACCES, EPERM, EROFS and
// ETXTBSY access refused; EISDIR is a directory; ENAMETOOLONG name too long;
// ENOSPC and EDQUOT no space; EFBIG too large; ENODEV and ENXIO device
// unavailable; everything else other failure. name may be null (no
// directory check).
handle_status handle_status_from_errno(int error_number, const char* name);
