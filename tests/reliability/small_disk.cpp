/*
 * Provides the tmpfs behind small_disk. The first use moves the process into a private mount
 * namespace and caches the outcome. The constructor then makes a folder under /tmp and mounts a
 * sized tmpfs on it, and remounts change its size or make it read-only in place.
 * small_disk_unavailable returns the same cached text the constructor checks, so a test can skip
 * before it constructs one.
 */
#include "small_disk.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

// Moves this process into a mount namespace of its own, once, with
// propagation to the parent namespace turned off.
std::string private_mounts() {
    // The static lambda runs once; every later call returns the same text, which is empty on
    // success.
    static const std::string outcome = []() -> std::string {
        if (::geteuid() != 0) return "mounting a small file system needs root";
        if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
        // MS_REC | MS_PRIVATE on / keeps mounts made afterwards from propagating back to the
        // parent namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("making mounts private: ") + std::strerror(errno);
        return "";
    }();
    return outcome;
}

// For example, 65536 gives "size=65536,mode=0777"; mode 0777 lets any user write in the mount's
// root.
std::string size_option(long size_bytes) { return "size=" + std::to_string(size_bytes) + ",mode=0777"; }

} // namespace

std::string small_disk_unavailable() { return private_mounts(); }

small_disk::small_disk(long size_bytes) {
    if (!private_mounts().empty()) throw std::runtime_error(private_mounts());
    std::string pattern = "/tmp/plyconv-disk-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, size_option(size_bytes).c_str()) != 0)
        throw std::runtime_error(std::string("mounting a tmpfs: ") + std::strerror(errno));
}

// MNT_DETACH detaches the mount even while files in it are open, and rmdir then removes the mount
// point.
small_disk::~small_disk() {
    ::umount2(path_.c_str(), MNT_DETACH);
    ::rmdir(path_.c_str());
}

bool small_disk::resize(long size_bytes) {
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, size_option(size_bytes).c_str()) == 0;
}

bool small_disk::set_read_only(bool read_only) {
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0), nullptr) == 0;
}

void small_disk::empty() {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
}
