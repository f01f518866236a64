// The bytes of an input file, read by position, whatever its name reaches.
// Two back ends meet here:
//
// - file: a regular file (or anything the open itself refuses: a name that
//   does not exist, a folder) is opened where it lies, as it always was;
// - stream: a pipe, a FIFO, process substitution (/dev/fd/N), /dev/stdin
//   on a pipe or a terminal, a character device, and "-" for standard
//   input where the front end lets "-" mean that, are read from start to
//   end once and copied into a private temporary file (handle_os.make_spool:
//   it has no name in any folder, so nothing of it is left by any way out,
//   signals and SIGKILL included), which is then read by position like any
//   file. Memory stays flat whatever the size: the copy goes through one
//   buffer of byte_source_copy_bytes.
//
// With variants read (batch mode turns them on), the input is judged by its
// first bytes, a file's and a stream's alike: a binary little-endian PLY
// file that can be positioned and has no triangle strips is read where it
// lies, as ever; every other input (ASCII and big-endian PLY, gzip data of
// any PLY variant, triangle strips, any stream) is copied in one pass into
// the private file as binary little-endian PLY under a header that
// declares that (ply/ply_copy.h). A stream or gzip data that does not
// begin as a PLY file is refused before anything of it is copied. No copy
// leaves its file system with less free space than input_copy_reserve: it
// stops before, and says so.
//
// A FIFO that nobody writes yet waits for a writer, as cat would; the wait
// and the copy look at the run-control state every
// byte_source_wait_ms, so that an end of the program (a signal, the close
// box, Ctrl+Break) stops them at once. A name that reaches something that
// can be read neither as a file nor as a stream (a socket) is refused with
// error 68 and a cause that says so.
//
// Thread safety: program thread only.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t byte_source_copy_bytes = 64 * 1024;
inline constexpr int32_t byte_source_wait_ms = 100;

// Whether the name "-" means standard input. Off unless a front end turns it
// on: batch mode does, where names come from a shell; where the user types
// a name at the console, "-" is the file of that name.
void byte_source_dash_is_standard_input(bool on);

// Whether inputs of every PLY variant are read (copied as binary
// little-endian PLY). Off unless a front end turns it on: batch mode does;
// the window and the terminal read binary little-endian files alone and
// say so to their users.
void byte_source_read_variants(bool on);

// The name that the standard input is given as ("-"), for front ends that
// check their names.
inline constexpr char byte_source_standard_input_name[] = "-";

struct byte_source {
    std::string name;        // what to open: the name given, or one that reaches the copy
    int64_t copy_handle = -1; // the copy's own handle, kept open until the channel has opened it
};

// Prepares the input named (as the OS sees it, slashes between folders) for
// an open by position: the file back end leaves source->name the name given;
// the stream back end copies the stream whole and points source->name at the
// copy. False when it raised a runtime error (naming the path: 68 for a
// name that is neither file nor stream, 75 for a stream or a copy that
// fails, with its cause), when it refused the input for what it holds (no
// error: byte_source_refusal says why), or when it stopped because the
// program is ending (no error). A warning about the
// input (values beyond a record's declared ones) is printed as one line on
// standard error.
bool byte_source_open(const std::string& name, byte_source* source);

// Why the input last given to byte_source_open was refused for what it
// holds, not for a fault of the system: a PLY file of another variant that
// cannot be read (the element, record and property named), gzip data
// damaged or cut short (zlib's reason), a stream that begins as no PLY
// file. Empty when it was not refused. The input cannot be converted: the
// converter says so as it says it of a header it cannot read.
const std::string& byte_source_refusal();

// Lets go of what byte_source_open kept for the open: once the channel has
// opened the copy, the copy lives as long as the channel.
void byte_source_close(byte_source* source);
