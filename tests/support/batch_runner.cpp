#include "batch_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

temp_folder::temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "plyconv-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void temp_folder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream file(at(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string temp_folder::read(const std::string& name) const {
    std::ifstream file(at(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool temp_folder::exists(const std::string& name) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(at(name), ignored));
}

std::vector<std::string> temp_folder::names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

batch_result run_command(const temp_folder& folder, const std::vector<std::string>& argv, int time_limit_seconds,
                         const std::function<void(int)>& meanwhile) {
    // Output goes to files outside the folder, so that the folder holds only
    // what the program made.
    temp_folder capture;
    const std::string out_file = capture.at("stdout"), err_file = capture.at("stderr");
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || nothing < 0 || ::chdir(folder.path().c_str()) != 0) ::_exit(127);
        ::dup2(nothing, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (meanwhile) meanwhile(child);
    batch_result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
    int wait_status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &wait_status, WNOHANG);
        if (done == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &wait_status, 0);
            result.out = slurp(out_file);
            result.err = slurp(err_file);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    result.out = slurp(out_file);
    result.err = slurp(err_file);
    return result;
}

batch_result run_batch(const temp_folder& folder, const std::string& input, const std::string& output_base,
                       int time_limit_seconds) {
    return run_command(folder, {PLYCONV_PROGRAM, "--batch", input, output_base}, time_limit_seconds);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}
