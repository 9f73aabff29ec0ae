#!/usr/bin/env bash
# Soak: long headless autoplay runs that must stay clean and flat.
#   1. MINUTES of game time on the release build, resident memory printed every minute: after the
#      first minute it may grow by at most 10 % (and never by more than 8 MB).
#   2. The same MINUTES under AddressSanitizer + LeakSanitizer (the build-asan tree of make test-asan):
#      no error, no leak.
#   3. VALGRIND_MINUTES under valgrind memcheck: no error, no definite or indirect leak.
#   tools/soak.sh [MINUTES] [VALGRIND_MINUTES] [JOBS]   (RSS_MINUTES=N: the release run's length)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-30}"
vg_minutes="${2:-2}"
jobs="${3:-$(nproc)}"
build="${BUILD:-build}"
werror=$([ "${CI:-}" = true ] && echo -DZW_WERROR=ON || true)
out=build-soak
mkdir -p "$out"
data=$(mktemp -d /tmp/zw-soak-XXXXXX)
trap 'rm -rf "$data"' EXIT
fail=0

# Reuse the trees that `make test` / `make test-asan` configured (CI has just built both); only a
# missing tree is configured here, so the soak never rebuilds with other flags.
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $werror >/dev/null
cmake --build "$build" -j "$jobs" --target zigwalk
[ -f build-asan/CMakeCache.txt ] || tools/configure-asan.sh
cmake --build build-asan -j "$jobs" --target zigwalk

play() {  # play LOG PROGRAM... : a fresh save directory each time
  local log="$1"; shift
  rm -rf "$data"/*
  "$@" --headless --autoplay --revive --seed 1 --rss --minutes "$m" --data-dir "$data" >"$log.runs" 2>"$log"
}

# 1. memory over time
m="${RSS_MINUTES:-$minutes}"
echo "soak: $m game minutes, release build"
start=$(date +%s)
play "$out/release.log" "./$build/zigwalk" || { echo "soak: release run failed"; fail=1; }
echo "soak: $(wc -l <"$out/release.log.runs") runs in $(( $(date +%s) - start )) s"
grep '^rss:' "$out/release.log" | awk '
  { kb[$3+0] = $4 }
  END {
    n = 0; line = "soak: rss kB by minute:"
    for (i = 0; i in kb; i++) { line = line " " kb[i]; n = i }
    print line
    if (!(1 in kb)) { print "soak: too short for a memory check"; exit 0 }
    base = kb[1]; top = base
    for (i = 1; i <= n; i++) if (kb[i] > top) top = kb[i]
    growth = top - base
    printf "soak: after minute 1: %d kB -> peak %d kB (+%d kB, %.1f %%)\n", base, top, growth, 100.0 * growth / base
    if (growth > base * 0.10 || growth > 8192) { print "soak: resident memory keeps growing"; exit 1 }
  }' || fail=1

# 2. sanitizers
m="$minutes"
echo "soak: $minutes game minutes, AddressSanitizer + LeakSanitizer"
start=$(date +%s)
if ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   play "$out/asan.log" ./build-asan/zigwalk; then :; else echo "soak: sanitizer run failed"; fail=1; fi
if grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/asan.log" >/dev/null; then
  grep -E -A12 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/asan.log" | head -60
  fail=1
else
  echo "soak: sanitizers clean, $(wc -l <"$out/asan.log.runs") runs in $(( $(date +%s) - start )) s"
fi

# 3. valgrind
m="$vg_minutes"
echo "soak: $vg_minutes game minutes under valgrind memcheck"
start=$(date +%s)
if play "$out/valgrind.log" valgrind --error-exitcode=99 --leak-check=full \
     --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect --num-callers=30 \
     "./$build/zigwalk"; then
  echo "soak: valgrind clean: $(grep -E 'ERROR SUMMARY' "$out/valgrind.log" | tail -1 | sed 's/^==[0-9]*== //') ($(( $(date +%s) - start )) s)"
else
  echo "soak: valgrind found errors or leaks:"
  grep -E -A20 'Invalid|uninitialised|definitely lost|indirectly lost|ERROR SUMMARY' "$out/valgrind.log" | head -80
  fail=1
fi
[ "$fail" = 0 ] && echo "soak: clean" || echo "soak: FAILED (logs in $out/)"
exit "$fail"
