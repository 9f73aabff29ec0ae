#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for SECONDS on a scratch copy of
# its committed corpus (tests/fuzz/corpus/<target>); new inputs stay in build-fuzz/work, crash
# inputs land in build-fuzz/artifacts. Exit 1 when any target crashes or reports.
#   tools/run_fuzz.sh [SECONDS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-$(nproc)}"
build=build-fuzz

targets=()
for src in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  targets+=("$name")
done

CC=clang CXX=clang++ cmake -S . -B "$build" -DZW_FUZZ=ON -DZW_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  $([ "${CI:-}" = true ] && echo -DZW_WERROR=ON) >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

mkdir -p "$build/artifacts"
failed=()
for name in "${targets[@]}"; do
  corpus="tests/fuzz/corpus/$name"
  [ -d "$corpus" ] || corpus="tests/fuzz/corpus/${name#fuzz_}"
  work="$build/work/$name"
  rm -rf "$work"
  mkdir -p "$work"
  seeds=()
  [ -d "$corpus" ] && seeds+=("$corpus") || echo "fuzz: $name has no committed corpus"
  log="$build/work/$name.log"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions="$PWD/tests/fuzz/ubsan.supp" \
     "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "$work" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo '?')
    echo "fuzz: $name ok ($runs inputs in ${seconds}s)"
  else
    echo "fuzz: $name FAILED (log: $log)"
    tail -n 40 "$log"
    failed+=("$name")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, no crashes, no sanitizer reports"
