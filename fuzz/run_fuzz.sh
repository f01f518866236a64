#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time, starting
# from the seed corpus and the kept regression cases. Any crash, sanitizer
# report, fault found by the session checks, timeout, leak or memory growth
# beyond the limits fails the run; libFuzzer then leaves the input in
# BUILD_DIR/artifacts, to be kept under fuzz/regressions/TARGET/.
#
#   fuzz/run_fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR]   (default 30, build-fuzz)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
seconds=${1:-30}
dir=${2:-$top/build-fuzz}
jobs=${PLYCONV_JOBS:-2}

CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLYCONV_FUZZ=ON \
  -DPLYCONV_SANITIZE=address,undefined -DPLYCONV_TESTS=OFF -DPLYCONV_WINDOW=OFF >/dev/null
cmake --build "$dir" -j"$jobs" --target fuzz_conversion fuzz_ply_header fuzz_variants

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/artifacts"
for target in fuzz_ply_header fuzz_conversion fuzz_variants; do
  work="$dir/corpus/$target"
  mkdir -p "$work"
  seeds=("$here/corpus/$target")
  [ -d "$here/regressions/$target" ] && seeds+=("$here/regressions/$target")
  echo "== $target: ${seconds}s"
  # The first folder collects what the run finds; the others are read only.
  "$dir/fuzz/$target" "$work" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1536 \
    -malloc_limit_mb=256 -max_len=4096 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" 2>&1 |
    tail -n 40 > "$dir/$target.log" || {
      cat "$dir/$target.log" >&2
      echo "FAIL: $target found a fault; the input is in $dir/artifacts/" >&2
      exit 1
    }
  grep -E '^(Done|stat::number_of_executed_units)' "$dir/$target.log" || true
done
echo "fuzzing clean"
