#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite: once as
# built for release, once under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the threaded parts under ThreadSanitizer; then the fuzz targets for a
# bounded time.
#
#   scripts/test.sh            the whole suite, as CI runs it
#   scripts/test.sh --quick    the release build only, without the slow test
#                              groups (the labels window, terminal, soak,
#                              stress, fuzz and package)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 64
    ;;
esac
"$top/scripts/install-deps.sh"
jobs=$(nproc)
# ctest -LE: the labels of the slow groups (tests/CMakeLists.txt).
slow_labels='^(window|terminal|soak|stress|fuzz|package)$'

# run_suite DIR [CMAKE_ARGUMENT...] [-- CTEST_ARGUMENT...]
run_suite() {
  local dir=$1; shift
  local cmake_args=() ctest_args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  ctest_args=("$@")
  cmake -S "$top" -B "$dir" "${cmake_args[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # Every test carries a label (tests/CMakeLists.txt): one without would
  # escape the choice of groups.
  local unlabelled
  unlabelled=$(cd "$dir" && ctest -N -LE '.' | grep -E '^ *Test +#' || true)
  if [ -n "$unlabelled" ]; then
    echo "tests without a label:" >&2
    echo "$unlabelled" >&2
    return 1
  fi
  (cd "$dir" && ctest --output-on-failure -j"$jobs" "${ctest_args[@]}")
}

if [ "$quick" = 1 ]; then
  run_suite "$top/build" -DCMAKE_BUILD_TYPE=Release -- -LE "$slow_labels"
  echo "quick tests passed (without the labels window, terminal, soak, stress, fuzz and package)"
  exit 0
fi

run_suite "$top/build" -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DPLYCONV_SANITIZE=address,undefined
# The threaded parts (key ring, frame slots, run-control flags, start-up
# threads, the window cases) once more under ThreadSanitizer.
PLYCONV_JOBS=$jobs "$top/tests/e2e/tsan_run.sh" "$top/build-tsan"
# The window program started and ended at random moments, under
# ThreadSanitizer (a shorter run of the stress in the suites above).
PLYCONV_JOBS=$jobs "$top/tests/reliability/tsan_stress.sh" 8 "$top/build-tsan"
# The libFuzzer targets (clang), 30 s each over the seed corpus and the kept
# cases; any fault fails the run.
PLYCONV_JOBS=$jobs "$top/fuzz/run_fuzz.sh" 30 "$top/build-fuzz"
echo "all tests passed"
