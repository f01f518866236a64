# Helpers for the terminal script cases (sourced by terminal_cases.sh).
#
# Each case gets a scratch folder and a tmux server of its own (its own
# socket, no user configuration, no status line), runs one program in a
# pane of a given size through a small runner that records the terminal's
# settings (stty -g) before and after it and its exit status, types with
# send-keys and reads the pane with capture-pane. The server is ended by its
# socket when the case ends.

work=$(mktemp -d)
files=$work/files
mkdir -p "$files"
printf 'set -g status off\nset -g history-limit 0\n' >"$work/tmux.conf"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

sock=$work/tmux.sock
tm() { tmux -S "$sock" -f "$work/tmux.conf" "$@"; }
# Panes are named by their session exactly: -t =t: (session t, its window).
# A bare -t t is also tried as a window name in the session tmux takes for
# the current one, and with a second session (u) keys went there.

# Ends the case's tmux server. The next server gets a socket of its own: a
# server that was just told to end may still hold the old one for a moment,
# and a new session started on it then fails with "server exited
# unexpectedly".
stop_server() {
  tm kill-server 2>/dev/null || true
  servers=$((${servers:-0} + 1))
  sock=$work/tmux.$servers.sock
}

cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -S "$sock" ]; then
    echo "--- the pane:" >&2
    tm capture-pane -p -t =t: >&2 2>/dev/null || true
  fi
  exit 1
}

require_tmux() {
  command -v tmux >/dev/null || { echo "skipped: tmux is not installed"; exit 77; }
}

# Starts COMMAND... in a WIDTHxHEIGHT pane, in the scratch folder "files".
start_pane() {
  local width=$1 height=$2; shift 2
  {
    echo '#!/bin/sh'
    echo "cd '$files'"
    echo "stty -g >'$work/stty.before'"
    # Standard error to a file: the program draws on standard output, and
    # whatever it says there is checked after the case.
    printf '%q ' "$@"; echo "2>'$work/stderr'"
    echo "echo \$? >'$work/status.tmp'; mv '$work/status.tmp' '$work/status'"
    echo "stty -g >'$work/stty.tmp'; mv '$work/stty.tmp' '$work/stty.after'"
    echo "echo 'back in the shell'"
    echo "exec sleep 600"
  } >"$work/run.sh"
  tm -u new-session -d -x "$width" -y "$height" -s t "sh '$work/run.sh'" || fail "tmux could not start"
}

# The pane's rows, trailing blanks removed (capture-pane does that).
screen() { tm capture-pane -p -t =t:; }
row() { screen | sed -n "${1}p"; }

# Waits up to 10 s until row N reads TEXT exactly.
wait_row() {
  local n=$1 want=$2 i
  for i in $(seq 100); do
    [ "$(row "$n")" = "$want" ] && return 0
    sleep 0.1
  done
  fail "row $n is '$(row "$n")', expected '$want'"
}

# Waits up to 10 s until the screen holds TEXT somewhere.
wait_text() {
  local want=$1 i
  for i in $(seq 100); do
    screen | grep -qF -- "$want" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$want'"
}

# Fails unless the rows from FIRST on read exactly the lines given.
expect_rows() {
  local n=$1; shift
  local want
  for want in "$@"; do
    [ "$(row "$n")" = "$want" ] || fail "row $n is '$(row "$n")', expected '$want'"
    n=$((n + 1))
  done
}

# The terminal's cursor as "COLUMN,ROW,SHOWN" (1-based; SHOWN 1 or 0).
cursor() {
  tm display -p -t =t: '#{cursor_x} #{cursor_y} #{cursor_flag}' | awk '{print $1 + 1 "," $2 + 1 "," $3}'
}

expect_cursor() {
  local i
  for i in $(seq 50); do
    [ "$(cursor)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "cursor at $(cursor), expected $1"
}

type_text() { tm send-keys -t =t: -l -- "$1"; }
press() { tm send-keys -t =t: "$@"; }

# Waits up to SECONDS for the program to end and checks its exit status.
expect_exit() {
  local want=$1 seconds=${2:-10} i
  for i in $(seq $((seconds * 10))); do
    [ -f "$work/status" ] && break
    sleep 0.1
  done
  [ -f "$work/status" ] || fail "the program did not end within $seconds s"
  [ "$(cat "$work/status")" = "$want" ] || fail "exit status $(cat "$work/status"), expected $want"
}

# After the program ended: the settings as before it started, the shell's
# screen back (the runner's line shows), the cursor shown.
expect_terminal_restored() {
  local i
  for i in $(seq 50); do
    [ -f "$work/stty.after" ] && break
    sleep 0.1
  done
  [ -f "$work/stty.after" ] || fail "the runner did not get back"
  [ "$(cat "$work/stty.before")" = "$(cat "$work/stty.after")" ] ||
    fail "terminal settings before '$(cat "$work/stty.before")' and after '$(cat "$work/stty.after")' differ"
  wait_text 'back in the shell'
  screen | grep -q 'Software by\|plyconv terminal check\|Press any key' && fail "the program's screen is still shown"
  [ "$(cursor | cut -d, -f3)" = 1 ] || fail "the cursor is left hidden"
}

# Fails when a sanitizer reported anything on the program's standard error.
no_sanitizer_reports() {
  if [ -f "$work/stderr" ] && grep -q -E 'Sanitizer|runtime error:' "$work/stderr"; then
    cat "$work/stderr" >&2
    fail "a sanitizer reported a fault (see above)"
  fi
}

# The process id of the program the runner started.
program_pid() {
  local shell_pid
  shell_pid=$(tm display -p -t =t: '#{pane_pid}')
  pgrep -P "$shell_pid" | head -n 1
}
