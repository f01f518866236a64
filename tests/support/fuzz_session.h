// Conversions inside one long-lived process, for the fuzz targets and for the
// ordinary tests that replay their corpus and regression cases.
//
// The bytes of a case are written to a PLY file in a private scratch folder
// and converted there by the converter itself (converter_run, the two
// answers given as if typed). A runtime error report answers Yes, so that
// every statement after a failure runs too, the way a user who keeps going
// drives it. Afterwards the session closes every channel, removes what the
// run made and checks what must hold whatever the bytes were:
//
// - the PLY file still holds exactly the bytes of the case and its
//   modification time has not moved;
// - no channel stays open, no runtime error stays pending;
// - however the run ended: no temporary file of its own is left in the
//   folder;
// - after a conversion without any runtime error: the STL file is 84 + 50 x
//   facets bytes long and its count says so; after "CAN NOT PROCESS FILE"
//   no VRML or Inventor file exists.
//
// A critical error, which would end the process, aborts it instead, so that
// the fuzzer keeps the input as a crash.
//
// Thread safety: one thread only (the caller's); the converter's record,
// strings and channels are process-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Converts the bytes as a PLY file. Returns "" when everything above holds,
// otherwise what did not.
std::string fuzz_session_convert(const uint8_t* data, size_t size);

// Converts the bytes twice: once as the converter runs by default, taking
// records and lines at once where it can, and once statement by statement.
// Returns "" when both runs left the same bytes in every file (outputs and
// temporary files), the same screen, the same variables and the same error
// reports; otherwise what differed.
std::string fuzz_session_compare_at_once(const uint8_t* data, size_t size);

// The record phases alone over a PLY body (vertex records from its first
// byte, then face records) with the counts given, their channels opened and
// begun as the converter leaves them: run once taking records at once and
// once statement by statement. Returns "" when both left the same variables
// after each phase, the same channel positions and end flags, the same
// files and the same error reports; otherwise what differed.
std::string fuzz_session_compare_records(const uint8_t* body, size_t size, int64_t vertex_count, int64_t face_count);

// The converter's variables as bytes (the shared block entry by entry, the
// string variables' contents, the other numbers), for comparing two runs.
std::string fuzz_session_variables();

// Reads the bytes as a PLY header only (the header phase over channel 12).
// Returns "" when the phase ended with a known ending, its read position on
// a byte the file has (or one past its end) and the file untouched;
// otherwise what did not hold.
std::string fuzz_session_read_header(const uint8_t* data, size_t size);
