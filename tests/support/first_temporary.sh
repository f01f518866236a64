# shellcheck shell=bash
# Sourced by the window and terminal cases.
#
# stop_at_first_temporary FOLDER PID: stops PID (SIGSTOP) the moment a
# temporary file of the program (plyconv-*) shows in FOLDER, within 10 s;
# false when none showed. Shell built-ins only between two looks, so that
# nothing slows the look however loaded the machine is: what a case sends
# next then arrives in the middle of the conversion.
stop_at_first_temporary() {
  local folder=$1 pid=$2 until=$((SECONDS + 10)) temporary
  while [ "$SECONDS" -lt "$until" ]; do
    for temporary in "$folder"/plyconv-*; do
      if [ -e "$temporary" ]; then
        kill -STOP "$pid"
        return 0
      fi
    done
  done
  return 1
}
