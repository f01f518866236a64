#!/usr/bin/env bash
# End-to-end cases of the window program and the X11 platform layer.
#
#   window_cases.sh BUILD_DIR_OF_TESTS_E2E CASE
#
# Each case runs on its own Xvfb. The console pictures are compared pixel by
# pixel with the rows the console must show, rendered by e2e_screen_check
# through the console font and colours.
set -euo pipefail

bin=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
# shellcheck source=SCRIPTDIR/../support/first_temporary.sh
source "$here/../support/first_temporary.sh"

e2e_require_tools
if [ "$case_name" = display_without_opengl_exits_with_one ]; then
  e2e_start_display -extension GLX
else
  e2e_start_display
fi

demo="$bin/e2e_console_demo"
probe="$bin/e2e_platform_probe"
check="$bin/e2e_screen_check"

# The demo's first rows (row 2 holds code page 437 glyphs 176, 177, 178,
# 219, 1 and 2).
row1='1=plyconv window check'
row2=$'2=Glyphs: 0123456789 ABCxyz ~!@#$%^&*() \xB0\xB1\xB2\xDB\x01\x02'

# Starts the demo with the given command-line text and waits for its window;
# sets demo_pid and win. Without a window manager the window starts at
# (-1,-1), one pixel off the screen; it is moved into view so that the whole
# picture can be read, and given the keyboard.
start_demo() {
  "$demo" "$@" >"$e2e_work/demo.out" 2>"$e2e_work/demo.err" &
  demo_pid=$!
  e2e_pids+=("$demo_pid")
  win=$(e2e_wait_window '^Untitled$')
  xdotool windowmove "$win" 0 0
  e2e_focus "$win"
}

# Waits up to 20 s for the console picture to match (arguments as for
# "e2e_screen_check console" after the file).
expect_screen() {
  local i
  for i in $(seq 200); do
    e2e_shot "$win" "$e2e_work/shot.xwd"
    "$check" console "$e2e_work/shot.xwd" "$@" 2>"$e2e_work/check.err" && return 0
    sleep 0.1
  done
  cat "$e2e_work/check.err" >&2
  fail "the console does not show what it should (see above)"
}

expect_exit_code() {
  local want=$1 seconds=$2
  e2e_wait_exit "$demo_pid" "$seconds"
  [ "$e2e_exit_code" = "$want" ] || fail "exit code $e2e_exit_code, expected $want; stderr: $(cat "$e2e_work/demo.err")"
}

at_the_question() {
  start_demo "$@"
  expect_screen --row "$row1" --row "$row2" --row '3=Name? ' --cursor 7,3
}

case_title_and_size() {
  start_demo
  [ "$(xdotool getwindowname "$win")" = Untitled ] || fail "title is '$(xdotool getwindowname "$win")'"
  [ "$(e2e_window_size "$win")" = 640x400 ] || fail "client area is $(e2e_window_size "$win")"
  e2e_shot "$win" "$e2e_work/shot.xwd"
  [ "$("$check" size "$e2e_work/shot.xwd")" = 640x400 ] || fail "picture is $("$check" size "$e2e_work/shot.xwd")"
}

case_black_before_printing() {
  # "blank" waits for a key before it prints: the window shows the empty
  # console, every cell a blank in colour 7 on 0, all black.
  start_demo blank
  expect_screen
  xdotool key a
  expect_screen --row "$row1" --row "$row2" --row '3=Name? ' --cursor 7,3
}

case_typed_text_and_backspace() {
  at_the_question
  xdotool type --delay 40 hello
  expect_screen --row "$row1" --row "$row2" --row '3=Name? hello' --cursor 12,3
  # The check can fail: the same picture against a wrong row.
  if "$check" console "$e2e_work/shot.xwd" --row "$row1" --row "$row2" --row '3=Name? hellp' --cursor 12,3 2>/dev/null; then
    fail "a wrong row was accepted"
  fi
  xdotool key --delay 40 BackSpace BackSpace
  expect_screen --row "$row1" --row "$row2" --row '3=Name? hel' --cursor 10,3
  xdotool type --delay 40 'p!'
  expect_screen --row "$row1" --row "$row2" --row '3=Name? help!' --cursor 13,3
  xdotool key Return
  # After the line input no cursor is drawn.
  expect_screen --row "$row1" --row "$row2" --row '3=Name? help!' --row '4=Typed: help!' \
    --row '25=Press any key to continue' --cursor 26,25 --cursor-state off
  xdotool key space
  expect_exit_code 0 10
}

case_cursor_blinks_at_the_question() {
  at_the_question
  local seen_on=0 seen_off=0 i
  for i in $(seq 100); do
    e2e_shot "$win" "$e2e_work/shot.xwd"
    if "$check" console "$e2e_work/shot.xwd" --row "$row1" --row "$row2" --row '3=Name? ' --cursor 7,3 --cursor-state on 2>/dev/null; then
      seen_on=1
    elif "$check" console "$e2e_work/shot.xwd" --row "$row1" --row "$row2" --row '3=Name? ' --cursor 7,3 --cursor-state off 2>/dev/null; then
      seen_off=1
    else
      fail "the console shows neither state of the cursor"
    fi
    [ $seen_on = 1 ] && [ $seen_off = 1 ] && return 0
    sleep 0.05
  done
  fail "the cursor did not blink (on seen: $seen_on, off seen: $seen_off)"
}

case_end_prompt_ignores_shift_and_ends_on_arrow() {
  at_the_question
  xdotool key Return
  expect_screen --row "$row1" --row "$row2" --row '3=Name? ' --row '4=Typed: ' --row '25=Press any key to continue'
  xdotool key Shift_L
  sleep 1
  e2e_running "$demo_pid" || fail "Shift alone ended the end prompt"
  xdotool key Right
  expect_exit_code 0 10
}

case_close_box_ends_with_zero() {
  at_the_question
  "$bin/e2e_send_close" "$win"
  expect_exit_code 0 10
}

case_ctrl_break_ends_with_zero() {
  at_the_question
  xdotool key ctrl+Pause
  expect_exit_code 0 10
}

case_ctrl_scroll_lock_ends_with_zero() {
  # Ctrl+Scroll Lock acts as Ctrl+Break; Scroll Lock alone does nothing.
  at_the_question
  xdotool key Scroll_Lock
  sleep 0.5
  e2e_running "$demo_pid" || fail "Scroll Lock alone ended the program"
  xdotool key ctrl+Scroll_Lock
  expect_exit_code 0 10
}

# Destroys the console window from another client, in one of two ways:
# "destroy" (XDestroyWindow) or "kill" (xdotool windowkill, which cuts the
# connection the window was made on).
destroy_console() {
  case $1 in
    destroy) "$bin/e2e_destroy_window" "$win" ;;
    kill) xdotool windowkill "$win" ;;
  esac
}

case_window_destroyed_by_another_client_ends_with_zero() {
  # Each way, several times, at the question at a random moment, while the
  # report box waits (the program then ends once the box is answered), and
  # at the end prompt. Every time the program ends through the exit
  # sequence, with exit code 0, as after the close box.
  local way moment run
  for run in 1 2 3; do
    for way in destroy kill; do
      for moment in question box prompt; do
        case $moment in
          question)
            at_the_question
            sleep "0.$((RANDOM % 10))" ;;
          box)
            at_the_error_box ;;
          prompt)
            at_the_question
            xdotool key Return
            expect_screen --row "$row1" --row "$row2" --row '3=Name? ' --row '4=Typed: ' \
              --row '25=Press any key to continue' ;;
        esac
        destroy_console "$way"
        if [ "$moment" = box ]; then
          sleep 0.3
          e2e_running "$demo_pid" || fail "$way at the box: ended before the box was answered"
          e2e_window_exists "$box" || fail "$way at the box: the box went with the console"
          e2e_wait_focus "$box"
          xdotool key y
        fi
        e2e_wait_exit "$demo_pid" 10
        [ "$e2e_exit_code" = 0 ] ||
          fail "run $run, $way at the $moment: exit code $e2e_exit_code; stderr: $(cat "$e2e_work/demo.err")"
        [ ! -s "$e2e_work/demo.err" ] || fail "run $run, $way at the $moment: stderr: $(cat "$e2e_work/demo.err")"
      done
    done
  done
}

case_pause_holds_until_a_key() {
  # Pause stops the program; the next key only resumes it and is not
  # typed; the key after it is.
  at_the_question
  xdotool key Pause
  sleep 0.3
  xdotool key x
  sleep 0.3
  xdotool key y
  expect_screen --row "$row1" --row "$row2" --row '3=Name? y' --cursor 8,3
}

case_window_snaps_back_to_640x400() {
  start_demo
  xdotool windowsize "$win" 800 600
  e2e_wait_size "$win" 640x400
}

case_alt_enter_five_times_returns_to_window() {
  at_the_question
  xdotool key alt+Return
  e2e_wait_size "$win" 1024x768
  xdotool key --delay 200 alt+Return alt+Return alt+Return
  sleep 0.5
  [ "$(e2e_window_size "$win")" = 1024x768 ] || fail "left full screen too early"
  xdotool key alt+Return
  e2e_wait_size "$win" 640x400
  # None of the five reached the line input.
  expect_screen --row "$row1" --row "$row2" --row '3=Name? ' --cursor 7,3
}

# Checks that the box shows these rows of text from its top-left text
# position (16,16), black on the box's grey, in the console font.
expect_box_text() {
  local row=0 text i ok
  for text in "$@"; do
    ok=0
    for i in $(seq 50); do
      e2e_shot "$box" "$e2e_work/box.xwd"
      if "$check" text "$e2e_work/box.xwd" 16 $((16 + 16 * row)) 000000 d4d0c8 "$text" 2>"$e2e_work/check.err"; then
        ok=1
        break
      fi
      sleep 0.1
    done
    [ $ok = 1 ] || { cat "$e2e_work/check.err" >&2; fail "the box does not show '$text'"; }
    row=$((row + 1))
  done
}

# Starts the "error" variant, lets it go on with a key, waits for the
# report of error 53 (raised before the question) and checks
# its box: the title, that it belongs to the console window, that it has
# the keyboard, and its three rows of text.
at_the_error_box() {
  start_demo error
  xdotool key x
  box=$(e2e_wait_window '^Unhandled Error #53$')
  e2e_wait_focus "$box"
  xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$win")" || fail "the box is not transient for the console"
  expect_box_text 'Line:308' 'File not found' 'Continue?'
}

case_error_box_yes_goes_on() {
  at_the_error_box
  # While the box is open the console takes no keys: these would otherwise
  # wait in the queue and become the start of the answer.
  e2e_focus "$win"
  xdotool type --delay 40 zz
  e2e_focus "$box"
  xdotool key y
  expect_screen --row "$row1" --row "$row2" --row '3=After the error' --row '4=Name? ' --cursor 7,4
  # The box gave the keyboard back to the console.
  xdotool type --delay 40 a
  xdotool key Return
  expect_screen --row "$row1" --row "$row2" --row '3=After the error' --row '4=Name? a' --row '5=Typed: a' \
    --row '25=Press any key to continue'
  xdotool key space
  expect_exit_code 0 10
}

case_ctrl_break_in_the_console_while_a_box_is_open_ends_after_it() {
  # Ctrl+Break, and Ctrl+Scroll Lock as Ctrl+Break, pressed in the console
  # while the report box is open reach the program: once the box is
  # answered Yes, the program ends at once (without them it would go on to
  # its question and wait there).
  local keys
  for keys in ctrl+Pause ctrl+Scroll_Lock; do
    at_the_error_box
    e2e_focus "$win"
    xdotool key "$keys"
    sleep 0.3
    e2e_running "$demo_pid" || fail "$keys ended the program before the box was answered"
    e2e_focus "$box"
    xdotool key y
    expect_exit_code 0 10
  done
}

case_pause_in_the_console_while_a_box_is_open_holds_after_it() {
  # Pause pressed in the console while the report box is open: after Yes
  # the program waits for a key, which only resumes it and is not typed.
  # (Were Pause dropped, the x would be the start of the answer.)
  at_the_error_box
  e2e_focus "$win"
  xdotool key Pause
  e2e_focus "$box"
  xdotool key y
  e2e_wait_focus "$win"
  sleep 0.3
  xdotool key x
  sleep 0.3
  xdotool key y
  expect_screen --row "$row1" --row "$row2" --row '3=After the error' --row '4=Name? y' --cursor 8,4
}

case_error_box_no_ends_with_zero() {
  at_the_error_box
  xdotool key n
  expect_exit_code 0 10
}

case_division_by_zero_shows_critical_box_and_ends() {
  start_demo divide
  xdotool key x
  box=$(e2e_wait_window '^Critical Error$')
  e2e_wait_focus "$box"
  expect_box_text 'Division by zero'
  # One OK button: Y or N answer nothing, Enter answers OK and the process
  # ends at once with exit code 0.
  xdotool key n
  sleep 0.5
  e2e_running "$demo_pid" || fail "N answered a box that has only OK"
  xdotool key Return
  expect_exit_code 0 10
}

case_no_display_exits_with_one() {
  local rc=0
  env -u DISPLAY "$demo" >"$e2e_work/out" 2>"$e2e_work/err" || rc=$?
  [ "$rc" = 1 ] || fail "exit code $rc without a display, expected 1"
  [ "$(wc -l <"$e2e_work/err")" = 1 ] || fail "expected one line on stderr, got: $(cat "$e2e_work/err")"
  grep -q 'cannot open the X display' "$e2e_work/err" || fail "stderr: $(cat "$e2e_work/err")"
}

case_display_without_opengl_exits_with_one() {
  local rc=0
  "$demo" >"$e2e_work/out" 2>"$e2e_work/err" || rc=$?
  [ "$rc" = 1 ] || fail "exit code $rc on a display without OpenGL, expected 1"
  [ "$(wc -l <"$e2e_work/err")" = 1 ] || fail "expected one line on stderr, got: $(cat "$e2e_work/err")"
  grep -q 'has no OpenGL' "$e2e_work/err" || fail "stderr: $(cat "$e2e_work/err")"
}

# Shows a box with the probe, does something to it and checks the answer.
#   box_case STYLE ACTION WANT    ACTION: key:KEYSYM or click:BUTTON_INDEX
box_case() {
  local style=$1 action=$2 want=$3 caption="Box $RANDOM"
  "$probe" box "$style" "$caption" $'Line one\nLine two' >"$e2e_work/probe.out" 2>&1 &
  local pid=$!
  e2e_pids+=("$pid")
  local box
  box=$(e2e_wait_window "^$caption\$")
  case $action in
    key:*)
      e2e_wait_focus "$box"
      xdotool key "${action#key:}" ;;
    click:*)
      local index=${action#click:} x y
      read -r x y < <(awk -v i="$index" '$1 == "button" { if (n++ == i) print $2 + $4 / 2, $3 + $5 / 2 }' "$e2e_work/probe.out")
      xdotool mousemove --window "$box" "$x" "$y" click 1 ;;
  esac
  e2e_wait_exit "$pid" 10
  [ "$e2e_exit_code" = 0 ] || fail "probe exit code $e2e_exit_code"
  grep -qx "answer $want" "$e2e_work/probe.out" || fail "$style box, $action: $(grep answer "$e2e_work/probe.out")"
}

case_message_box_answers() {
  box_case yesno key:y 6
  box_case yesno key:n 7
  box_case yesno key:Return 6
  box_case yesno key:Escape 7
  box_case yesno click:0 6
  box_case yesno click:1 7
  box_case yesno-system key:Y 6
  box_case ok key:Return 1
  box_case ok key:Escape 1
  box_case ok click:0 1
}

case_message_box_picture() {
  # Title, kind of window, text rows in the console font (black on the
  # box's grey), including code page 437 glyphs.
  local text=$'Line:308\nFile not found\n\xB0\xB1\xB2 \x01\x02'
  "$probe" box yesno 'Unhandled Error #53' "$text" >"$e2e_work/probe.out" 2>&1 &
  local pid=$!
  e2e_pids+=("$pid")
  local box
  box=$(e2e_wait_window '^Unhandled Error #53$')
  xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "not a dialog window"
  xprop -id "$box" WM_NAME | grep -q '"Unhandled Error #53"' || fail "WM_NAME: $(xprop -id "$box" WM_NAME)"
  local tx ty
  read -r tx ty < <(awk '$1 == "layout" { print $4, $5 }' "$e2e_work/probe.out")
  local i ok=0
  for i in $(seq 50); do
    e2e_shot "$box" "$e2e_work/box.xwd"
    if "$check" text "$e2e_work/box.xwd" "$tx" "$ty" 000000 d4d0c8 'Line:308' 2>"$e2e_work/check.err" &&
      "$check" text "$e2e_work/box.xwd" "$tx" $((ty + 16)) 000000 d4d0c8 'File not found' 2>>"$e2e_work/check.err" &&
      "$check" text "$e2e_work/box.xwd" "$tx" $((ty + 32)) 000000 d4d0c8 $'\xB0\xB1\xB2 \x01\x02' 2>>"$e2e_work/check.err"; then
      ok=1
      break
    fi
    sleep 0.1
  done
  [ $ok = 1 ] || { cat "$e2e_work/check.err" >&2; fail "the box text is not drawn as it should be"; }
  e2e_wait_focus "$box"
  xdotool key Escape
  e2e_wait_exit "$pid" 10
  [ "$e2e_exit_code" = 0 ] || fail "probe exit code $e2e_exit_code"
  grep -qx 'answer 7' "$e2e_work/probe.out" || fail "Escape did not answer No"
}

case_message_box_without_display() {
  local rc=0
  env -u DISPLAY "$probe" box yesno 'Unhandled Error #53' $'Line:308\nFile not found' >"$e2e_work/out" 2>"$e2e_work/err" || rc=$?
  [ "$rc" = 0 ] || fail "probe exit code $rc"
  grep -qx 'answer 0' "$e2e_work/out" || fail "answer: $(grep answer "$e2e_work/out")"
  [ "$(cat "$e2e_work/err")" = $'Unhandled Error #53: Line:308\nFile not found' ] || fail "stderr: $(cat "$e2e_work/err")"
}

case_lock_states_follow_the_keyboard() {
  [ "$("$probe" locks)" = 0 ] || fail "locks on at start: $("$probe" locks)"
  xdotool key Caps_Lock
  [ "$("$probe" locks)" = 4 ] || fail "after Caps Lock: $("$probe" locks)"
  xdotool key Num_Lock
  [ "$("$probe" locks)" = 6 ] || fail "after Num Lock: $("$probe" locks)"
  xdotool key Caps_Lock Num_Lock
  [ "$("$probe" locks)" = 0 ] || fail "after switching both off: $("$probe" locks)"
}

# Files of the user's named as the program's temporary texts once were, in
# the program's folder (where the window program works) and where the
# outputs go; those in the program's folder go again when the case ends.
put_users_files() {
  local folder
  program_folder=$(dirname "$PLYCONV_PROGRAM")
  for folder in "$program_folder" "$e2e_work"; do
    printf "the user's first file" >"$folder/TEMP1.TMP"
    printf "the user's second file" >"$folder/TEMP2.TMP"
  done
  trap 'rm -f "$program_folder/TEMP1.TMP" "$program_folder/TEMP2.TMP"; e2e_cleanup' EXIT
}

expect_users_files_and_no_temporary() {
  local folder
  for folder in "$program_folder" "$e2e_work"; do
    [ "$(cat "$folder/TEMP1.TMP")" = "the user's first file" ] || fail "$folder/TEMP1.TMP was changed"
    [ "$(cat "$folder/TEMP2.TMP")" = "the user's second file" ] || fail "$folder/TEMP2.TMP was changed"
    if ls -A "$folder" | grep -q '^plyconv-.*\.tmp$'; then fail "temporary files left in $folder"; fi
  done
}

case_plyconv_converts_a_mesh_typed_in_the_window() {
  # The program itself: a one-triangle mesh named at the first question, an
  # output base at the second, the end prompt, a key.
  put_users_files
  {
    printf 'ply\nformat binary_little_endian 1.0\ncomment one triangle\nelement vertex 3\n'
    printf 'property float x\nproperty float y\nproperty float z\nelement face 1\n'
    printf 'property list uchar int vertex_indices\nend_header\n'
    # Vertices (0,0,0), (1,0,0), (0,1,0) as little-endian floats; the face
    # 3: 0 1 2.
    printf '\0\0\0\0\0\0\0\0\0\0\0\0' ; printf '\0\0\x80\x3f\0\0\0\0\0\0\0\0'
    printf '\0\0\0\0\0\0\x80\x3f\0\0\0\0'
    printf '\x03\0\0\0\0\x01\0\0\0\x02\0\0\0'
  } >"$e2e_work/mesh.ply"
  start_plyconv_and_answer "$e2e_work/mesh.ply" "$e2e_work/out"
  local i prompt=''
  for i in $(seq 100); do
    e2e_shot "$win" "$e2e_work/shot.xwd"
    prompt=$("$check" read "$e2e_work/shot.xwd" | sed -n 25p)
    [ "$prompt" = 'Press any key to continue' ] && break
    sleep 0.1
  done
  [ "$prompt" = 'Press any key to continue' ] || { "$check" read "$e2e_work/shot.xwd" >&2; fail "no end prompt"; }
  [ -s "$e2e_work/out.wrl" ] && [ -s "$e2e_work/out.iv" ] || fail "no VRML or Inventor file"
  # Binary STL: 80-byte header, facet count, one 50-byte facet.
  [ "$(stat -c %s "$e2e_work/out.stl")" = 134 ] || fail "out.stl is $(stat -c %s "$e2e_work/out.stl") bytes"
  expect_users_files_and_no_temporary
  xdotool key Return
  expect_exit_code 0 10
}

# Fails when a sanitizer reported anything in the output of a program the
# case ran.
# --- the converter in its window ---------------------------------------

# The rows of the converter's dialogue up to the echo row, as --row
# arguments, for the answers INPUT and OUTBASE (both short enough for one
# row each).
plyconv_dialogue_rows() {
  local input=$1 base=$2
  dialogue=(--row "1=Software by Halvor Penka ${PLYCONV_CONTACT:-plyconv@example.org}"
    --row '2=Input files and output files must be 8 characters prefix'
    --row '3=and 3 character suffix (DOS standard).'
    --row '4= Beta software use at your own risk.'
    --row '6= This program will only read BINARY ply files'
    --row '7= it will NOT read ASCII ply files. The output will'
    --row '8= be 3 files: one VRML, one Inventor and one STL'
    --row '9= ENTER BINARY PLY (.PLY) file:'
    --row "10=? $input"
    --row '11= Enter name of ouput 3D file (Do not put extension)'
    --row "12=? $base"
    --row "14= $input > $base.wrl & $base.iv & $base.stl")
}

# The window program resolves names in its own folder; a short link there to
# the case's work folder keeps the typed names, and the echo row, short.
# The files in the case's work folder other than the harness's own (the
# display number, logs, captured output, window dumps).
work_files() {
  ls -A "$e2e_work" | grep -v -x -e display -e '.*\.log' -e '.*\.out' -e '.*\.err' -e '.*\.xwd' || true
}

plyconv_work_link() {
  [ -n "${PLYCONV_PROGRAM:-}" ] || fail "PLYCONV_PROGRAM is not set"
  work="w$$"
  ln -sfn "$e2e_work" "$(dirname "$PLYCONV_PROGRAM")/$work"
  trap 'rm -f "$(dirname "$PLYCONV_PROGRAM")/$work"; e2e_cleanup' EXIT
}


start_plyconv_and_answer() {
  [ -n "${PLYCONV_PROGRAM:-}" ] || fail "PLYCONV_PROGRAM is not set"
  demo=$PLYCONV_PROGRAM
  start_demo
  local i
  for i in $(seq 100); do
    e2e_shot "$win" "$e2e_work/shot.xwd"
    "$check" read "$e2e_work/shot.xwd" | grep -q '^? ' && break
    sleep 0.1
  done
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 0.3
  xdotool type --delay 20 "$2"
  xdotool key Return
}

case_plyconv_reports_a_wrong_format_line() {
  plyconv_work_link
  printf 'ply\nformat ascii 1.0\ncomment text body\nelement vertex 3\nelement face 1\nend_header\n' >"$e2e_work/a.ply"
  printf 'old STL' >"$e2e_work/out.stl"
  start_plyconv_and_answer "$work/a.ply" "$work/out"
  plyconv_dialogue_rows "$work/a.ply" "$work/out"
  expect_screen "${dialogue[@]}" \
    --row "15=This program only reads little endian binary 'ply' files" \
    --row '16=This file is of type:' --row '17=format ascii 1.0' \
    --row '18=VERTEX NOT FOUND!' --row '19=FACE NOT FOUND!' --row '20=CAN NOT PROCESS FILE' \
    --row '21=Nothing was written: the PLY file cannot be converted' \
    --row '25=Press any key to continue'
  # The early end writes nothing: the old STL file stays as it was, and no
  # VRML, Inventor or temporary file is made.
  [ "$(cat "$e2e_work/out.stl")" = 'old STL' ] || fail "out.stl was changed"
  [ ! -e "$e2e_work/out.wrl" ] && [ ! -e "$e2e_work/out.iv" ] || fail "a VRML or Inventor file was written"
  if ls -A "$e2e_work" | grep -q '^plyconv-'; then fail "temporary files left: $(ls -A "$e2e_work")"; fi
  xdotool key Return
  # The status of a file that could not be converted.
  expect_exit_code 3 10
}

case_plyconv_file_argument_is_typed_at_the_first_question() {
  # A PLY file named on the command line, as a file manager passes it: its
  # name is typed at the first question, the second waits for keys.
  plyconv_work_link
  cp "$PLYCONV_SAMPLE" "$e2e_work/knot.ply"
  demo=$PLYCONV_PROGRAM
  start_demo "$work/knot.ply"
  plyconv_dialogue_rows "$work/knot.ply" ""
  expect_screen "${dialogue[@]:0:20}" --row '12=? ' --cursor 3,12
  [ ! -e "$e2e_work/k.stl" ] || fail "converted before the second answer"
  xdotool type --delay 20 "$work/k"
  xdotool key Return
  plyconv_dialogue_rows "$work/knot.ply" "$work/k"
  expect_screen "${dialogue[@]}" --row '25=Press any key to continue'
  [ "$(stat -c %s "$e2e_work/k.stl")" = $((84 + 50 * 3072)) ] || fail "k.stl is not the sample's"
  xdotool key Return
  expect_exit_code 0 10
}

# An input name in a folder that does not exist: error 76 at the open of
# line 93, its cause naming the folder that is missing.
at_the_path_error_box() {
  plyconv_work_link
  start_plyconv_and_answer "$work/missing/m.ply" "$work/out"
  box=$(e2e_wait_window '^Unhandled Error #76$')
  e2e_wait_focus "$box"
  expect_box_text 'Line:93' 'Path not found' "No folder $work/missing for $work/missing/m.ply" 'Continue?'
}

# The screen after the answers PLY and OUT when the PLY file could not be
# read: the rows that say so, and the end prompt.
expect_unreadable_input_screen() {
  plyconv_dialogue_rows "$1" "$2"
  expect_screen "${dialogue[@]}" \
    --row '15=The PLY file could not be read' \
    --row '16=VERTEX NOT FOUND!' --row '17=FACE NOT FOUND!' --row '18=CAN NOT PROCESS FILE' \
    --row '19=Nothing was written: the PLY file cannot be converted' \
    --row '25=Press any key to continue'
}

case_plyconv_no_colours_before_the_file_argument() {
  # --no-colours, then a PLY file with colours and normals: the window
  # program takes the option from the same arguments, types the file at the
  # first question, and writes what a batch run with --no-colours writes.
  plyconv_work_link
  cp "$here/../fixtures/real_files/open3d_double.ply" "$e2e_work/c.ply"
  demo=$PLYCONV_PROGRAM
  start_demo --no-colours "$work/c.ply"
  plyconv_dialogue_rows "$work/c.ply" ""
  expect_screen "${dialogue[@]:0:20}" --row '12=? ' --cursor 3,12
  xdotool type --delay 20 "$work/w"
  xdotool key Return
  plyconv_dialogue_rows "$work/c.ply" "$work/w"
  expect_screen "${dialogue[@]}" --row '25=Press any key to continue'
  xdotool key Return
  expect_exit_code 0 10
  (cd "$e2e_work" && "$PLYCONV_PROGRAM" --batch --no-colours c.ply b >/dev/null) || fail "the batch run failed"
  local extension
  for extension in wrl iv stl; do
    cmp -s "$e2e_work/w.$extension" "$e2e_work/b.$extension" || fail "w.$extension is not what --batch --no-colours writes"
  done
  ! grep -q 'Color {' "$e2e_work/w.wrl" || fail "w.wrl has a colour list"
}

case_plyconv_runtime_error_answered_yes_goes_on() {
  at_the_path_error_box
  xdotool key y
  # The header cannot be read from a channel that never opened: one report
  # of error 52, then the conversion ends early.
  box=$(e2e_wait_window '^Unhandled Error #52$')
  e2e_wait_focus "$box"
  expect_box_text 'Line:111' 'Bad file name or number' 'Continue?'
  xdotool key y
  expect_unreadable_input_screen "$work/missing/m.ply" "$work/out"
  # Nothing is left of the files the run opened.
  [ -z "$(work_files)" ] || fail "files left: $(work_files)"
  xdotool key Return
  # Errors met on the way: the status says nothing was converted.
  expect_exit_code 2 10
}

case_plyconv_missing_input_is_an_error_and_creates_nothing() {
  plyconv_work_link
  start_plyconv_and_answer "$work/m.ply" "$work/out"
  box=$(e2e_wait_window '^Unhandled Error #53$')
  e2e_wait_focus "$box"
  expect_box_text 'Line:93' 'File not found' "No file $work/m.ply" 'Continue?'
  xdotool key y
  box=$(e2e_wait_window '^Unhandled Error #52$')
  e2e_wait_focus "$box"
  xdotool key y
  expect_unreadable_input_screen "$work/m.ply" "$work/out"
  # Neither the input nor anything else was made.
  [ -z "$(work_files)" ] || fail "files made: $(work_files)"
  xdotool key Return
  expect_exit_code 2 10
}

case_plyconv_signals_during_a_conversion_leave_the_old_outputs() {
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  plyconv_work_link
  # A 400 x 400 grid: long enough to be converting when the signal comes.
  python3 "$here/../support/grid_mesh.py" 400 "$e2e_work/g.ply"
  local signals want signal ext
  for signals in "TERM 143" "QUIT 131" "INT INT 130"; do
    want=${signals##* }
    for ext in wrl iv stl; do printf 'old %s' "$ext" >"$e2e_work/out.$ext"; done
    start_plyconv_and_answer "$work/g.ply" "$work/out"
    # Stopped in the middle of the conversion, so that the signals arrive
    # there however loaded the machine is.
    stop_at_first_temporary "$e2e_work" "$demo_pid" || fail "the conversion made no temporary file"
    # The first signal while stopped, a second one (INT INT) right after it
    # goes on.
    set -- ${signals% *}
    kill -"$1" "$demo_pid"
    kill -CONT "$demo_pid"
    shift
    for signal in "$@"; do kill -"$signal" "$demo_pid"; done
    expect_exit_code "$want" 10
    for ext in wrl iv stl; do
      [ "$(cat "$e2e_work/out.$ext")" = "old $ext" ] || fail "$signals: out.$ext was changed"
    done
    [ "$(work_files | tr '\n' ' ')" = "g.ply out.iv out.stl out.wrl " ] || fail "$signals: files: $(work_files)"
  done
}

case_plyconv_ends_from_the_console_during_a_conversion() {
  # Ctrl+Break (either key that gives it) cuts a conversion short with 130,
  # as a shell reports an interrupt; the close box and the window destroyed
  # by another client with 1: the run did not finish. The old outputs stay,
  # no temporary file is left. (At a question, before any file is opened,
  # the same ends give 0: the cases above.)
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  plyconv_work_link
  python3 "$here/../support/grid_mesh.py" 400 "$e2e_work/g.ply"
  local end want ext
  for end in "ctrl+Pause 130" "ctrl+Scroll_Lock 130" "close 1" "destroy 1"; do
    want=${end##* }
    for ext in wrl iv stl; do printf 'old %s' "$ext" >"$e2e_work/out.$ext"; done
    start_plyconv_and_answer "$work/g.ply" "$work/out"
    stop_at_first_temporary "$e2e_work" "$demo_pid" || fail "the conversion made no temporary file"
    case ${end% *} in
      close) "$bin/e2e_send_close" "$win" ;;
      destroy) destroy_console destroy ;;
      *) e2e_focus "$win"; xdotool key "${end% *}" ;;
    esac
    kill -CONT "$demo_pid"
    expect_exit_code "$want" 10
    for ext in wrl iv stl; do
      [ "$(cat "$e2e_work/out.$ext")" = "old $ext" ] || fail "$end: out.$ext was changed"
    done
    [ "$(work_files | tr '\n' ' ')" = "g.ply out.iv out.stl out.wrl " ] || fail "$end: files: $(work_files)"
  done
}

case_plyconv_runtime_error_answered_no_ends_with_two() {
  at_the_path_error_box
  xdotool key n
  # Ended from the box: the status of a run that wrote nothing.
  expect_exit_code 2 10
  [ ! -e "$e2e_work/out.stl" ] || fail "the program went on after No"
}

case_plyconv_ctrl_break_while_a_runtime_error_box_is_open() {
  # A runtime error during the conversion (the output folder does not
  # exist); Ctrl+Break in the console while its box is open, then Yes: the
  # program ends at once, through the exit sequence, instead of going on to
  # the next report or the end prompt.
  plyconv_work_link
  cp "$(dirname "$PLYCONV_PROGRAM")/knot.ply" "$e2e_work/k.ply"
  start_plyconv_and_answer "$work/k.ply" "$work/missing/out"
  box=$(e2e_wait_window '^Unhandled Error #')
  e2e_focus "$win"
  xdotool key ctrl+Pause
  sleep 0.3
  e2e_running "$demo_pid" || fail "Ctrl+Break ended the program before the box was answered"
  e2e_focus "$box"
  xdotool key y
  # The conversion had begun (its input opened): cut short, 130.
  expect_exit_code 130 10
  [ -z "$(ls "$e2e_work" | grep -v -x -e k.ply -e '.*\.xwd' -e '.*\.out' -e '.*\.err' -e '.*\.log' -e display)" ] ||
    fail "files left in the work folder: $(ls "$e2e_work")"
}

case_plyconv_window_destroyed_by_another_client() {
  # The program itself, its window destroyed at the first question and
  # during a conversion, both ways; at the question it ends with exit code 0. A copy
  # of the program works in a folder of its own, where the files of a
  # conversion cut short stay out of other cases' way.
  [ -n "${PLYCONV_PROGRAM:-}" ] || fail "PLYCONV_PROGRAM is not set"
  mkdir "$e2e_work/program"
  cp "$PLYCONV_PROGRAM" "$(dirname "$PLYCONV_PROGRAM")/knot.ply" "$e2e_work/program/"
  # The window program plyconv starts for the window mode goes with it.
  cp "$(dirname "$PLYCONV_PROGRAM")/plyconv_window" "$e2e_work/program/"
  local way
  for way in destroy kill destroy kill; do
    demo=$e2e_work/program/plyconv
    start_demo
    sleep "0.$((RANDOM % 10))"
    destroy_console "$way"
    e2e_wait_exit "$demo_pid" 10
    [ "$e2e_exit_code" = 0 ] || fail "$way at the question: exit code $e2e_exit_code; stderr: $(cat "$e2e_work/demo.err")"
    PLYCONV_PROGRAM=$e2e_work/program/plyconv start_plyconv_and_answer knot.ply out
    sleep "0.$((RANDOM % 5))"
    destroy_console "$way"
    e2e_wait_exit "$demo_pid" 10
    # 0 once the outputs are in place (the knot converts quickly), 1 when
    # the conversion was cut short and none is.
    case $e2e_exit_code in
      0) [ -s "$e2e_work/program/out.stl" ] || fail "$way in the conversion: 0 without out.stl" ;;
      1) [ ! -e "$e2e_work/program/out.stl" ] || fail "$way in the conversion: 1 with out.stl" ;;
      *) fail "$way in the conversion: exit code $e2e_exit_code; stderr: $(cat "$e2e_work/demo.err")" ;;
    esac
    rm -f "$e2e_work/program"/out.*
  done
}

# Ends the X server, as its death or the end of the ssh connection that
# carries it does: SIGKILL or SIGTERM, taken in turn.
kill_x_server() {
  local signal=KILL
  [ $(($1 % 2)) = 0 ] && signal=TERM
  kill -"$signal" "$e2e_display_pid"
  wait "$e2e_display_pid" 2>/dev/null || true
}

# Waits for the program to end, at most 5 s after the X server went, and
# checks its status: 1, the program did not finish, unless given another.
expect_end_after_x_server() {
  local what=$1 want=${2:-1}
  e2e_wait_exit "$demo_pid" 5
  [ "$e2e_exit_code" = "$want" ] ||
    fail "$what: exit code $e2e_exit_code, expected $want; stderr: $(cat "$e2e_work/demo.err")"
  if ls -A "$e2e_work" | grep -q '^plyconv-'; then fail "$what: temporary files left: $(ls -A "$e2e_work")"; fi
}

expect_old_outputs() {
  local ext
  for ext in wrl iv stl; do
    [ "$(cat "$e2e_work/out.$ext")" = "old $ext" ] || fail "$1: out.$ext was changed"
  done
}

case_plyconv_x_server_killed() {
  # The X server goes away at the first question, while a runtime error's
  # box is open, and in the middle of a conversion (the program stopped at
  # that moment, so that the server surely goes before the conversion
  # ends), each three times: the program ends through the exit sequence
  # within 5 s, every time, with status 1; no temporary file is left and
  # the old outputs are as they were.
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  plyconv_work_link
  python3 "$here/../support/grid_mesh.py" 400 "$e2e_work/g.ply"
  local run ext temporary stopped until
  for run in 1 2 3; do
    for ext in wrl iv stl; do printf 'old %s' "$ext" >"$e2e_work/out.$ext"; done

    e2e_start_display
    demo=$PLYCONV_PROGRAM
    start_demo
    sleep "0.$((RANDOM % 10))"
    kill_x_server "$run"
    expect_end_after_x_server "run $run, at the question"

    e2e_start_display
    at_the_path_error_box
    kill_x_server "$run"
    expect_end_after_x_server "run $run, with the box open"
    expect_old_outputs "run $run, with the box open"

    e2e_start_display
    start_plyconv_and_answer "$work/g.ply" "$work/out"
    stop_at_first_temporary "$e2e_work" "$demo_pid" || fail "run $run: the conversion made no temporary file"
    kill_x_server "$run"
    kill -CONT "$demo_pid"
    expect_end_after_x_server "run $run, in the conversion"
    expect_old_outputs "run $run, in the conversion"
  done
}

case_plyconv_x_server_killed_at_random_moments() {
  # The X server goes at a random moment after the answers, the program
  # running freely: it ends within 5 s, with status 1 and the old outputs,
  # or, when the conversion had put its outputs in place before, with its
  # status 0 and the whole new outputs.
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  plyconv_work_link
  python3 "$here/../support/grid_mesh.py" 300 "$e2e_work/g.ply"
  local run ext want stl_size=$((84 + 50 * 2 * 299 * 299))
  for run in 1 2 3 4 5 6; do
    for ext in wrl iv stl; do printf 'old %s' "$ext" >"$e2e_work/out.$ext"; done
    e2e_start_display
    start_plyconv_and_answer "$work/g.ply" "$work/out"
    sleep "0.$((RANDOM % 8))"
    kill_x_server "$run"
    e2e_wait_exit "$demo_pid" 5
    case $e2e_exit_code in
      1) expect_old_outputs "run $run" ;;
      0) [ "$(stat -c %s "$e2e_work/out.stl")" = "$stl_size" ] || fail "run $run: status 0 without the new out.stl" ;;
      *) fail "run $run: exit code $e2e_exit_code; stderr: $(cat "$e2e_work/demo.err")" ;;
    esac
    if ls -A "$e2e_work" | grep -q '^plyconv-'; then fail "run $run: temporary files left: $(ls -A "$e2e_work")"; fi
  done
}

case_plyconv_error_box_destroyed_by_another_client() {
  # The box of a runtime error destroyed by another client, or its
  # connection cut: nobody can answer it any more, so it counts as No; the
  # program ends through the exit sequence with status 2, at once.
  plyconv_work_link
  local way ext
  for way in destroy kill destroy kill; do
    for ext in wrl iv stl; do printf 'old %s' "$ext" >"$e2e_work/out.$ext"; done
    at_the_path_error_box
    case $way in
      destroy) "$bin/e2e_destroy_window" "$box" ;;
      kill) xdotool windowkill "$box" ;;
    esac
    e2e_wait_exit "$demo_pid" 5
    [ "$e2e_exit_code" = 2 ] || fail "$way: exit code $e2e_exit_code; stderr: $(cat "$e2e_work/demo.err")"
    expect_old_outputs "$way"
    if ls -A "$e2e_work" | grep -q '^plyconv-'; then fail "$way: temporary files left: $(ls -A "$e2e_work")"; fi
  done
}

no_sanitizer_reports() {
  if grep -l -E 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error:' "$e2e_work"/*.out "$e2e_work"/*.err \
    2>/dev/null; then
    cat "$e2e_work"/*.err >&2 || true
    fail "a sanitizer reported a fault (see above)"
  fi
}

declare -F "case_$case_name" >/dev/null || fail "no case named $case_name"
"case_$case_name"
no_sanitizer_reports
echo "ok: $case_name"
