#!/usr/bin/env bash
# Sets up, builds all tests with AddressSanitizer and UndefinedBehaviorSanitizer, runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"

# Every failure fails the command: a test that fails only under load may be
# a race in the client, never one to run again until it passes.
# The programs that start the whole client spend much of their time waiting
# for it: one test more than there are cores keeps the cores busy.
ctest --output-on-failure --parallel "$(( $(nproc) + 1 ))" --timeout 600
