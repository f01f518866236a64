// Template formatting: the converter's vertex line (three values in the
// 10.4 field), the same field through the 256-digit engine, and the exact
// expansion alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/strings/byte_string.h"
#include "runtime/strings/float32_decimal.h"
#include "runtime/strings/template_format.h"

namespace {

// Seed 1 fixes the values: 3 × 4096 coordinates in [-500, 500), three for each vertex line.
std::vector<float> mesh_coordinates() {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    std::vector<float> v(3 * 4096);
    for (float& x : v) x = coordinate(random);
    return v;
}

// One vertex line per iteration, built and released as the converter does.
void converter_line(benchmark::State& state, bool through_engine) {
    const std::vector<float> values = mesh_coordinates();
    // This is the temporaries height before the loop. Each iteration releases back to it, so the
    // temporaries made while formatting do not pile up across iterations.
    const int32_t mark = string_temporaries_height();
    byte_string pattern{};
    // This is the converter's 10.4 field three times: ten digit places, a point and four decimals.
    // The fields are split by spaces, and the line ends with a comma.
    string_assign(&pattern, string_from_text("##########.#### ##########.#### ##########.####,"));
    size_t i = 0;
    for (auto _ : state) {
        byte_string output{};
        int32_t position = 0;
        // i moves on once per value and wraps at 12288, so long runs cycle through the same
        // coordinates.
        for (int k = 0; k < 3; ++k, i = (i + 1) % values.size()) {
            // The engine path first turns the float into a digit record, then formats that record
            // with the general template code. The other path formats the float32 directly.
            if (through_engine) {
                digit_record record;
                float32_digit_record(values[i], &record);
                // The returned position is where the next field starts in the pattern, so the
                // three calls fill the three fields in turn.
                position = format_with_template(&pattern, position, &output, record);
            } else {
                position = format_float32_with_template(&pattern, values[i], position, &output);
            }
        }
        benchmark::DoNotOptimize(output.bytes);
        // output is made fresh in each iteration, so it is released here along with the statement
        // temporaries.
        string_release(&output);
        release_statement_temporaries(mark);
    }
    string_release(&pattern);
    // Three values are formatted in each iteration, so items count values, not lines.
    state.SetItemsProcessed(3 * state.iterations());
}

void BM_ConverterLine(benchmark::State& state) { converter_line(state, false); }
void BM_ConverterLineThroughEngine(benchmark::State& state) { converter_line(state, true); }

void BM_Float32DigitRecord(benchmark::State& state) {
    const std::vector<float> values = mesh_coordinates();
    size_t i = 0;
    digit_record record;
    for (auto _ : state) {
        float32_digit_record(values[i], &record);
        benchmark::DoNotOptimize(record.digits[0]);
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// This formats one value into a fixed stack buffer, with no byte_string and no pattern.
void BM_Float32Field10_4(benchmark::State& state) {
    const std::vector<float> values = mesh_coordinates();
    size_t i = 0;
    char text[float32_field_10_4_max];
    for (auto _ : state) {
        benchmark::DoNotOptimize(float32_field_10_4(values[i], text));
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ConverterLine);
BENCHMARK(BM_ConverterLineThroughEngine);
BENCHMARK(BM_Float32DigitRecord);
BENCHMARK(BM_Float32Field10_4);
