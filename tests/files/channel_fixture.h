// Shared set-up of the channel tests: a fresh temporary folder made current,
// file helpers, and the pending runtime error taken and cleared.
#pragma once

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_os.h"
#include "runtime/strings/byte_string.h"
#include "temp_folder.h"

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        error_state = {};
        handle_os = handle_os_default();
        mark_ = string_temporaries_height();
        old_dir_ = std::filesystem::current_path();
        folder_.emplace();
        dir_ = folder_->path();
        std::filesystem::current_path(dir_);
    }

    void TearDown() override {
        handle_os = handle_os_default();
        error_state = {};
        channel_close_all();
        release_statement_temporaries(mark_);
        if (!read_only_mount_.empty()) umount2(read_only_mount_.c_str(), MNT_DETACH);
        std::filesystem::current_path(old_dir_);
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
        folder_.reset();
    }

    // A string temporary holding a copy of the bytes (the statement end of
    // the test releases it).
    static byte_string* str(const std::string& bytes) {
        byte_string* s = string_new(static_cast<int32_t>(bytes.size()), true);
        if (!bytes.empty()) std::memcpy(s->bytes, bytes.data(), bytes.size());
        return s;
    }

    static std::string value_of(const byte_string* s) {
        return std::string(reinterpret_cast<const char*>(s->bytes), static_cast<size_t>(s->length));
    }

    static void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static std::string read_file(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    // The pending runtime error number (0 when none); clears it.
    static int32_t take_error() {
        const int32_t n = error_state.error_pending;
        error_state.error_pending = 0;
        return n;
    }

    // Opens with the default access and sharing and no record length.
    static void open(const std::string& name, int32_t mode, int32_t channel) {
        channel_open(str(name), mode, 0, 0, channel, 0, false);
    }

    // A folder whose files nobody may change: a read-only tmpfs in a mount
    // namespace of this process when run as root (permissions do not stop
    // root), a folder without write permission otherwise. Holds one file
    // "locked.bin" with the given bytes. Empty when neither can be made.
    std::string read_only_folder(const std::string& contents, std::string* why_not) {
        const std::string folder = dir_ + "/ro";
        std::filesystem::create_directory(folder);
        if (geteuid() != 0) {
            write_file(folder + "/locked.bin", contents);
            chmod((folder + "/locked.bin").c_str(), 0444);
            chmod(folder.c_str(), 0555);
            return folder;
        }
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            *why_not = std::string("cannot make a private mount namespace: ") + std::strerror(errno);
            return {};
        }
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            *why_not = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return {};
        }
        read_only_mount_ = folder;
        write_file(folder + "/locked.bin", contents);
        if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            *why_not = std::string("cannot make the tmpfs read-only: ") + std::strerror(errno);
            return {};
        }
        return folder;
    }

    std::optional<temp_folder> folder_;
    std::string dir_; // its path

private:
    int32_t mark_ = 0;
    std::filesystem::path old_dir_;
    std::string read_only_mount_;
};
