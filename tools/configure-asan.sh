#!/usr/bin/env bash
# Configures build-asan, the one sanitizer build: clang, address + undefined-behaviour sanitizers,
# Debug, and the libFuzzer targets linked against the same layer libraries. `make test-asan`, the
# soak (tools/soak.sh) and the fuzz runs (tools/run_fuzz.sh) all build in it.
# Under CI=true: warnings as errors and line tables only (-g1), which is all the reports need.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
flags=(-DZW_SANITIZE=ON -DZW_FUZZ=ON -DZW_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
[ "${CI:-}" = true ] && flags+=(-DZW_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1)
# A tree configured for another compiler (older checkouts built it with GCC) starts afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  echo "configure-asan: $build was configured for another compiler; starting it afresh"
  rm -rf "$build"
fi
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${flags[@]}" >/dev/null
