#!/usr/bin/env bash
# Sets up and builds the client optimised, then starts it.
#   scripts/run.sh                       a local game: the local game server with its
#                                        bot and the hall on this machine, the
#                                        client under them
#   scripts/run.sh "<hall command line>" the client as the hall's child
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
headless=${QOMI_HEADLESS:-0}
if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: the client needs a display (DISPLAY or WAYLAND_DISPLAY), or QOMI_HEADLESS=1 to run without one" >&2
  exit 1
fi
# Only the packages of the program and its local session; the tests' own
# peers come with scripts/test.sh.
"$root/scripts/setup.sh" run
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=OFF
# Only what a session runs: the client (its skin and cursors come with it),
# its web view program and the rules-driven local game server.
cmake --build "$build" --parallel "$(nproc)" --target qomi qomi-webview local_game_server
client="$build/program/qomi"
if [ $# -gt 0 ]; then
  exec "$client" "$@"
fi

# The rules-driven game server plays the other chair with its bot.
exec "$root/scripts/local_session.sh" "$client" "$build/localgame/server/local_game_server"
