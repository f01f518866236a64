// libFuzzer target: the whole conversion of an input of any PLY variant as
// batch mode reads it (ASCII, big-endian, gzip data, triangle strips, all
// copied as binary little-endian first), once taking records and lines at
// once and once statement by statement. Any fault the session finds
// (fuzz_session.h), or any difference between the two runs, stops the run
// as a crash, so that the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz_session.h"
#include "runtime/files/byte_source.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    byte_source_read_variants(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = fuzz_session_compare_at_once(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "plyconv variant conversion fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
