// Damaged headers that once held the program for hours: a line that never
// ends, and a format line full of bell bytes echoed on the console. Each must
// end at once with "CAN NOT PROCESS FILE", in flat memory, the input intact.
#include <gtest/gtest.h>

#include <string>

#include "batch_runner.h"
#include "child_run.h"

namespace {

const std::string lines_1_and_2 = "ply\nformat binary_little_endian 1.0\n";
const std::string refused = "CAN NOT PROCESS FILE\nNothing was written: the PLY file cannot be converted\n";

struct damaged_header {
    const char* name;
    std::string bytes;
    std::string last_rows; // the rows after the echo row
};

// Limits far above what a sound run needs and far below the hours these
// files took before: a hang, not a speed, is what they catch.
constexpr int time_limit_seconds = 60;
constexpr int64_t most_memory_kib = 64 * 1024;

TEST(HeaderLimits, DamagedHeadersEndAtOnceWithCannotProcess) {
    const damaged_header cases[] = {
        {"a comment line of 4 MiB of zero bytes, no line feed", lines_1_and_2 + "comment " + std::string(4 << 20, '\0'),
         "Header line longer than 65536 bytes\nVERTEX NOT FOUND!\nFACE NOT FOUND!\n" + refused},
        {"a line one byte longer than the limit", lines_1_and_2 + std::string(65537, 'c') + "\nend_header\n",
         "Header line longer than 65536 bytes\nVERTEX NOT FOUND!\nFACE NOT FOUND!\n" + refused},
        {"a format line of 60000 bell bytes", "ply\nformat " + std::string(60000, '\a') + " 1.0\nend_header\n",
         "This program only reads little endian binary 'ply' files\nThis file is of type:\nformat  1.0\n"
         "VERTEX NOT FOUND!\nFACE NOT FOUND!\n" + refused},
    };
    for (const damaged_header& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder folder;
        folder.write("in.ply", c.bytes);
        child_options options;
        options.folder = folder.path();
        options.time_limit_seconds = time_limit_seconds;
        const child_result r = run_plyconv_batch("in.ply", "out", options);
        EXPECT_EQ(r.status, 3) << r.err;
        const std::string tail = r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
        EXPECT_EQ(tail.substr(tail.size() - std::min(tail.size(), c.last_rows.size())), c.last_rows);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // (A sanitizer keeps freed memory aside for a while: its peak grows
        // with every allocation, so only the release build checks this.)
        EXPECT_LT(r.peak_rss_kib, most_memory_kib);
#endif
        EXPECT_EQ(folder.read("in.ply"), c.bytes);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.ply"}); // nothing written
    }
}

TEST(HeaderLimits, LineOfExactlyTheLimitIsStillRead) {
    // A comment of 65536 bytes is the longest line collected: the header
    // goes on and the mesh converts.
    temp_folder folder;
    std::string body(3 * 12 + 1 + 12, '\0');
    body[3 * 12] = 3;
    const std::string header = lines_1_and_2 + "comment " + std::string(65536 - 8, 'c') +
                               "\nelement vertex 3\nelement face 1\nend_header\n" + body;
    folder.write("in.ply", header);
    child_options options;
    options.folder = folder.path();
    const child_result r = run_plyconv_batch("in.ply", "out", options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Header line longer"), std::string::npos);
    EXPECT_EQ(folder.read("out.stl").size(), 134u);
}

} // namespace
