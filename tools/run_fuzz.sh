#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (build-asan, clang; tools/configure-asan.sh)
# and runs each for SECONDS on a scratch copy of its committed corpus (tests/fuzz/corpus/<target>),
# JOBS targets at a time. New inputs stay in build-asan/fuzz/work, crash inputs land in
# build-asan/fuzz/artifacts. Exit 1 when any target crashes or reports.
#   tools/run_fuzz.sh [SECONDS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-$(nproc)}"
build=build-asan
out="$build/fuzz"

targets=()
for src in tests/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done

tools/configure-asan.sh
cmake --build "$build" -j "$jobs" --target fuzz_targets

rm -rf "$out/work"
mkdir -p "$out/work" "$out/artifacts"

# fuzz_one NAME: one target's run; its verdict goes to $out/work/NAME.status.
fuzz_one() {
  local name="$1" corpus="tests/fuzz/corpus/$1" work="$out/work/$1" log="$out/work/$1.log"
  mkdir -p "$work"
  local seeds=()
  [ -d "$corpus" ] && seeds+=("$corpus") || echo "fuzz: $name has no committed corpus"
  # The work directory comes first: libFuzzer writes new inputs there, never into the corpus.
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" "$work" "${seeds[@]}" >"$log" 2>&1; then
    local runs
    runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo '?')
    echo "fuzz: $name ok ($runs inputs in ${seconds}s)"
    echo ok >"$out/work/$name.status"
  else
    echo "fuzz: $name FAILED (log: $log)"
    tail -n 40 "$log"
    echo failed >"$out/work/$name.status"
  fi
}

running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  [ "$(cat "$out/work/$name.status" 2>/dev/null)" = ok ] || failed+=("$name")
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, no crashes, no sanitizer reports"
