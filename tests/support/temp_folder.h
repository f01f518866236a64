// Temporary folders for the tests, and reading a whole file.
#pragma once

#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed with
// everything in it at the end of the test.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names in the folder, sorted (no "." or "..").
    std::vector<std::string> names() const;

private:
    std::string path_;
};

// The whole contents of a file ("" when it cannot be read).
std::string read_file(const std::string& path);
