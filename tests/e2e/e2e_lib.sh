# Helpers for the window script tests (sourced by window_cases.sh).
#
# Each case gets a private X server (Xvfb, on a display number it picks
# itself, kept from resetting its keyboard state when its last client
# goes), a scratch folder, and clean-up of every process it started, by
# process id, when it ends.

e2e_work=$(mktemp -d)
e2e_pids=()

e2e_cleanup() {
  local pid
  for pid in "${e2e_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${e2e_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$e2e_work"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

e2e_require_tools() {
  local tool
  for tool in Xvfb xdotool xwd xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

# Starts Xvfb (with any extra server options given), exports DISPLAY and
# sets e2e_display_pid. -displayfd makes the server choose a free
# display number and write it once it accepts connections, so cases can run
# side by side. A case may start another one after ending the first.
e2e_start_display() {
  rm -f "$e2e_work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$e2e_work/display" 2>"$e2e_work/xvfb.log" &
  e2e_display_pid=$!
  e2e_pids+=($!)
  local i
  for i in $(seq 100); do
    [ -s "$e2e_work/display" ] && break
    sleep 0.1
  done
  [ -s "$e2e_work/display" ] || fail "Xvfb did not start: $(cat "$e2e_work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$e2e_work/display")"
}

# Prints the id of the first window whose name matches the pattern, waiting
# up to 30 s for it (sanitizer builds start slowly).
e2e_wait_window() {
  local id
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || fail "no window named like '$1' appeared"
  echo "$id"
}

# Gives the window the keyboard (as a window manager would on a click),
# waiting up to 10 s for the focus to arrive.
e2e_focus() {
  timeout 10 xdotool windowfocus --sync "$1" || fail "window $1 did not take the keyboard"
}

# Waits up to 10 s until the window has the keyboard focus.
e2e_wait_focus() {
  local i
  for i in $(seq 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "window $1 did not get the keyboard"
}

# Whether a window with exactly this id still exists.
e2e_window_exists() {
  xwininfo -id "$1" >/dev/null 2>&1
}

# Waits up to $2 seconds for the child process $1 to end and sets
# e2e_exit_code to its exit code; fails when it does not end. (Not to be run
# in a command substitution: only this shell can collect its child.)
e2e_wait_exit() {
  local pid=$1 seconds=$2 i state
  e2e_exit_code=0
  for i in $(seq $((seconds * 20))); do
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo gone)
    if [ "$state" = Z ] || [ "$state" = gone ]; then
      wait "$pid" || e2e_exit_code=$?
      return 0
    fi
    sleep 0.05
  done
  fail "process $pid did not end within $seconds s"
}

# Whether the child process is still running.
e2e_running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || echo gone)
  [ "$state" != Z ] && [ "$state" != gone ]
}

# Prints the client size of a window as WIDTHxHEIGHT.
e2e_window_size() {
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# Waits up to 10 s until the window has the size $2 (WIDTHxHEIGHT).
e2e_wait_size() {
  local i size
  for i in $(seq 100); do
    size=$(e2e_window_size "$1")
    [ "$size" = "$2" ] && return 0
    sleep 0.1
  done
  fail "window $1 is $size, not $2"
}

# Dumps the window's picture into the file.
e2e_shot() {
  xwd -silent -id "$1" >"$2" || fail "xwd could not read window $1"
}
