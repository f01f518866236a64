// Text made from bytes that may be anything (names, rows that quote a
// file): shown safely on a terminal, or written as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The longest cause shown or logged, in bytes of its shown form before "...".
inline constexpr size_t batch_text_cause_most = 200;

// Every byte outside printable ASCII (below 32, 127 and above) as \xNN (two
// lowercase hex digits); the whole cut at batch_text_cause_most bytes of the shown form, with
// "..." after it when cut (never in the middle of an \xNN).
std::string batch_text_cause(const std::string& bytes);

// The same shown form without the cut: for names on a line of text.
std::string batch_text_shown(const std::string& bytes);

// A JSON string, quotes included, holding any bytes: valid UTF-8 is kept
// as it is (", \ and the control characters escaped as JSON escapes them);
// each byte that is not part of valid UTF-8 becomes \udcNN, the lone
// surrogate U+DC00 + the byte. A reader gets the bytes back exactly by
// encoding the string as UTF-8 with lone surrogates standing for their
// byte (Python: s.encode("utf-8", "surrogateescape")).
std::string batch_text_json(const std::string& bytes);

// What the first bytes of a file look like, for a file that is not PLY:
// "gzip data", "ELF executable", "text" (printable ASCII, tabs and line
// ends, or valid UTF-8, with no NUL) or "binary data". Empty bytes: "an
// empty file".
std::string batch_text_file_kind(const uint8_t* bytes, size_t count);
