#!/usr/bin/env bash
# Script cases of the terminal front end, run in tmux panes.
#
#   terminal_cases.sh CASE
#
# Environment: PLYCONV_PROGRAM, TERMINAL_DEMO (the test program), PLYCONV_SAMPLE
# (samples/knot.ply), PLYCONV_CONTACT_EMAIL. The screen of the converter is
# compared row by row with the rows it prints.
set -euo pipefail

case_name=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=terminal_lib.sh
source "$here/terminal_lib.sh"
# shellcheck source=SCRIPTDIR/../support/first_temporary.sh
source "$here/../support/first_temporary.sh"

program=${PLYCONV_PROGRAM:?PLYCONV_PROGRAM is not set}
demo=${TERMINAL_DEMO:-}
email=${PLYCONV_CONTACT_EMAIL:-plyconv@example.org}

# The converter's notice and its first question.
notice=(
  "Software by Halvor Penka $email"
  "Input files and output files must be 8 characters prefix"
  "and 3 character suffix (DOS standard)."
  " Beta software use at your own risk."
  ""
  " This program will only read BINARY ply files"
  " it will NOT read ASCII ply files. The output will"
  " be 3 files: one VRML, one Inventor and one STL"
  " ENTER BINARY PLY (.PLY) file:"
  "?"
)
second_question=" Enter name of ouput 3D file (Do not put extension)"

at_the_first_question() {
  wait_row 10 "?"
  expect_rows 1 "${notice[@]}"
  expect_cursor 3,10,1
}

# Answers both questions and waits for the end prompt.
answer_both() {
  type_text "$1"
  press Enter
  wait_row 11 "$second_question"
  wait_row 12 "?"
  expect_cursor 3,12,1
  type_text "$2"
  press Enter
}

# Files of the user's in the folder the outputs go to, under the names the
# temporary texts of the program once had.
put_users_files() {
  printf "the user's first file" >"$files/TEMP1.TMP"
  printf "the user's second file" >"$files/TEMP2.TMP"
}

# The user's files as they were, and no temporary file of the program left.
expect_users_files_and_no_temporary() {
  [ "$(cat "$files/TEMP1.TMP")" = "the user's first file" ] || fail "the user's TEMP1.TMP was changed"
  [ "$(cat "$files/TEMP2.TMP")" = "the user's second file" ] || fail "the user's TEMP2.TMP was changed"
  if ls -A "$files" | grep -q '^plyconv-'; then fail "temporary files left: $(ls -A "$files")"; fi
}

case_plyconv_dialogue_converts_the_sample() {
  require_tmux
  cp "$PLYCONV_SAMPLE" "$files/knot.ply"
  put_users_files
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  answer_both knot.ply knot
  wait_row 25 "Press any key to continue"
  # The whole screen, as the converter printed it.
  local expected=("${notice[@]}")
  expected[9]="? knot.ply"
  expected+=("$second_question" "? knot" "" " knot.ply > knot.wrl & knot.iv & knot.stl")
  while [ ${#expected[@]} -lt 24 ]; do expected+=(""); done
  expected+=("Press any key to continue")
  expect_rows 1 "${expected[@]}"
  [ "$(cursor | cut -d, -f3)" = 0 ] || fail "the cursor shows at the end prompt"
  [ -s "$files/knot.wrl" ] && [ -s "$files/knot.iv" ] || fail "no VRML or Inventor file"
  [ "$(stat -c %s "$files/knot.stl")" = $((84 + 50 * 3072)) ] || fail "knot.stl is $(stat -c %s "$files/knot.stl") bytes"
  expect_users_files_and_no_temporary
  press x
  expect_exit 0
  expect_terminal_restored
}

case_backspace_and_a_refused_comma() {
  require_tmux
  cp "$PLYCONV_SAMPLE" "$files/knot.ply"
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  type_text knot.plx
  wait_row 10 "? knot.plx"
  press BSpace
  wait_row 10 "? knot.pl"
  expect_cursor 10,10,1
  type_text y
  wait_row 10 "? knot.ply"
  # The comma is refused: the next key lands right after the y.
  type_text ,Z
  wait_row 10 "? knot.plyZ"
  press BSpace
  wait_row 10 "? knot.ply"
  expect_cursor 11,10,1
  press Enter
  wait_row 12 "?"
  # A tab is 8 spaces at the start of an answer; the output base is
  # trimmed.
  press Tab
  type_text out
  wait_row 12 "?         out"
  press Enter
  wait_row 25 "Press any key to continue"
  expect_rows 14 " knot.ply > out.wrl & out.iv & out.stl"
  [ -s "$files/out.stl" ] || fail "no out.stl"
  # Escape alone is a key too.
  press Escape
  expect_exit 0
  expect_terminal_restored
}

case_error_box_yes_goes_on_and_no_ends() {
  require_tmux
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  answer_both nodir/x.ply out
  wait_text "Unhandled Error #76"
  wait_text "Line:93"
  wait_text "Path not found"
  wait_text "No folder nodir for nodir/x.ply"
  wait_text "Continue?"
  screen | grep -q '\[ Yes \].*\[ No \]' || fail "no Yes and No buttons"
  [ "$(cursor | cut -d, -f3)" = 0 ] || fail "the cursor shows under the box"
  # The console around the box is still there.
  expect_rows 1 "${notice[0]}"
  # Keys that answer nothing leave the box open.
  type_text x
  sleep 0.3
  screen | grep -q "Unhandled Error #76" || fail "a key that answers nothing closed the box"
  type_text y
  # Yes: the program goes on to its next statements, which meet the
  # failed open.
  wait_text "Unhandled Error #52"
  screen | grep -q "Unhandled Error #76" && fail "the first box is still shown"
  wait_text "Line:111"
  screen | grep -qF " nodir/x.ply > out.wrl & o" || fail "the echo row did not come out under the box"
  type_text n
  # No: the program ends without its end prompt, with the status of a run
  # that wrote nothing.
  expect_exit 2
  expect_terminal_restored
}

case_missing_input_is_an_error_and_creates_nothing() {
  require_tmux
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  answer_both missing.ply out
  wait_text "Unhandled Error #53"
  wait_text "Line:93"
  wait_text "File not found"
  wait_text "No file missing.ply"
  type_text n
  # No: the program ends, with the status of a run that wrote nothing.
  expect_exit 2
  expect_terminal_restored
  [ -z "$(ls -A "$files")" ] || fail "files made: $(ls -A "$files")"
}

case_refused_file_leaves_no_temporary() {
  require_tmux
  printf 'ply\nformat ascii 1.0\ncomment text body\nelement vertex 3\nelement face 1\nend_header\n' >"$files/a.ply"
  put_users_files
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  answer_both a.ply out
  wait_row 25 "Press any key to continue"
  expect_rows 15 "This program only reads little endian binary 'ply' files" "This file is of type:" \
    "format ascii 1.0" "VERTEX NOT FOUND!" "FACE NOT FOUND!" "CAN NOT PROCESS FILE" \
    "Nothing was written: the PLY file cannot be converted"
  # Gone already while the end prompt waits, and no output made.
  expect_users_files_and_no_temporary
  [ "$(ls -A "$files" | tr '\n' ' ')" = "TEMP1.TMP TEMP2.TMP a.ply " ] || fail "files: $(ls -A "$files")"
  press x
  expect_exit 3
  expect_terminal_restored
}

# A grid of N x N vertices, two triangles a cell, as a PLY file.
grid_mesh() {
  python3 "$here/../support/grid_mesh.py" "$1" "$2"
}

case_two_sessions_in_one_folder_write_their_own_files() {
  require_tmux
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  # Large enough that the two conversions overlap.
  grid_mesh 400 "$files/a.ply"
  grid_mesh 399 "$files/b.ply"
  put_users_files
  start_pane 80 25 "$program" --terminal
  # The second session in the same folder, with its own status file.
  tm -u new-session -d -x 80 -y 25 -s u \
    "cd '$files'; $(printf '%q' "$program") --terminal 2>'$work/u.err'; echo \$? >'$work/u.status'; exec sleep 600" ||
    fail "tmux could not start the second session"
  at_the_first_question
  local i
  for i in $(seq 100); do
    [ "$(tm capture-pane -p -t =u: | sed -n 10p)" = "?" ] && break
    sleep 0.1
  done
  type_text a.ply
  press Enter
  tm send-keys -t =u: -l b.ply
  tm send-keys -t =u: Enter
  wait_row 12 "?"
  for i in $(seq 100); do
    [ "$(tm capture-pane -p -t =u: | sed -n 12p)" = "?" ] && break
    sleep 0.1
  done
  type_text a
  tm send-keys -t =u: -l b
  press Enter
  tm send-keys -t =u: Enter
  wait_row 25 "Press any key to continue"
  for i in $(seq 300); do
    [ "$(tm capture-pane -p -t =u: | sed -n 25p)" = "Press any key to continue" ] && break
    sleep 0.1
  done
  [ "$(tm capture-pane -p -t =u: | sed -n 25p)" = "Press any key to continue" ] || fail "the second session did not end its conversion"
  expect_rows 14 " a.ply > a.wrl & a.iv & a.stl"
  [ "$(tm capture-pane -p -t =u: | sed -n 14p)" = " b.ply > b.wrl & b.iv & b.stl" ] || fail "second session: $(tm capture-pane -p -t =u:)"
  if screen | grep -q Error || tm capture-pane -p -t =u: | grep -q Error; then fail "an error box was shown"; fi
  # Each session's files are those a conversion alone makes.
  (cd "$files" && "$program" --batch a.ply alone_a >/dev/null && "$program" --batch b.ply alone_b >/dev/null) ||
    fail "the conversions alone failed"
  local x ext
  for x in a b; do
    for ext in wrl iv stl; do
      cmp -s "$files/$x.$ext" "$files/alone_$x.$ext" || fail "$x.$ext differs from the conversion alone"
    done
  done
  expect_users_files_and_no_temporary
  press x
  tm send-keys -t =u: x
  expect_exit 0
  for i in $(seq 100); do
    [ -f "$work/u.status" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/u.status" 2>/dev/null)" = 0 ] || fail "the second session ended with $(cat "$work/u.status" 2>/dev/null)"
}

# Starts the conversion of a large grid over old outputs, and stops the
# program (SIGSTOP) the moment its temporary file shows: what a case sends
# next then arrives in the middle of the conversion however loaded the
# machine is. The case lets it go on with resume_conversion.
start_a_long_conversion() {
  require_tmux
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  grid_mesh 400 "$files/g.ply"
  local ext
  for ext in wrl iv stl; do printf 'old %s' "$ext" >"$files/out.$ext"; done
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  long_pid=$(program_pid)
  [ -n "$long_pid" ] || fail "no program in the pane"
  answer_both g.ply out
  stop_at_first_temporary "$files" "$long_pid" || fail "the conversion made no temporary file"
}

resume_conversion() {
  kill -CONT "$long_pid"
}

expect_old_outputs_and_no_temporary() {
  local ext
  for ext in wrl iv stl; do
    [ "$(cat "$files/out.$ext")" = "old $ext" ] || fail "out.$ext was changed"
  done
  [ "$(ls -A "$files" | tr '\n' ' ')" = "g.ply out.iv out.stl out.wrl " ] || fail "files: $(ls -A "$files")"
}

case_quit_during_a_conversion_leaves_the_old_outputs() {
  start_a_long_conversion
  kill -QUIT "$long_pid"
  resume_conversion
  expect_exit 131
  expect_terminal_restored
  expect_old_outputs_and_no_temporary
}

case_ctrl_c_during_a_conversion_leaves_the_old_outputs() {
  start_a_long_conversion
  press C-c
  resume_conversion
  # Cut short: 130, as a shell reports an interrupt (Ctrl+C at a question,
  # before any file was opened, ends with 0: below).
  expect_exit 130
  expect_terminal_restored
  expect_old_outputs_and_no_temporary
}

case_two_signals_during_a_conversion_leave_no_temporary() {
  start_a_long_conversion
  # The second ends the program at once, unless the exit sequence the
  # first one started is done by then.
  local i
  kill -TERM "$long_pid"
  resume_conversion
  # The first may have ended it already.
  kill -INT "$long_pid" 2>/dev/null || true
  for i in $(seq 100); do
    [ -f "$work/status" ] && break
    sleep 0.1
  done
  case "$(cat "$work/status" 2>/dev/null)" in
    130 | 143) ;;
    *) fail "exit status $(cat "$work/status" 2>/dev/null), expected 130 or 143" ;;
  esac
  expect_terminal_restored
  expect_old_outputs_and_no_temporary
}

case_device_that_takes_no_data_is_named_in_the_box() {
  require_tmux
  cp "$PLYCONV_SAMPLE" "$files/knot.ply"
  ln -s /dev/full "$files/out.stl"
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  answer_both knot.ply out
  wait_text "Unhandled Error #75"
  wait_text "Line:108"
  wait_text "Path/File access error"
  wait_text "No space left on the device for out.stl"
  type_text n
  expect_exit 2
  expect_terminal_restored
  [ "$(readlink "$files/out.stl")" = /dev/full ] || fail "out.stl is no longer the link"
  [ "$(ls -A "$files" | tr '\n' ' ')" = "knot.ply out.stl " ] || fail "files: $(ls -A "$files")"
}

case_error_gone_on_from_writes_nothing_and_says_why() {
  require_tmux
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  # One coordinate that is not a number: its vertex line fails in both
  # texts (lines 206 and 207); the conversion goes on after Yes.
  python3 - "$files/nan.ply" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    f.write(b"ply\nformat binary_little_endian 1.0\ncomment one bad vertex\nelement vertex 3\n"
            b"property float x\nproperty float y\nproperty float z\nelement face 1\n"
            b"property list uchar int vertex_indices\nend_header\n")
    f.write(struct.pack("<9f", float("nan"), 1, 2, 1, 0, 0, 0, 1, 0) + struct.pack("<B3i", 3, 0, 1, 2))
PY
  printf 'old wrl' >"$files/out.wrl"
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  answer_both nan.ply out
  wait_text "Line:206"
  type_text y
  wait_text "Line:207"
  type_text y
  wait_row 25 "Press any key to continue"
  expect_rows 15 "Nothing was written: runtime error 5 at line 207"
  [ "$(cat "$files/out.wrl")" = "old wrl" ] || fail "out.wrl was changed"
  [ "$(ls -A "$files" | tr '\n' ' ')" = "nan.ply out.wrl " ] || fail "files: $(ls -A "$files")"
  press x
  expect_exit 2
  expect_terminal_restored
}

case_ctrl_c_ends_and_restores_the_terminal() {
  require_tmux
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  type_text abc
  wait_row 10 "? abc"
  press C-c
  expect_exit 0
  expect_terminal_restored
  [ -z "$(ls "$files")" ] || fail "files made: $(ls "$files")"
}

# Sends the signal to the program waiting at its first question and expects
# the exit status and the terminal put back.
signal_at_the_first_question() {
  local signal=$1 status=$2
  require_tmux
  start_pane 80 25 "$program" --terminal
  at_the_first_question
  local pid
  pid=$(program_pid)
  [ -n "$pid" ] || fail "no program process found"
  kill -"$signal" "$pid"
  expect_exit "$status"
  expect_terminal_restored
}

case_signal_ends_and_restores_the_terminal() {
  signal_at_the_first_question TERM 143
}

case_fault_signal_restores_the_terminal() {
  # The signal of a crash: the terminal is put back, then the signal ends
  # the process as it would have.
  signal_at_the_first_question SEGV 139
}

case_stop_and_continue_give_the_terminal_back() {
  require_tmux
  command -v bash >/dev/null || { echo "skipped: bash is not installed"; exit 77; }
  # An interactive shell with job control, so that the stop really stops.
  tm -u new-session -d -x 80 -y 25 -s t "cd '$files'; exec env PS1='$ ' bash --norc --noprofile -i" || fail "tmux could not start"
  wait_text '$'
  type_text "stty -g >'$work/stty.before'; $(printf '%q' "$program") --terminal 2>'$work/stderr'"
  press Enter
  at_the_first_question
  type_text abc
  wait_row 10 "? abc"
  local pid i
  pid=$(pgrep -P "$(tm display -p -t =t: '#{pane_pid}')" | head -n 1)
  [ -n "$pid" ] || fail "no program process found"
  kill -TSTP "$pid"
  for i in $(seq 50); do
    [ "$(awk '/^State:/ {print $2}' "/proc/$pid/status")" = T ] && break
    sleep 0.1
  done
  [ "$(awk '/^State:/ {print $2}' "/proc/$pid/status")" = T ] || fail "the program did not stop"
  # While it is stopped the shell has its settings and screen.
  wait_text 'Stopped'
  type_text "stty -g >'$work/stty.stopped'"
  press Enter
  for i in $(seq 50); do [ -s "$work/stty.stopped" ] && break; sleep 0.1; done
  [ "$(cat "$work/stty.before")" = "$(cat "$work/stty.stopped")" ] || fail "the settings are not the shell's while stopped"
  type_text fg
  press Enter
  # Back: the picture drawn anew, keys raw again.
  wait_row 10 "? abc"
  expect_rows 1 "${notice[0]}"
  type_text d
  wait_row 10 "? abcd"
  press C-c
  wait_text '$'
  type_text "stty -g >'$work/stty.after'"
  press Enter
  for i in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
  [ "$(cat "$work/stty.before")" = "$(cat "$work/stty.after")" ] || fail "the settings differ after the end"
}

case_critical_error_box_ends_and_restores_the_terminal() {
  require_tmux
  [ -n "$demo" ] || fail "TERMINAL_DEMO is not set"
  start_pane 80 25 "$demo" critical
  wait_row 3 "Name?"
  type_text abc
  press Enter
  wait_text "Critical Error"
  wait_text "Division by zero"
  screen | grep -qF "[ OK ]" || fail "no OK button"
  screen | grep -qF "[ Yes ]" && fail "a Yes button in a critical box"
  press Enter
  expect_exit 0
  expect_terminal_restored
}

case_alert_box_answered_with_escape() {
  require_tmux
  [ -n "$demo" ] || fail "TERMINAL_DEMO is not set"
  start_pane 80 25 "$demo" alert
  wait_row 3 "Name?"
  press Enter
  wait_text "Alert"
  wait_text "Something to know"
  screen | grep -qF "[ OK ]" || fail "no OK button"
  press Escape
  wait_row 5 "After the alert"
  screen | grep -q "Something to know" && fail "the box is still shown"
  wait_row 25 "Press any key to continue"
  press Enter
  expect_exit 0
  expect_terminal_restored
}

case_glyphs_colours_and_blinking() {
  require_tmux
  [ -n "$demo" ] || fail "TERMINAL_DEMO is not set"
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  start_pane 80 25 "$demo" glyphs
  wait_row 9 "Name?"
  tm capture-pane -p -e -t =t: >"$work/capture"
  # Rows 1-4: the 256 glyphs of code page 437, 64 a row. The glyphs of the
  # control codes are listed here; the rest come from Python's codec.
  python3 - "$work/capture" <<'PY' || fail "the glyphs or colours differ (see above)"
import re, sys
controls = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
glyphs = controls + bytes(range(32, 127)).decode("ascii") + "⌂" + bytes(range(128, 256)).decode("cp437")
assert len(glyphs) == 256
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")
sgr = re.compile("\x1b\\[([0-9;]*)m")
def cells(line):
    """(glyph, foreground, background) of each cell of a captured row."""
    out, fg, bg, at = [], 39, 49, 0
    for m in sgr.finditer(line + "\x1b[m"):
        for ch in line[at:m.start()]:
            out.append((ch, fg, bg))
        at = m.end()
        codes = [int(c) for c in m.group(1).split(";") if c != ""] or [0]
        for c in codes:
            if c == 0: fg, bg = 39, 49
            elif 30 <= c <= 37 or 90 <= c <= 97 or c == 39: fg = c
            elif 40 <= c <= 47 or c == 49: bg = c
    return out
bad = 0
for r in range(4):
    want = glyphs[64 * r:64 * r + 64].rstrip(" ")
    got = "".join(c[0] for c in cells(rows[r])).rstrip(" ")
    if got != want:
        print("row %d: got %r\n       want %r" % (r + 1, got, want)); bad += 1
# Row 6: colour n on background 7 (n = 0 or 8) or 0, by the terminal's codes.
fg_codes = [30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97]
bg_codes = [40, 44, 42, 46, 41, 45, 43, 47]
row6 = cells(rows[5])
for n in range(16):
    want = (chr(ord("A") + n), fg_codes[n], bg_codes[7 if n % 8 == 0 else 0])
    got = row6[n] if n < len(row6) else None
    # Every cell carries explicit colours: the front end never asks for
    # the terminal's default ones.
    if got != want:
        print("colour %d: got %r, want %r" % (n, got, want)); bad += 1
sys.exit(1 if bad else 0)
PY
  # Row 7 blinks: the word shows, then vanishes, then shows again.
  local seen_on=0 seen_off=0 i
  for i in $(seq 60); do
    case "$(row 7)" in
      BLINK) seen_on=1 ;;
      "") seen_off=1 ;;
      *) fail "row 7 is '$(row 7)'" ;;
    esac
    [ $seen_on = 1 ] && [ $seen_off = 1 ] && break
    sleep 0.05
  done
  [ $seen_on = 1 ] && [ $seen_off = 1 ] || fail "row 7 did not blink (shown: $seen_on, hidden: $seen_off)"
  # The cursor stands at the question.
  expect_cursor 7,9,1
  press Enter
  wait_row 25 "Press any key to continue"
  press Enter
  expect_exit 0
  expect_terminal_restored
}

case_too_small_terminal_shows_a_notice() {
  require_tmux
  start_pane 60 20 "$program" --terminal
  wait_text "plyconv needs a terminal of at least 80"
  local text
  text=$(screen | tr '\n' ' ')
  case "$text" in
    *"columns and 25 rows; this one has 60 columns and 20 rows. Please make it larger."*) ;;
    *) fail "the notice reads: $text" ;;
  esac
  # Made larger, the console shows in full.
  tm resize-window -t =t: -x 80 -y 25
  at_the_first_question
  press C-c
  expect_exit 0
  expect_terminal_restored
}

case_no_display_falls_back_to_the_terminal() {
  require_tmux
  cp "$PLYCONV_SAMPLE" "$files/knot.ply"
  # Without a display the program itself picks the terminal; names are
  # looked up in the shell's current directory (the runner's "files").
  start_pane 80 25 env -u DISPLAY "$program"
  at_the_first_question
  answer_both knot.ply k
  wait_row 25 "Press any key to continue"
  [ -s "$files/k.stl" ] && [ -s "$files/k.wrl" ] && [ -s "$files/k.iv" ] || fail "no output in the current directory"
  press Enter
  expect_exit 0
  expect_terminal_restored
}

case_file_argument_is_typed_at_the_first_question() {
  require_tmux
  cp "$PLYCONV_SAMPLE" "$files/knot.ply"
  # A PLY file named on the command line, as a file manager passes it, both
  # after --terminal and as the only argument of a start without a display:
  # the name is typed at the first question, the second waits for keys.
  local start
  for start in "--terminal knot.ply" "knot.ply"; do
    rm -f "$files"/k.* "$work/status" "$work/stty.before" "$work/stty.after"
    # shellcheck disable=SC2086 # the start's words are meant to split
    start_pane 80 25 env -u DISPLAY "$program" $start
    wait_row 12 "?"
    local expected=("${notice[@]}")
    expected[9]="? knot.ply"
    expect_rows 1 "${expected[@]}" "$second_question" "?"
    expect_cursor 3,12,1
    [ ! -e "$files/k.stl" ] || fail "converted before the second answer ($start)"
    type_text k
    press Enter
    wait_row 25 "Press any key to continue"
    expect_rows 14 " knot.ply > k.wrl & k.iv & k.stl"
    [ "$(stat -c %s "$files/k.stl")" = $((84 + 50 * 3072)) ] || fail "k.stl is not the sample's ($start)"
    press Enter
    expect_exit 0
    expect_terminal_restored
    stop_server
  done
}

case_no_colours_leaves_the_lists_out() {
  require_tmux
  cp "$here/../fixtures/real_files/open3d_double.ply" "$files/c.ply"
  (cd "$files" && "$program" --batch c.ply with >/dev/null && "$program" --batch --no-colours c.ply without >/dev/null) ||
    fail "the batch runs failed"
  grep -q 'Color {' "$files/with.wrl" || fail "the mesh's colours are not in with.wrl"
  # --no-colours on either side of --terminal, the file named after them:
  # the outputs of a batch run with --no-colours. Without it, the lists.
  local start base n=0
  for start in "--terminal --no-colours" "--no-colours --terminal" "--terminal"; do
    n=$((n + 1))
    base=k$n
    rm -f "$work/status" "$work/stty.before" "$work/stty.after"
    # shellcheck disable=SC2086 # the start's words are meant to split
    start_pane 80 25 "$program" $start c.ply
    wait_row 12 "?"
    type_text "$base"
    press Enter
    wait_row 25 "Press any key to continue"
    expect_rows 14 " c.ply > $base.wrl & $base.iv & $base.stl"
    press Enter
    expect_exit 0
    expect_terminal_restored
    stop_server
    local expected=without extension
    [ "$start" = --terminal ] && expected=with
    for extension in wrl iv stl; do
      cmp -s "$files/$base.$extension" "$files/$expected.$extension" ||
        fail "$base.$extension ($start) is not $expected.$extension"
    done
  done
}

case_no_display_and_no_terminal_says_how_to_run() {
  local rc=0
  (cd "$files" && env -u DISPLAY "$program" </dev/null >"$work/out" 2>"$work/err") || rc=$?
  [ "$rc" = 1 ] || fail "exit status $rc, expected 1"
  [ ! -s "$work/out" ] || fail "standard output: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error, got: $(cat "$work/err")"
  grep -q -- '--batch' "$work/err" && grep -q -- '--terminal' "$work/err" || fail "standard error: $(cat "$work/err")"
}

case_terminal_option_without_a_terminal() {
  local rc=0
  (cd "$files" && "$program" --terminal </dev/null >"$work/out" 2>"$work/err") || rc=$?
  [ "$rc" = 1 ] || fail "exit status $rc, expected 1"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error, got: $(cat "$work/err")"
  grep -q 'terminal' "$work/err" || fail "standard error: $(cat "$work/err")"
}

declare -F "case_$case_name" >/dev/null || fail "no case named $case_name"
"case_$case_name"
no_sanitizer_reports
echo "ok: $case_name"
