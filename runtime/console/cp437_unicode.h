// The console's characters as Unicode text: the character that shows the
// code page 437 glyph of each byte, and its UTF-8 form. The terminal draws
// the screen with them; batch mode writes its rows with them.
//
// Every byte has a glyph, the control codes included: 1 is a face, 27 a left
// arrow, 127 a house. Byte 0 and byte 32 are blank (a space); byte 255 is
// the no-break space.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point of each byte's glyph.
extern const char32_t cp437_unicode[256];

// Appends the UTF-8 bytes of the glyph of byte (1 to 3 bytes: every code
// point of the table is below U+10000).
void cp437_append_glyph(std::string& out, uint8_t byte);

// Appends the UTF-8 form of any code point below U+110000.
void cp437_append_utf8(std::string& out, char32_t code_point);
