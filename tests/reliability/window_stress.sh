#!/usr/bin/env bash
# Starts the window program many times on one private X server and ends
# each start at a random moment, in one of eight ways: the close box,
# Ctrl+Break (or Ctrl+Scroll Lock), the window destroyed by another client
# (XDestroyWindow), the window's connection cut by another client (xdotool
# windowkill), a key at the end prompt, No in the box of a runtime error, the
# close box while that box waits (answered Yes after it), or the close box or
# Ctrl+Break while the program is paused. Every start must end within its
# bound, with its exit code: 0 before the PLY file was opened and once the
# outputs are in place; during a conversion, 130 after Ctrl+Break and 1
# after the close box or the window's destruction; 2 after No in an error
# box (nothing was converted). Its standard error must hold no sanitizer
# report.
#
#   window_stress.sh PLYCONV E2E_BIN_DIR STARTS BOUND_SECONDS [SEED]
#
# E2E_BIN_DIR holds e2e_send_close, e2e_destroy_window and e2e_screen_check
# (tests/e2e). The
# program is copied into a scratch folder of its own: it works in its own
# folder, where its outputs then stay out of every other test's way; no
# temporary file may be left there after any start.
# Uses the helpers of tests/e2e/e2e_lib.sh.
set -euo pipefail

program=$1
bin=$2
starts=$3
bound=$4
seed=${5:-$(date +%s)}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/e2e_lib.sh
source "$here/../e2e/e2e_lib.sh"

e2e_require_tools
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
e2e_start_display

folder="$e2e_work/program"
mkdir -p "$folder"
cp "$program" "$folder/plyconv"
# The window program plyconv starts for the window mode goes with it.
cp "$(dirname "$program")/plyconv_window" "$folder/plyconv_window"
prog="$folder/plyconv"

# A 60 x 60 grid, 3600 vertices and 6962 triangles: long enough to
# convert that some endings land in the middle of it.
python3 "$here/../support/grid_mesh.py" 60 "$folder/m.ply"
full_stl=$((84 + 50 * 2 * 59 * 59))

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to 30 s until row $2 of the console starts with "? " (the
# question has been asked).
wait_question() {
  local i rows
  for i in $(seq 300); do
    e2e_shot "$win" "$e2e_work/shot.xwd"
    rows=$("$bin/e2e_screen_check" read "$e2e_work/shot.xwd")
    [ "$(grep -c '^? ' <<<"$rows")" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "start $n: question $1 was not asked"
}

random_ms() { echo $((RANDOM % ($1 + 1))); }

# Ends the start in the chosen way and checks how the process ends. begun:
# 1 when both questions were answered (the conversion may be under way),
# and the ms since then.
finish() {
  local how=$1 begun=${2:-0} since=${3:-0} started ended ms want=0 size
  started=$(now_ms)
  case $how in
    close) "$bin/e2e_send_close" "$win" ;;
    break)
      # Ctrl+Break, or Ctrl+Scroll Lock, which acts as it.
      if [ $((RANDOM % 2)) = 0 ]; then xdotool key ctrl+Pause; else xdotool key ctrl+Scroll_Lock; fi ;;
    destroy) "$bin/e2e_destroy_window" "$win" ;;
    kill) xdotool windowkill "$win" ;;
    no) xdotool key n ;;
    yes) xdotool key y ;;
  esac
  e2e_wait_exit "$pid" "$bound"
  ended=$(now_ms)
  ms=$((ended - started))
  report="$report, exit $e2e_exit_code after $ms ms"
  size=$(stat -c %s "$folder/out.stl" 2>/dev/null || echo 0)
  if [ "$how" = no ]; then
    want=2
  elif [ "$begun" = 1 ] && [ "$size" != "$full_stl" ]; then
    # Cut short: 130 after Ctrl+Break, 1 after the close box or the
    # window's destruction. An end that came within 100 ms of the second
    # answer may have come before the PLY file was opened: 0 then.
    want=1
    [ "$how" = break ] && want=130
    [ "$since" -le 100 ] && [ "$e2e_exit_code" = 0 ] && want=0
  fi
  [ "$e2e_exit_code" = "$want" ] || fail "start $n ($report): exit code $e2e_exit_code; stderr: $(cat "$e2e_work/err")"
}

no_sanitizer_report() {
  if grep -q -E 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error:' "$e2e_work/err"; then
    cat "$e2e_work/err" >&2
    fail "start $n ($report): a sanitizer reported a fault"
  fi
}

echo "window stress: $starts starts, bound ${bound}s, seed $seed"
RANDOM=$seed
for n in $(seq "$starts"); do
  rm -f "$folder"/out.* "$folder"/nodir.*
  ways=(close break destroy kill prompt no close_at_box paused)
  way=${ways[$((RANDOM % 8))]}
  moment=$((RANDOM % 4))
  report="$way"
  "$prog" >"$e2e_work/out" 2>"$e2e_work/err" &
  pid=$!
  e2e_pids+=("$pid")
  win=$(e2e_wait_window '^Untitled$')
  xdotool windowmove "$win" 0 0
  e2e_focus "$win"
  wait_question 1

  case $way in
    no | close_at_box)
      # The outputs in a folder that does not exist: error 76 at line 94.
      xdotool type --delay 15 'm.ply'
      xdotool key Return
      xdotool type --delay 15 'nodir/out'
      xdotool key Return
      box=$(e2e_wait_window '^Unhandled Error #76$')
      e2e_wait_focus "$box"
      delay=$(random_ms 800)
      sleep "$(printf '0.%03d' "$delay")"
      report="$report after $delay ms at the box"
      if [ "$way" = no ]; then
        finish no
      else
        # The console closed while the box waits: the program stops at its
        # next statement boundary, which comes once the box is answered.
        "$bin/e2e_send_close" "$win"
        sleep 0.3
        e2e_running "$pid" || fail "start $n ($report): ended before the box was answered"
        e2e_wait_focus "$box"
        finish yes 1 1000
      fi
      ;;
    prompt)
      xdotool type --delay 15 'm.ply'
      xdotool key Return
      xdotool type --delay 15 'out'
      xdotool key Return
      # Keys at random moments: those typed before the prompt is shown are
      # dropped by design, the first one after it ends the program.
      deadline=$(($(now_ms) + 1000 * (60 + bound)))
      while e2e_running "$pid"; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "start $n ($report): no end after keys at the prompt"
        sleep "$(printf '0.%03d' "$(random_ms 400)")"
        xdotool key space 2>/dev/null || true
      done
      e2e_wait_exit "$pid" "$bound"
      [ "$e2e_exit_code" = 0 ] || fail "start $n ($report): exit code $e2e_exit_code; stderr: $(cat "$e2e_work/err")"
      size=$(stat -c %s "$folder/out.stl" 2>/dev/null || echo 0)
      [ "$size" = "$full_stl" ] || fail "start $n ($report): out.stl is $size bytes, not $full_stl"
      report="$report, exit 0 after the conversion"
      ;;
    paused)
      # Pause holds the program at its next statement boundary (in the
      # conversion, or at the end prompt); the close box or Ctrl+Break must
      # still end it.
      xdotool type --delay 15 'm.ply'
      xdotool key Return
      xdotool type --delay 15 'out'
      xdotool key Return
      delay=$(random_ms 1500)
      sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
      xdotool key Pause
      sleep 0.3
      e2e_running "$pid" || fail "start $n: ended by Pause"
      report="$report after $delay ms"
      if [ $((RANDOM % 2)) = 0 ]; then finish close 1 "$delay"; else finish break 1 "$delay"; fi
      ;;
    close | break | destroy | kill)
      if [ "$moment" -ge 1 ]; then
        xdotool type --delay 15 'm.ply'
        xdotool key Return
        wait_question 2
      fi
      if [ "$moment" -ge 2 ]; then
        xdotool type --delay 15 'out'
        xdotool key Return
      fi
      delay=$(random_ms $((moment == 3 ? 4000 : 1500)))
      sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
      report="$report at moment $moment after $delay ms"
      finish "$way" $((moment >= 2 ? 1 : 0)) "$delay"
      ;;
  esac
  no_sanitizer_report
  # However it ended, no temporary file is left.
  left=$(ls -A "$folder" | grep '^plyconv-' || true)
  [ -z "$left" ] || fail "start $n ($report): temporary files left: $left"
  echo "start $n: $report"
done
echo "window stress: all $starts starts ended with their exit code in time"
