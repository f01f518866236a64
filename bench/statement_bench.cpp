// The cost every numbered statement pays: the statement end (temporaries
// released, the event flag looked at), alone and after a body that makes
// the temporaries typical of the converter's statements.
#include <benchmark/benchmark.h>

#include "runtime/program/statement.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/number_text.h"

namespace {

// A statement that changes a number: nothing to release.
void BM_StatementArithmetic(benchmark::State& state) {
    const statement_runner run;
    double position = 1;
    for (auto _ : state) {
        run(199, [&] { position = static_cast<long double>(position) + 4; });
        benchmark::DoNotOptimize(position);
    }
    state.SetItemsProcessed(state.iterations());
}

// A statement that makes a literal temporary and compares it, as the
// copy's tests did.
void BM_StatementLiteral(benchmark::State& state) {
    const statement_runner run;
    byte_string text{};
    string_assign(&text, string_from_text("  12.5000 ,"));
    int32_t equal = 0;
    for (auto _ : state) {
        run(317, [&] { equal = string_equal(string_mid(&text, 1, 2, true), string_from_text("  ")); });
        benchmark::DoNotOptimize(equal);
    }
    string_release(&text);
    state.SetItemsProcessed(state.iterations());
}

// A statement that makes a number text, as every corner of a face line does.
void BM_StatementNumberText(benchmark::State& state) {
    const statement_runner run;
    int32_t index = 0;
    int32_t length = 0;
    for (auto _ : state) {
        run(237, [&] { length = number_text_int32(++index)->length; });
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_StatementArithmetic);
BENCHMARK(BM_StatementLiteral);
BENCHMARK(BM_StatementNumberText);
