// The soak: a few thousand random meshes (soak_mesh.h) through
// plyconv --batch, several at a time, each run's status, rows, error and
// files checked against what the mesh's bytes call for (soak_checks.h), and
// each input file compared byte for byte and by modification time before
// and after its run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <deque>
#include <memory>
#include <random>

#include "batch_runner.h"
#include "child_run.h"
#include "soak_checks.h"
#include "soak_mesh.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int soak_meshes = 300; // sanitized programs run several times slower
#else
constexpr int soak_meshes = 2000;
#endif
constexpr int runs_at_once = 6;
constexpr unsigned soak_seed = 20240611;

struct soak_run {
    int number = 0;
    soak_mesh mesh;
    std::unique_ptr<temp_folder> folder;
    struct timespec modified {};
    std::unique_ptr<child_run> child;
};

// Dates the file far in the past, so that any write to it shows.
struct timespec date_in_the_past(const std::string& file) {
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mtim;
}

std::string hex_of(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST(BatchSoak, RandomMeshesConvertAsTheirBytesSay) {
    std::mt19937 random(soak_seed);
    std::deque<soak_run> running;
    int started = 0, failed = 0, converted = 0, refused = 0, errors = 0, clouds = 0;

    auto finish_oldest = [&] {
        soak_run& r = running.front();
        const child_result result = r.child->finish();
        const soak_expectation expected = soak_expect(r.mesh);
        std::vector<std::string> found = soak_check(expected, result, *r.folder);
        if (r.folder->read("in.ply") != r.mesh.bytes) found.push_back("the input file was changed");
        struct stat info {};
        if (::stat(r.folder->at("in.ply").c_str(), &info) != 0 || info.st_mtim.tv_sec != r.modified.tv_sec ||
            info.st_mtim.tv_nsec != r.modified.tv_nsec)
            found.push_back("the input file's modification time moved");
        if (result.signal != 0) found.push_back("ended by signal " + std::to_string(result.signal));
        if (!found.empty() && ++failed <= 5) {
            std::string all;
            for (const std::string& f : found) all += "\n  " + f;
            ADD_FAILURE() << "mesh " << r.number << " (seed " << soak_seed << "):" << all
                          << "\n  PLY bytes: " << hex_of(r.mesh.bytes);
        }
        converted += expected.outcome == soak_converted;
        refused += expected.outcome == soak_cannot_process;
        errors += expected.outcome == soak_runtime_error;
        clouds += expected.outcome == soak_point_cloud;
        running.pop_front();
    };

    while (started < soak_meshes || !running.empty()) {
        if (started < soak_meshes && static_cast<int>(running.size()) < runs_at_once) {
            soak_run r;
            r.number = started++;
            r.mesh = soak_random_mesh(random);
            r.folder = std::make_unique<temp_folder>();
            r.folder->write("in.ply", r.mesh.bytes);
            r.modified = date_in_the_past(r.folder->at("in.ply"));
            child_options options;
            options.folder = r.folder->path();
            r.child = std::make_unique<child_run>(std::vector<std::string>{PLYCONV_PROGRAM, "--batch", "-v", "in.ply", "out"},
                                                  options);
            running.push_back(std::move(r));
            continue;
        }
        finish_oldest();
    }
    EXPECT_EQ(failed, 0) << "meshes that failed (the first five are shown above)";
    // The draw must reach every ending, or the soak proves less than it says.
    EXPECT_GT(converted, soak_meshes * 6 / 10);
    EXPECT_GT(refused, 0);
    EXPECT_GT(errors, 0);
    EXPECT_GT(clouds, 0);
    std::printf("soak: %d meshes, %d converted, %d point clouds, %d refused, %d ended by a runtime error\n",
                soak_meshes, converted, clouds, refused, errors);
}

} // namespace
