// Keys of the terminal handed to the keyboard model as the window hands
// them over: the modifiers pressed, the key pressed and released, the
// modifiers released. A character goes through key_code_from_character, so
// that Ctrl+A (byte 1 with Ctrl held) becomes the code of A and the key
// table gives what Ctrl+A queues, exactly as for a key of the window.
//
// Thread safety: the terminal loop's thread only; it takes the window
// thread's place as the one writer of the key ring.
#pragma once

#include "frontends/terminal/terminal_input.h"

void terminal_press_key(const terminal_key& key);
