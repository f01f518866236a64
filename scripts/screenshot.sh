#!/usr/bin/env bash
# Takes the README's picture of the window program: starts a private X
# server (Xvfb), runs a copy of the built program with the sample mesh in a
# scratch folder, answers its two questions with knot.ply and knot, waits for
# the end prompt and saves the window as a PNG (xwd, then netpbm).
#
#   scripts/screenshot.sh [PROGRAM [OUTPUT.png]]
#
# Defaults: build/app/plyconv and doc/plyconv_window.png.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$top/build/app/plyconv}
output=${2:-$top/doc/plyconv_window.png}
for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "screenshot.sh: no program at $program (build it first)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# The window program looks names up in its own folder: a copy of it next to
# the sample keeps the outputs in the scratch folder.
cp "$program" "$work/plyconv"
cp "$(dirname "$program")/plyconv_window" "$work/plyconv_window"
cp "$top/samples/knot.ply" "$work/knot.ply"
"$work/plyconv" >"$work/plyconv.out" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Untitled$' | head -n 1)
[ -n "$window" ] || { echo "screenshot.sh: the window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 0 0
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool type --delay 40 knot.ply
xdotool key Return
sleep 0.3
xdotool type --delay 40 knot
xdotool key Return

# Done when the three files are written and the end prompt has been drawn.
for _ in $(seq 200); do
  [ -s "$work/knot.iv" ] && ! ls -A "$work" | grep -q '^plyconv-.*\.tmp$' && break
  sleep 0.1
done
[ -s "$work/knot.iv" ] || { echo "screenshot.sh: the conversion did not finish" >&2; exit 1; }
sleep 1
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$output"
xdotool key Return
wait "$program_pid" || true
echo "wrote $output"
