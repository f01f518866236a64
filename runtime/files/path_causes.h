// The cause of a failure that concerns a file, in words that name its path:
// "no folder nodir for nodir/knot.wrl", "folder scans is not a file",
// "no space left on the device for out.stl". A runtime error's message says
// what went wrong ("Path not found"); the cause says where, so that the
// report in the box, the batch line and the last row name the path the user
// gave. A cause never starts with the path: the box shows it with its first
// letter in capitals, which would change the name.
//
// Thread safety: program thread only (it looks names up through handle_os).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/files/handle_os.h"

// What the program was doing with the file when it failed.
enum path_use : int32_t {
    path_reading = 0, // opening or reading an existing file
    path_writing,     // making, opening for writing or writing a file
};

// The cause of a failure of kind status on the file name (as the OS sees
// it, a slash between folders) while it was used for use; "" for the kinds
// that say nothing about the file (a slot not in use, a transfer the
// channel's mode does not allow, a negative position). A missing folder is
// named as the first folder of the path that does not exist (or is not a
// folder); a refused new file by the folder that refuses it.
std::string path_cause(handle_status status, const std::string& name, path_use use);

// The runtime error of a failed open of kind status: 76 path not found, 70
// permission denied, 68 device unavailable, 64 bad file name, 53 for every
// other failure.
int32_t path_open_error(handle_status status);
