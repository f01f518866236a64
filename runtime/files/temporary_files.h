// Files of the program's own that must not outlive it: made under new names
// by exclusive creation (so that no file that already exists is ever opened,
// emptied or removed as one of them), and removed at every way out of the
// process unless removed or put in place of another file before.
//
// A list of at most temporary_most names is kept; process_end removes what
// is on it, and so does an end at once from a signal handler
// (temporary_remove_all is async-signal-safe and idempotent).
//
// Thread safety: the program thread makes, removes and puts in place;
// temporary_remove_all may run on any thread, in a signal handler too, while
// the program thread works. An entry becomes visible to it by a release
// store of its state once its name is complete. A file is made and entered
// on the list, and put in place and taken off it, under a hold on the end
// (process_end_hold), so that no end finds it made and not listed.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/strings/byte_string.h"

// Entries of the list, and the longest name an entry holds.
inline constexpr int32_t temporary_most = 16;
inline constexpr int32_t temporary_longest_name = 4095;

// Opens a new file on a channel in output or binary mode. pattern is a file
// name (a backslash separating folders too) whose last run of six X's
// becomes characters no file of that folder has; the file is made
// exclusively, entered on the list, and opened. *name gets the name made
// (as the OS sees it) when all went well. Errors as channel_open: 76 when
// the folder does not exist, 70 when it takes no new file, 53 otherwise;
// nothing is then left on the disk or on the list, and *name is unchanged.
void channel_open_temporary(const std::string& pattern, int32_t mode, int32_t channel, std::string* name);

// Removes a file of the list (closed by then) and takes it off the list.
// Errors as delete_files: 55 while it is open on a channel (it stays on the
// list), 53 when it is gone already.
void temporary_remove(const std::string& name);

// Puts a file of the list (closed by then) in place of final_name, in one
// step (handle_replace: a file of that name is replaced, keeping its
// permission bits), and takes it off the list. Errors: 70 refused (also
// while either is open on a channel), 76 the folder is gone, 75 otherwise;
// the file then stays on the list.
void temporary_put_in_place(const std::string& name, const std::string& final_name);

// Removes every file still on the list and empties it. Async-signal-safe,
// idempotent.
void temporary_remove_all();

// Whether a name is on the list.
bool temporary_listed(const std::string& name);
