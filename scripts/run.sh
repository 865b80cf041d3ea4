#!/usr/bin/env bash
# Sets up and builds the client optimised, then starts it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"
if [[ -x "$build/shell/qomi" ]]; then
  exec "$build/shell/qomi" "$@"
fi
echo "run: built in $build; the client's start-up is not part of this build yet."
