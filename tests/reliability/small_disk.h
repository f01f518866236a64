// A real file system that fills up: a tmpfs of a given size mounted on a
// fresh folder, in a mount namespace of this test process alone (so that
// nothing stays mounted whatever happens to the test). Needs root; tests
// skip with a message without it.
#pragma once

#include <string>

// Empty when this process can mount file systems; otherwise why not.
std::string small_disk_unavailable();

class small_disk {
public:
    // Mounts a tmpfs of size_bytes (rounded up to whole pages by the kernel).
    explicit small_disk(long size_bytes);
    ~small_disk();
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }

    // Changes the size, keeping the contents. False when the kernel refuses.
    bool resize(long size_bytes);
    // Makes the file system read only (or writable again).
    bool set_read_only(bool read_only);
    // Removes every file in it.
    void empty();

private:
    std::string path_;
};
