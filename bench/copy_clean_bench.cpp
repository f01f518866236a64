// The cleaning of one text line, on the lines the converter prints for its
// VRML and Inventor texts: vertex lines (three wide fields) and face lines
// (corner items and "-1,").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "converter/copy_cleaning.h"

namespace {

// Seed 1 makes every run clean the same 4096 lines. Vertex lines hold three coordinates in [-150,
// 150). Face lines hold corners a, a + 1 and a + 700 with a below 2000000, then "-1,".
std::vector<std::string> sample_lines(bool vertices) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> coordinate(-150.0f, 150.0f);
    std::vector<std::string> lines;
    char text[128];
    for (int i = 0; i < 4096; ++i) {
        if (vertices) {
            // Each %15.4f field is 15 wide, so a vertex line is 48 bytes: three fields, two spaces
            // and the comma. For example, 1.5 becomes "         1.5000".
            std::snprintf(text, sizeof text, "%15.4f %15.4f %15.4f,", coordinate(random), coordinate(random),
                          coordinate(random));
        } else {
            const unsigned a = random() % 2000000;
            // For a = 5 this gives " 5 ,  6 ,  705 , -1,".
            std::snprintf(text, sizeof text, " %u ,  %u ,  %u , -1,", a, a + 1, a + 700);
        }
        lines.emplace_back(text);
    }
    return lines;
}

void clean_lines(benchmark::State& state, bool vertices) {
    const std::vector<std::string> lines = sample_lines(vertices);
    uint8_t out[256];
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            const copy_cleaning c =
                copy_clean_line(reinterpret_cast<const uint8_t*>(line.data()), static_cast<int32_t>(line.size()), out);
            // Keeping the result stops the cleaning call from being dropped as unused.
            benchmark::DoNotOptimize(c);
            bytes += static_cast<int64_t>(line.size());
        }
    }
    // The byte count adds each line's length on every pass, so throughput is measured in input
    // bytes; items are lines.
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

void BM_CleanVertexLines(benchmark::State& state) { clean_lines(state, true); }
void BM_CleanFaceLines(benchmark::State& state) { clean_lines(state, false); }

BENCHMARK(BM_CleanVertexLines);
BENCHMARK(BM_CleanFaceLines);

} // namespace
