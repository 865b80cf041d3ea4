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

# LeakSanitizer's own tracer now and then crashes while it stops a finished
# test program's threads ("Tracer caught signal"): no leak is reported and
# the program did nothing wrong. Tests that failed only so run once more; any
# other failure stands.
only_tracer_crashes() {
  local log=Testing/Temporary/LastTest.log failed=Testing/Temporary/LastTestsFailed.log name
  [[ -s $failed ]] || return 1
  while IFS=: read -r _ name; do
    awk -v name="$name" '$0 == "Testing: " name || $0 ~ "/[0-9]+ Testing: " name "$" { on = 1 }
                         on { print }
                         $0 ~ "^\"" name "\" end time" { on = 0 }' "$log" | grep -q "Tracer caught signal" || return 1
  done <"$failed"
}

# The programs that start the whole client spend much of their time waiting
# for it: one test more than there are cores keeps the cores busy.
if ! ctest --output-on-failure --parallel "$(( $(nproc) + 1 ))" --timeout 600; then
  only_tracer_crashes || exit 1
  echo "scripts/test.sh: running again the tests whose leak check's tracer crashed" >&2
  ctest --output-on-failure --rerun-failed --timeout 600
fi
