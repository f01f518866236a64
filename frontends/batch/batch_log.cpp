// The --log file: opened for appending, written a line at a time.
#include "frontends/batch/batch_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/batch/batch_text.h"

int batch_log_open(const std::string& name, std::string* complaint) {
    // Standard output's descriptor, which is not opened here.
    if (name == "-") return 1;
    // With O_APPEND each write lands at the current end of the file, even when other processes
    // write to it too.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) *complaint = "--log " + batch_text_shown(name) + ": " + std::strerror(errno);
    return fd;
}

void batch_log_write(int fd, const std::string& line) {
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        // A write interrupted by a signal is tried again.
        if (n < 0 && errno == EINTR) continue;
        // Any other failure, or a write of nothing, stops at once and may leave the line written
        // in part.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}
