// Channel transfers as the converter makes them, one value or one line per
// operation, on real files in a temporary folder: 4-byte gets streaming
// through a file and looking back into it, 4-byte puts at given positions,
// printed lines, lines read back. Each runs buffered (argument 1) and with
// every transfer going straight to the OS (argument 0), the way the layer
// treats files it may not buffer.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "runtime/errors/errors.h"
#include "runtime/files/channels.h"
#include "runtime/files/handle_os.h"
#include "runtime/strings/byte_string.h"

namespace {

handle_status never_regular(int64_t, int64_t, int64_t* room) {
    *room = -1;
    return handle_ok;
}

// A fresh temporary folder made current for one benchmark, removed after;
// the OS calls chosen by the benchmark's argument.
class bench_folder {
public:
    explicit bench_folder(const benchmark::State& state) {
        std::string name = (std::filesystem::temp_directory_path() / "plyconv-bench-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) std::abort();
        path_ = name;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        handle_os = handle_os_default();
        if (state.range(0) == 0) handle_os.room = never_regular;
    }
    ~bench_folder() {
        channel_close_all();
        error_state.error_pending = 0;
        handle_os = handle_os_default();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

constexpr int64_t file_values = 1 << 20; // a 4 MiB file of 4-byte values

void write_values_file(const char* name) {
    std::vector<uint32_t> values(file_values);
    for (int64_t i = 0; i < file_values; ++i) values[i] = static_cast<uint32_t>(i * 2654435761u);
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
}

void open_channel(const char* name, int32_t mode, int32_t channel) {
    const int32_t mark = string_temporaries_height();
    channel_open(string_from_text(name), mode, 0, 0, channel, 0, false);
    release_statement_temporaries(mark);
    if (error_state.error_pending != 0) std::abort();
}

void check_no_error(benchmark::State& state) {
    if (error_state.error_pending != 0) state.SkipWithError("runtime error raised");
}

// The vertex loop's reads: value after value at given positions.
void BM_ChannelGetStreaming(benchmark::State& state) {
    bench_folder folder(state);
    write_values_file("in.ply");
    open_channel("in.ply", mode_binary, 12);
    float value = 0;
    byte_region region;
    byte_region_make(&value, 4, &region);
    int64_t i = 0;
    for (auto _ : state) {
        channel_get(12, 1 + 4 * i, &region, true);
        benchmark::DoNotOptimize(value);
        i = (i + 1) % file_values;
    }
    check_no_error(state);
    state.SetItemsProcessed(state.iterations());
}

// The STL writer's corner look-ups: values of vertices near the face being
// read, a few thousand records back.
void BM_ChannelGetLookingBack(benchmark::State& state) {
    bench_folder folder(state);
    write_values_file("in.ply");
    open_channel("in.ply", mode_binary, 12);
    std::mt19937 random(1);
    std::vector<int64_t> positions(4096);
    int64_t front = 300000;
    for (int64_t& p : positions) {
        front += 13;
        p = 1 + 4 * ((front - static_cast<int64_t>(random() % 6000)) % file_values);
    }
    float value = 0;
    byte_region region;
    byte_region_make(&value, 4, &region);
    size_t i = 0;
    for (auto _ : state) {
        channel_get(12, positions[i], &region, true);
        benchmark::DoNotOptimize(value);
        i = (i + 1) % positions.size();
    }
    check_no_error(state);
    state.SetItemsProcessed(state.iterations());
}

// The STL facet values: 4 bytes at the next given position.
void BM_ChannelPutValue(benchmark::State& state) {
    bench_folder folder(state);
    open_channel("out.stl", mode_binary, 15);
    float value = 1.5f;
    byte_region region;
    byte_region_make(&value, 4, &region);
    int64_t i = 0;
    for (auto _ : state) {
        channel_put(15, 85 + 4 * i, &region, true);
        i = (i + 1) % file_values;
    }
    check_no_error(state);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(4 * state.iterations());
}

// A vertex line of the temporary text: one item and the line end.
void BM_ChannelPrintLine(benchmark::State& state) {
    bench_folder folder(state);
    open_channel("TEMP1.TMP", mode_output, 13);
    byte_string line{};
    string_assign(&line, string_from_text("         1.5000         -2.2500          0.0000,"));
    int64_t lines = 0;
    for (auto _ : state) {
        channel_print(13, &line, false, false, true);
        // A new file now and then, so that the folder stays small.
        if (++lines % (1 << 20) == 0) {
            state.PauseTiming();
            channel_close(13);
            open_channel("TEMP1.TMP", mode_output, 13);
            state.ResumeTiming();
        }
    }
    check_no_error(state);
    string_release(&line);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(50 * state.iterations());
}

// The copy's reads: one line after the other from an input channel, the
// end test after each, back to the start at the end of the file.
void BM_ChannelReadLine(benchmark::State& state) {
    bench_folder folder(state);
    {
        std::ofstream text("TEMP1.TMP", std::ios::binary);
        for (int i = 0; i < 20000; ++i) text << "          -12.3456          45.6789         -98.7654,\r\n";
    }
    open_channel("TEMP1.TMP", mode_input, 13);
    byte_string line{};
    for (auto _ : state) {
        channel_read_line(13, &line);
        if (channel_at_end(13) != 0) {
            state.PauseTiming();
            channel_close(13);
            open_channel("TEMP1.TMP", mode_input, 13);
            state.ResumeTiming();
        }
    }
    check_no_error(state);
    release_statement_temporaries(0);
    string_release(&line);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(52 * state.iterations());
}

} // namespace

BENCHMARK(BM_ChannelGetStreaming)->ArgName("buffered")->Arg(0)->Arg(1);
BENCHMARK(BM_ChannelGetLookingBack)->ArgName("buffered")->Arg(0)->Arg(1);
BENCHMARK(BM_ChannelPutValue)->ArgName("buffered")->Arg(0)->Arg(1);
BENCHMARK(BM_ChannelPrintLine)->ArgName("buffered")->Arg(0)->Arg(1);
BENCHMARK(BM_ChannelReadLine)->ArgName("buffered")->Arg(0)->Arg(1);
