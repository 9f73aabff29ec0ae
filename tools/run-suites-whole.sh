#!/bin/sh
# Runs each test suite of a GoogleTest binary whole, one process per suite. ctest gives every case
# a process of its own, which hides a case that leaves the process-wide world, managers or
# services changed for the next one; this run catches it. Prints the suites that failed.
# usage: tools/run-suites-whole.sh BINARY [JOBS]
set -eu
bin=${1:?usage: run-suites-whole.sh BINARY [JOBS]}
jobs=${2:-2}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Suite names are the unindented lines of the listing ("Suite." or "Prefix/Suite."), without the
# trailing dot and any "# TypeParam" comment.
"$bin" --gtest_list_tests | sed -n 's/^\([^ #][^ ]*\)\.\( .*\)\{0,1\}$/\1/p' >"$out/suites"
count=$(wc -l <"$out/suites")
[ "$count" -gt 0 ] || { echo "no suites listed by $bin" >&2; exit 1; }
# Each suite's log is kept only when it fails.
xargs -P "$jobs" -I{} sh -c '
  log="$2/$(printf %s "$1" | tr / _).log"
  if "$3" --gtest_filter="$1.*" >"$log" 2>&1; then rm -f "$log"; else echo "FAILED: $1"; fi
' sh {} "$out" "$bin" <"$out/suites"
failed=$(ls "$out" | grep -c '\.log$' || true)
for log in "$out"/*.log; do
  [ -e "$log" ] || continue
  echo "--- $(basename "$log" .log):"
  grep -E '^\[  FAILED  \]|Failure$|^.*: Failure' "$log" | head -n 20
  tail -n 5 "$log"
done
echo "suites run whole: $count, failed: $failed"
[ "$failed" -eq 0 ]
