// The handle layer's OS calls on POSIX systems, and the one place where an
// errno value becomes a failure kind.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/files/handle_os.h"

namespace {

// Reads errno when called, so it must run straight after the failing system call, before anything
// else can change errno. The name, when given, lets an ENOENT be split into a missing file or a
// missing directory.
handle_status failure(const char* name = nullptr) { return handle_status_from_errno(errno, name); }

handle_status posix_open(const char* name, bool read, bool write, bool create, bool truncate, int64_t* os_handle) {
    // O_CLOEXEC keeps the descriptor out of any program this process later executes.
    int flags = O_CLOEXEC;
    // Read and write together give O_RDWR, write alone O_WRONLY, and anything else, including
    // neither, O_RDONLY.
    if (read && write) {
        flags |= O_RDWR;
    } else if (write) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    if (create) flags |= O_CREAT;
    if (truncate) flags |= O_TRUNC;
    int fd;
    do {
        // New files get mode 0666 less the process umask. An open interrupted by a signal (EINTR)
        // is tried again rather than reported.
        fd = ::open(name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(name);
    // A directory opens for reading here but is no file to transfer bytes
    // with: refuse it the way an open for writing is refused.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // The error number is taken before close can overwrite errno. A directory reports EISDIR
        // whatever errno fstat left behind.
        const int error_number = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return handle_status_from_errno(error_number, name);
    }
    *os_handle = fd;
    return handle_ok;
}

// The result of close is ignored.
void posix_close(int64_t os_handle) { ::close(static_cast<int>(os_handle)); }

handle_status posix_read_at(int64_t os_handle, int64_t position, void* destination, int32_t count, int32_t* done) {
    *done = 0;
    auto* bytes = static_cast<uint8_t*>(destination);
    // pread may deliver less than asked for before the end; only 0 means end.
    while (*done < count) {
        const ssize_t n = ::pread(static_cast<int>(os_handle), bytes + *done, static_cast<size_t>(count - *done),
                                  static_cast<off_t>(position + *done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure();
        if (n == 0) break;
        *done += static_cast<int32_t>(n);
    }
    return handle_ok;
}

handle_status posix_write_at(int64_t os_handle, int64_t position, const void* source, int32_t count,
                             int32_t* done) {
    *done = 0;
    const auto* bytes = static_cast<const uint8_t*>(source);
    // A partial write continues from position plus done, so the bytes land contiguously.
    while (*done < count) {
        const ssize_t n = ::pwrite(static_cast<int>(os_handle), bytes + *done, static_cast<size_t>(count - *done),
                                   static_cast<off_t>(position + *done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure();
        if (n == 0) break; // taken as a short write by the caller
        *done += static_cast<int32_t>(n);
    }
    return handle_ok;
}

handle_status posix_size(int64_t os_handle, int64_t* size) {
    struct stat info {};
    if (::fstat(static_cast<int>(os_handle), &info) != 0) return failure();
    *size = info.st_size;
    return handle_ok;
}

// Free space kept out of the room: the file system's own blocks (extent
// trees, indirect blocks) and the buffers of the other open files. Every
// slot buffers at most 64 KiB, so 4 MiB covers dozens of them.
constexpr int64_t room_margin = 4 * 1024 * 1024;

handle_status posix_room(int64_t os_handle, int64_t position, int64_t* room) {
    *room = 0;
    const int fd = static_cast<int>(os_handle);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return failure();
    // Pipes, devices and other non-regular files report room -1, which handle_open takes as not
    // regular and buffer_limit treats as no room.
    if (!S_ISREG(info.st_mode)) {
        *room = -1;
        return handle_ok;
    }
    struct statvfs space {};
    if (::fstatvfs(fd, &space) != 0) return failure();
    int64_t free_bytes = 0;
    // Available blocks times fragment size; on overflow the product is clamped to INT64_MAX
    // instead of wrapping.
    if (__builtin_mul_overflow(static_cast<int64_t>(space.f_bavail), static_cast<int64_t>(space.f_frsize),
                               &free_bytes))
        free_bytes = INT64_MAX;
    // For example, 10 MiB free gives 6 MiB of room, and 3 MiB free gives 0.
    int64_t result = free_bytes > room_margin ? free_bytes - room_margin : 0;
    struct rlimit limit {};
    // Writing past RLIMIT_FSIZE fails with EFBIG, so room is also capped at the limit less
    // position. For example, a limit of 1000000 at position 999000 leaves at most 1000.
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return failure();
    if (limit.rlim_cur != RLIM_INFINITY) {
        const int64_t below_limit =
            static_cast<int64_t>(limit.rlim_cur) > position ? static_cast<int64_t>(limit.rlim_cur) - position : 0;
        if (below_limit < result) result = below_limit;
    }
    *room = result;
    return handle_ok;
}

handle_status posix_identity(int64_t os_handle, handle_file_id* id) {
    struct stat info {};
    if (::fstat(static_cast<int>(os_handle), &info) != 0) return failure();
    *id = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return handle_ok;
}

handle_status posix_name_identity(const char* name, handle_file_id* id, bool* is_directory) {
    struct stat info {};
    // With lstat a symbolic link is described itself, not its target.
    if (::lstat(name, &info) != 0) return failure(name);
    *id = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    *is_directory = S_ISDIR(info.st_mode);
    return handle_ok;
}

handle_status posix_remove(const char* name) {
    if (::unlink(name) != 0) return failure(name);
    return handle_ok;
}

handle_status posix_rename(const char* old_name, const char* new_name) {
    // With RENAME_NOREPLACE an existing target makes the call fail (EEXIST, which maps to
    // handle_other_failure) instead of being overwritten.
    if (::renameat2(AT_FDCWD, old_name, AT_FDCWD, new_name, RENAME_NOREPLACE) == 0) return handle_ok;
    // EINVAL is taken to mean the file system lacks the flag; any other error is reported as it
    // is.
    if (errno != EINVAL) return failure(old_name);
    // A file system without no-replace renames: look, then rename.
    struct stat info {};
    // Any existing entry at the new name, even a dangling link, refuses the rename.
    if (::lstat(new_name, &info) == 0) return handle_other_failure;
    if (::rename(old_name, new_name) != 0) return failure(old_name);
    return handle_ok;
}

handle_status posix_list_directory(const char* directory, std::vector<handle_dir_entry>* entries) {
    DIR* dir = ::opendir(directory);
    if (dir == nullptr) return failure(directory);
    // Entries are examined relative to the open directory, so their names need no joining with the
    // path.
    const int dir_fd = ::dirfd(dir);
    // "." and ".." are listed as readdir gives them, in whatever order the directory yields.
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        const bool is_directory =
            ::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        entries->push_back({entry->d_name, is_directory});
    }
    ::closedir(dir);
    return handle_ok;
}

// Six characters for a new name, from the system's random source (a mix of
// the clock and the process id where that has nothing to give).
void random_name_part(char* out) {
    // The NUL terminator makes sizeof letters one more than the 62 usable characters.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint8_t bytes[6] = {};
    // GRND_NONBLOCK returns at once instead of waiting for the source; any failed or short result
    // falls back to the clock mix.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // Each byte is taken from the top 8 bits of the state after one multiply-add step.
        uint64_t mix = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(::getpid());
        for (uint8_t& byte : bytes) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<uint8_t>(mix >> 56);
        }
    }
    for (int i = 0; i < 6; ++i) out[i] = letters[bytes[i] % (sizeof letters - 1)];
}

// Like mkstemps, but the file gets the mode every new file of the program
// gets (0666 less the umask), as the outputs made from it are kept.
handle_status posix_make_unique(std::string* name_template, int32_t suffix_length) {
    const size_t size = name_template->size();
    // The template must end in six X's followed by suffix_length characters. For example,
    // "out-XXXXXX.ply" with suffix 4 has size 14 and checks characters 4 to 9.
    if (suffix_length < 0 || size < static_cast<size_t>(suffix_length) + 6 ||
        name_template->compare(size - suffix_length - 6, 6, "XXXXXX") != 0)
        return handle_other_failure;
    // The X's are overwritten in place, so on success the template holds the name chosen.
    char* part = name_template->data() + (size - suffix_length - 6);
    // Up to 1000 tries; only EEXIST, a name collision, moves on to another try.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        random_name_part(part);
        int fd;
        do {
            // O_EXCL makes the open fail when the name exists, so the file is always newly made.
            // It is closed at once, leaving an empty file under the name.
            fd = ::open(name_template->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::close(fd);
            return handle_ok;
        }
        if (errno != EEXIST) return failure(name_template->c_str());
    }
    return handle_other_failure;
}

// Failure to remove is ignored.
void posix_remove_quietly(const char* name) { (void)::unlink(name); }

handle_status posix_directory_writable(const char* directory) {
    // Creating entries in a directory needs both write and search permission. access checks them
    // with the real user and group IDs.
    if (::access(directory, W_OK | X_OK) != 0) return failure(directory);
    return handle_ok;
}

handle_status posix_look_up(const char* name, bool follow_links, handle_name_info* info) {
    struct stat found {};
    // follow_links picks stat, which describes a link's target, or lstat, which describes the link
    // itself and yields handle_kind_link.
    if ((follow_links ? ::stat(name, &found) : ::lstat(name, &found)) != 0) return failure(name);
    info->kind = S_ISREG(found.st_mode)   ? handle_kind_regular
                 : S_ISDIR(found.st_mode) ? handle_kind_directory
                 : S_ISLNK(found.st_mode) ? handle_kind_link
                                          : handle_kind_other;
    info->id = {static_cast<uint64_t>(found.st_dev), static_cast<uint64_t>(found.st_ino)};
    // access follows links, so this tells whether the target is writable.
    info->writable = ::access(name, W_OK) == 0;
    info->stream = S_ISFIFO(found.st_mode) || S_ISSOCK(found.st_mode);
    return handle_ok;
}

handle_status posix_read_link(const char* name, std::string* target) {
    // readlink neither terminates nor reports truncation; a result that fills the buffer may be
    // cut. The buffer doubles until the result is shorter, so a 5000-byte target fills 4096 and
    // then fits in 8192.
    std::string text(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink(name, text.data(), text.size());
        if (n < 0) return failure(name);
        if (static_cast<size_t>(n) < text.size()) {
            text.resize(static_cast<size_t>(n));
            *target = text;
            return handle_ok;
        }
        text.resize(text.size() * 2);
    }
}

handle_status posix_replace(const char* old_name, const char* new_name) {
    struct stat replaced {};
    // Only when the name replaced is an existing regular file (links followed) are its owner and
    // permission bits copied to the new file before the rename.
    if (::stat(new_name, &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        // As far as the system lets us: a file of another owner stays the
        // new file's owner only for a process that may give files away.
        (void)::chown(old_name, replaced.st_uid, replaced.st_gid);
        (void)::chmod(old_name, replaced.st_mode & 07777);
    }
    // rename swaps the new file in under new_name in one step, replacing what was there.
    if (::rename(old_name, new_name) != 0) return failure(new_name);
    return handle_ok;
}

// The directory part of a name (up to its last slash) exists as a directory.
bool directory_part_exists(const char* name) {
    // "/a/b" checks "/a", "/b" checks "/", and "b" has no slash and counts as present.
    std::string directory(name);
    const size_t slash = directory.rfind('/');
    if (slash == std::string::npos) return true; // the current directory
    directory.resize(slash == 0 ? 1 : slash);
    struct stat info {};
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

handle_status posix_change_directory(const char* directory) {
    return ::chdir(directory) == 0 ? handle_ok : failure(directory);
}

handle_status posix_open_stream(const char* name, int64_t* os_handle) {
    int fd;
    do {
        // O_NONBLOCK keeps open from waiting for a writer on a FIFO and makes reads return EAGAIN
        // instead of blocking.
        fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(name);
    *os_handle = fd;
    return handle_ok;
}

handle_status posix_read_stream(int64_t os_handle, void* destination, int32_t count, int32_t wait_ms,
                                int32_t* done, bool* ended) {
    *done = 0;
    *ended = false;
    const int fd = static_cast<int>(os_handle);
    pollfd polled{fd, POLLIN, 0};
    // Waits up to wait_ms (poll waits without end when it is negative). A timeout or interruption
    // returns handle_ok with done 0 and ended false, so the caller can poll again.
    const int ready = ::poll(&polled, 1, wait_ms);
    if (ready < 0) return errno == EINTR ? handle_ok : failure();
    if (ready == 0) return handle_ok;
    // One read of at most count bytes; fewer is normal.
    const ssize_t n = ::read(fd, destination, static_cast<size_t>(count));
    if (n < 0) return errno == EINTR || errno == EAGAIN ? handle_ok : failure();
    // A read of 0 after poll reported data ready means the writing side has closed.
    if (n == 0) {
        *ended = true;
        return handle_ok;
    }
    *done = static_cast<int32_t>(n);
    return handle_ok;
}

handle_status posix_make_spool(int64_t* os_handle, std::string* reopen_name, std::string* folder) {
    // TMPDIR when set and not empty, else /tmp.
    const char* from_environment = std::getenv("TMPDIR");
    *folder = from_environment != nullptr && from_environment[0] != '\0' ? from_environment : "/tmp";
    // O_TMPFILE makes a file with no name in the folder, gone once its last descriptor closes.
    int fd = ::open(folder->c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    // These three errors are taken as no O_TMPFILE support and fall back to a named file; any
    // other is reported.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failure(folder->c_str());
    if (fd < 0) {
        // A file system without unnamed files: a new name, removed at once.
        std::string name = *folder + "/plyconv-XXXXXX-in.tmp";
        // 7 is the length of "-in.tmp", the part after the X's.
        fd = ::mkostemps(name.data(), 7, O_CLOEXEC);
        if (fd < 0) return failure(name.c_str());
        ::unlink(name.c_str());
    }
    *os_handle = fd;
    *reopen_name = "/proc/self/fd/" + std::to_string(fd);
    return handle_ok;
}

handle_status posix_positionable(int64_t os_handle, bool* can) {
    *can = ::lseek(static_cast<int>(os_handle), 0, SEEK_CUR) >= 0;
    if (!*can && errno != ESPIPE) return failure();
    return handle_ok;
}

handle_status posix_free_space(int64_t os_handle, int64_t* free_bytes, int64_t* total_bytes) {
    *free_bytes = *total_bytes = 0;
    struct statvfs space {};
    if (::fstatvfs(static_cast<int>(os_handle), &space) != 0) return failure();
    const int64_t unit = static_cast<int64_t>(space.f_frsize);
    // Clamped like posix_room's product, but with no margin subtracted.
    if (__builtin_mul_overflow(static_cast<int64_t>(space.f_bavail), unit, free_bytes)) *free_bytes = INT64_MAX;
    if (__builtin_mul_overflow(static_cast<int64_t>(space.f_blocks), unit, total_bytes)) *total_bytes = INT64_MAX;
    return handle_ok;
}

// The functions are assigned in order, so this list must follow the member order of
// handle_os_calls.
constexpr handle_os_calls posix_calls = {
    posix_open,     posix_close,         posix_read_at, posix_write_at, posix_size,           posix_room,
    posix_identity, posix_name_identity, posix_remove,  posix_rename,   posix_list_directory, posix_make_unique,
    posix_remove_quietly, posix_directory_writable, posix_look_up, posix_read_link, posix_replace,
    posix_change_directory, posix_open_stream, posix_read_stream, posix_make_spool, posix_positionable,
    posix_free_space,
};

} // namespace

// The calls the layer goes through can be replaced; handle_os_default gives back the POSIX table.
handle_os_calls handle_os = posix_calls;

const handle_os_calls& handle_os_default() { return posix_calls; }

handle_status handle_status_from_errno(int error_number, const char* name) {
    switch (error_number) {
    case ENOENT:
        // With a name whose directory part is missing, for example "out/a.ply" with no "out",
        // ENOENT becomes handle_no_such_directory; without a name, or with the directory present,
        // handle_no_such_file.
        return name != nullptr && !directory_part_exists(name) ? handle_no_such_directory : handle_no_such_file;
    case ENOTDIR:
        return handle_no_such_directory;
    // Missing permission, a read-only file system and a busy executable all count as access
    // refused.
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return handle_access_refused;
    case EISDIR:
        return handle_is_directory;
    case ENAMETOOLONG:
        return handle_name_too_long;
    case ENOSPC:
    case EDQUOT:
        return handle_no_space;
    case EFBIG:
        return handle_too_large;
    case ENODEV:
    case ENXIO:
        return handle_device_unavailable;
    // Any error number not listed becomes handle_other_failure.
    default:
        return handle_other_failure;
    }
}
