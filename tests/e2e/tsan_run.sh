#!/usr/bin/env bash
# The threaded parts under ThreadSanitizer: builds the window program, its
# test programs and the console and control unit tests with
# -fsanitize=thread in a build folder of their own, runs those unit tests
# and the file layer's tests of the line filter's worker thread, then the
# window's e2e cases on the sanitized programs. Any report fails
# the run (halt_on_error; the e2e cases also look for reports in every
# program's standard error), except the designed unlocked read of the text
# screen, named in tsan_designed_races.supp.
#
#   tests/e2e/tsan_run.sh [BUILD_DIR]     (default: build-tsan at the top)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$top/build-tsan}
jobs=${PLYCONV_JOBS:-2}

cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DPLYCONV_SANITIZE=thread >/dev/null
targets=(plyconv e2e_console_demo e2e_platform_probe e2e_screen_check e2e_send_close e2e_destroy_window tests_window)
available=$(cmake --build "$dir" --target help)
for t in tests_console tests_errors tests_program tests_files; do
  if grep -q "^\.\.\. $t\$" <<<"$available"; then targets+=("$t"); fi
done
cmake --build "$dir" -j"$jobs" --target "${targets[@]}"

# report_signal_unsafe=0: the critical error 11 shows its box from the
# handler of the arithmetic fault, which allocates; the fault comes from a
# division in the program's own code, never from inside the allocator.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$top/tests/e2e/tsan_designed_races.supp"
# Mesa's software rasteriser draws on the calling thread: its own worker
# threads are not instrumented and would only add noise.
export LP_NUM_THREADS=0

for t in tests_console tests_errors tests_program tests_window; do
  for program in "$dir"/tests/*/"$t"; do
    [ -x "$program" ] && "$program" --gtest_brief=1
  done
done
# The texts' line filter hands its buffers to a worker thread of the slot.
for program in "$dir"/tests/*/tests_files; do
  [ -x "$program" ] && "$program" --gtest_brief=1 --gtest_filter='HandleLayer.Filtered*'
done
(cd "$dir" && ctest --output-on-failure -j"$jobs" -L e2e)
echo "ThreadSanitizer run clean"
