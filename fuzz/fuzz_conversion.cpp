// libFuzzer target: the whole conversion of a PLY file holding the input's
// bytes, once taking records and lines at once and once statement by
// statement. Any fault the session finds in either run, or any difference
// between them (fuzz_session.h), stops the run as a crash, so that the
// fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = fuzz_session_compare_at_once(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "plyconv conversion fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
