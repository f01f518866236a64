// Tables of the numbered error messages and the critical errors.
#pragma once

#include <cstdint>

#include "runtime/errors/errors.h"

// Number of numbered messages in the table (the fallback not counted).
int32_t error_message_count();

// Box text and caption of a critical error; nullptr for other numbers.
const char* critical_error_text(int32_t n);
const char* critical_error_caption(int32_t n);
