#!/usr/bin/env bash
# The window stress under ThreadSanitizer: builds the window program and the
# three e2e helpers with -fsanitize=thread (in the build folder that
# tests/e2e/tsan_run.sh uses too) and runs a shorter window_stress.sh on
# them, with a wider bound for the slower sanitized program. Any report
# fails the run.
#
#   tests/reliability/tsan_stress.sh [STARTS] [BUILD_DIR]   (default 8, build-tsan)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
starts=${1:-8}
dir=${2:-$top/build-tsan}
jobs=${PLYCONV_JOBS:-2}

cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DPLYCONV_SANITIZE=thread >/dev/null
cmake --build "$dir" -j"$jobs" --target plyconv e2e_send_close e2e_destroy_window e2e_screen_check

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$top/tests/e2e/tsan_designed_races.supp"
export LP_NUM_THREADS=0
bash "$here/window_stress.sh" "$dir/app/plyconv" "$dir/tests/e2e" "$starts" 20 20240612
