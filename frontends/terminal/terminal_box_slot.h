// Handing message boxes to the terminal loop: any thread that shows a box
// posts it here and waits; the terminal loop draws it over the console,
// takes the keys that answer it and hands the answer back.
//
// Thread safety / invariants
// - One slot with a state word (atomic): 0 free, 1 being filled, 2 posted,
//   3 answered. A caller takes the slot 0->1 with a compare-and-exchange
//   (so boxes from several threads come one after the other), fills it and
//   posts it 1->2 with release; the loop loads 2 with acquire before it reads
//   the box, writes the answer and stores 3 with release; the caller loads 3
//   with acquire, reads the answer and frees the slot 3->0 with release.
// - The box's fields are written only in state 1 and read only in state 2.
#pragma once

#include <cstdint>
#include <string>

#include "frontends/terminal/terminal_box.h"
#include "runtime/errors/errors.h"

// The handler for message_box_set_handler: shows the box in the terminal and
// returns the button chosen. On the loop's own thread it runs the loop
// itself (serve_here) until the box is answered. While no terminal is
// active it writes "caption: text" to standard error and returns
// button_failed, as the runtime does without a front end.
int32_t terminal_message_box(const message_box_report& report, int32_t style);

// The terminal loop's side. terminal_box_serve_here is what a box shown
// on the loop's thread runs until its answer is in.
void terminal_box_slot_attach(void (*serve_here)());

// The posted box waiting for its answer, or nullptr.
const terminal_box* terminal_box_posted();

// Answers the posted box.
void terminal_box_answer_posted(int32_t answer);
