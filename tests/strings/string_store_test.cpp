// Exhausted memory while making a string is the critical "Out of memory"
// stop: a box (here the standard-error stand-in) and the end of the process.
#include <sys/resource.h>

#include <cstdint>

#include "strings_test_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLYCONV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLYCONV_SANITIZED 1
#endif
#endif

namespace {

// Caps the address space of the (forked) test process so that a large
// string cannot be had.
[[maybe_unused]] void cap_address_space() {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = 512L * 1024 * 1024;
    setrlimit(RLIMIT_AS, &limit);
}

[[maybe_unused]] void fill_beyond_memory() {
    cap_address_space();
    string_fill(INT32_MAX - 100, 'x');
}

[[maybe_unused]] void grow_beyond_memory() {
    cap_address_space();
    byte_string variable;
    string_assign(&variable, string_spaces(300 * 1024 * 1024));
    string_concat(&variable, &variable);
}

// Two strings over one byte whose lengths add up past 2^31 - 1. The limit is
// checked before storage is asked for, so the bytes behind them are never
// read.
void concatenate_past_length_limit() {
    static uint8_t byte = 'x';
    byte_string huge{&byte, INT32_MAX};
    byte_string one{&byte, 1};
    string_concat(&huge, &one);
}

} // namespace

TEST(string_store_death_test, StringLargerThanMemoryIsCriticalOutOfMemory) {
#ifdef PLYCONV_SANITIZED
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fill_beyond_memory(), testing::ExitedWithCode(0), "Critical Error #8: Out of memory");
    EXPECT_EXIT(grow_beyond_memory(), testing::ExitedWithCode(0), "Critical Error #8: Out of memory");
#endif
}

TEST(string_store_death_test, ConcatenationPastTheLengthLimitIsCriticalOutOfMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(concatenate_past_length_limit(), testing::ExitedWithCode(0), "Critical Error #8: Out of memory");
}
