// libFuzzer target: the PLY header reader alone, over a file holding the
// input's bytes. Any fault the session finds (fuzz_session.h) stops the run
// as a crash, so that the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = fuzz_session_read_header(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "plyconv header fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
