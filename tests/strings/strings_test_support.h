// Helpers shared by the string and number tests: byte-exact views of string
// values and a fixture that leaves no temporaries and no pending error behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors/errors.h"
#include "runtime/errors/run_state.h"
#include "runtime/strings/byte_string.h"

// The bytes of a string value, zero bytes included.
inline std::string bytes_of(const byte_string* s) {
    return s->length == 0 ? std::string() : std::string(reinterpret_cast<const char*>(s->bytes), s->length);
}

// A read-only temporary over the bytes of a test text (zero bytes included).
// The text must outlive the statement, as a literal does.
inline byte_string* literal(const std::string& text) {
    return string_from_bytes(text.data(), static_cast<int32_t>(text.size()));
}

// A read-only temporary over a C literal (up to its first 0 byte).
inline byte_string* literal(const char* text) { return string_from_text(text); }

inline void clear_runtime_error() {
    error_state.error_pending = 0;
    run_state.event_pending = 0;
}

// Every test runs as one statement: the temporaries it makes are released at
// its end, and a pending error does not leak into the next test.
class strings_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        clear_runtime_error();
        mark = string_temporaries_height();
    }
    void TearDown() override {
        release_statement_temporaries(mark);
        clear_runtime_error();
    }
    int32_t mark = 0;
};
