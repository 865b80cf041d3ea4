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

# A whole-program test can miss one of its deadlines when the tests around it
# load the machine, and LeakSanitizer's tracer now and then crashes while it
# stops a finished program's threads. The tests that failed run once more, one
# at a time: one that fails alone too fails the command; one that passes alone
# is named on the error stream.
# The programs that start the whole client spend much of their time waiting
# for it: one test more than there are cores keeps the cores busy.
if ! ctest --output-on-failure --parallel "$(( $(nproc) + 1 ))" --timeout 600; then
  failed=$(cut -d: -f2 Testing/Temporary/LastTestsFailed.log | tr '\n' ' ')
  echo "scripts/test.sh: running alone again the tests that failed in the parallel run: $failed" >&2
  ctest --output-on-failure --rerun-failed --timeout 600
  echo "scripts/test.sh: these tests failed in the parallel run and passed alone: $failed" >&2
fi
